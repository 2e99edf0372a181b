#pragma once

#include <vector>

namespace quorin::pdfengine::creation {

enum class PdfImageFormat {
    Png = 0,
    Jpeg = 1,
    WebP = 2,
    Tiff = 3,
};

// Which pages to write as images and how. Export clamps Dpi to 36..600 and Quality to 1..100.
struct PdfImageExportRequest {
    std::vector<int> Pages; // zero-based, in the order wanted; empty: every page
    PdfImageFormat Format = PdfImageFormat::Png;
    double Dpi = 150;
    int Quality = 90; // JPEG and WebP only

    friend bool operator==(const PdfImageExportRequest &, const PdfImageExportRequest &) = default;
};

} // namespace quorin::pdfengine::creation
