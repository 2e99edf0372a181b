#pragma once

#include <QPageSize>
#include <QString>

#include <vector>

namespace lumivelle::printing {

// One choice of a printer option as its driver names it: the keyword the print system takes ("Tray2")
// and the text shown for it.
struct PrinterChoice {
    QString Key;
    QString Name;

    [[nodiscard]] bool operator==(const PrinterChoice &) const = default;
};

// What a printer offers beyond the print dialog's own choices, for its properties sheet: the paper
// sizes, the paper sources (input slots) and the resolutions in dots per inch. An empty list means the
// printer names none, and the sheet then leaves that setting to the printer.
struct PrinterOptions {
    std::vector<QPageSize> PaperSizes;
    std::vector<PrinterChoice> Sources;
    std::vector<int> Resolutions;
};

} // namespace lumivelle::printing
