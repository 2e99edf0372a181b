#pragma once

#include "app/Printing/PrintLayout.h"
#include "app/Printing/PrinterSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::printing {

// One print job ready to run: the printer's queue name, its job settings (none: the printer's
// defaults), the zero-based pages in print order (a page may repeat and is then printed again) and the
// scale; for the PDF printer (the empty name), the file the job is written to.
struct PrintRequest {
    QString Printer;
    std::optional<PrinterSettings> Settings;
    std::vector<int> Pages;
    PrintScale Scale = PrintScale::Fit;
    std::optional<QString> OutputFile = std::nullopt;
};

} // namespace lumivelle::printing
