#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <optional>

namespace lumivelle::printing {

// Which way the paper lies: Auto leaves the paper as the printer has it and lets the placement turn pages.
enum class PrintOrientation { Auto = 0, Portrait = 1, Landscape = 2 };

// One-sided, or two-sided flipped on the long or on the short edge.
enum class PrintDuplex { OneSided = 0, LongEdge = 1, ShortEdge = 2 };

// A printer's job settings: what its driver defaults to (the paper, colour, two-sided printing), what its
// properties sheet chose (paper, source, resolution), with the print dialog's choices written over them. The backend
// fills it and later configures the printer from it; callers keep it and hand it back unchanged.
struct PrinterSettings {
    static constexpr int MaxCopies = 999;

    QPageSize PaperSize = QPageSize(QPageSize::A4);
    // The last explicit orientation; an automatic choice keeps it.
    QPageLayout::Orientation PaperOrientation = QPageLayout::Portrait;
    int Copies = 1;
    bool Collate = true;
    bool Color = true;
    PrintDuplex Duplex = PrintDuplex::OneSided;
    // The paper source's keyword (an input slot such as "Tray2"); none leaves it to the printer.
    std::optional<QString> Source;
    // Dots per inch; none leaves it to the printer.
    std::optional<int> Resolution;

    // These settings with the dialog's choices written over them: copies clamped to 1..MaxCopies, and
    // the orientation only when it is not Auto (an automatic choice keeps the earlier one).
    [[nodiscard]] PrinterSettings WithChoices(
        int copies, bool collate, PrintOrientation orientation, bool color, PrintDuplex duplex) const;

    [[nodiscard]] bool operator==(const PrinterSettings &) const = default;
};

} // namespace lumivelle::printing
