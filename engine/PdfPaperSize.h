#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine {

// A standard paper size in points.
struct PdfPaperSize {
    QString Name;
    double Width = 0;
    double Height = 0;

    // A4, Letter, Legal, A3, A5, in this order.
    [[nodiscard]] static const std::vector<PdfPaperSize> &Standard();
    // The standard size whose name matches, ignoring case; none for an unknown name.
    [[nodiscard]] static std::optional<PdfPaperSize> Find(const QString &name);

    [[nodiscard]] QString ToString() const { return Name; }
    [[nodiscard]] bool operator==(const PdfPaperSize &other) const = default;
};

} // namespace quorin::pdfengine
