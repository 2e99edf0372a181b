#pragma once

#include "engine/PdfException.h"

#include <QString>

namespace quorin::pdfengine::PdfInputFile {

// Refuses an input that is not a regular file (a FIFO, a socket, a device) with
// PdfException(FileNotFound) before anything reads it: reading a FIFO that nobody writes blocks for
// ever, and a device may never end. A path that does not exist passes, so that the reader reports it
// in its own words; so does a folder, which the readers refuse themselves.
void RequireRegular(const QString &path);

// The failure RequireRegular throws.
[[nodiscard]] PdfException NotRegular();

} // namespace quorin::pdfengine::PdfInputFile
