#pragma once

#include "app/Printing/PrintLayout.h"
#include "app/Printing/PrinterSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::printing {

// What the print dialog decided: the printer's queue name, its job settings (none when the printer gave
// no defaults: it then prints with its own), the zero-based pages in print order, and the scale; for
// the PDF printer (the empty name), the file the user chose to write.
struct PrintJob {
    QString Printer;
    std::optional<PrinterSettings> Settings;
    std::vector<int> Pages;
    PrintScale Scale = PrintScale::Fit;
    std::optional<QString> OutputFile = std::nullopt;
};

} // namespace lumivelle::printing
