#pragma once

#include <QByteArray>

namespace quorin::pdfengine::writing::StreamFilters {

// The most bytes one inflated stream may grow to. A hostile file can pack gigabytes into a few
// kilobytes (a "Flate bomb"); past this bound the stream is refused instead of exhausting memory.
constexpr qsizetype maxInflatedBytes = qsizetype(128) * 1024 * 1024;

// Inflates a zlib stream (with its two-byte header). Data that ends before the compressed stream does
// gives what was inflated so far; corrupt data, or output beyond limit, throws InvalidDataException.
[[nodiscard]] QByteArray Inflate(const QByteArray &data, qsizetype limit = maxInflatedBytes);

// Undoes the PNG row predictors with one byte per column: rows of columns + 1 bytes, each led by its
// filter type (Sub, Up, Average, Paeth; anything else is None). A last incomplete row is dropped.
[[nodiscard]] QByteArray UndoPngPredictor(const QByteArray &data, qint64 columns);

} // namespace quorin::pdfengine::writing::StreamFilters
