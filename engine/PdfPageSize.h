#pragma once

#include <QString>

namespace quorin::pdfengine {

// The size of a page in points (1/72 inch).
struct PdfPageSize {
    double Width = 0;
    double Height = 0;

    [[nodiscard]] bool operator==(const PdfPageSize &other) const noexcept;
    [[nodiscard]] QString ToString() const;
};

} // namespace quorin::pdfengine
