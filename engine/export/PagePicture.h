#pragma once

#include <QByteArray>

namespace quorin::pdfengine {
class PdfDocument;
struct PdfPageSize;
} // namespace quorin::pdfengine

// The page pictures of the Word and PowerPoint picture exports.
namespace quorin::pdfengine::conversion::PdfExport {

struct PictureSize {
    int Width = 1;
    int Height = 1;

    [[nodiscard]] bool operator==(const PictureSize &other) const = default;
};

// The page at dpi in whole pixels (truncated, at least 1), shrunk keeping its shape when it would pass
// the largest render PdfDocument allows.
[[nodiscard]] PictureSize PicturePixels(const PdfPageSize &page, int dpi);

// The page rendered at size, as PNG. PdfException(WriteFailed) "A page could not be encoded." when the
// encoder gives nothing; rendering errors pass through.
[[nodiscard]] QByteArray PagePng(const PdfDocument &document, int pageIndex, PictureSize size);

} // namespace quorin::pdfengine::conversion::PdfExport
