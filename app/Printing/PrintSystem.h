#pragma once

#include "app/Printing/IPrinterBackend.h"
#include "app/Printing/QtPrinting.h"

#include <memory>

namespace lumivelle::printing {

// The printing that needs Qt Print Support, and with it Qt Widgets: the system's printers and the print
// jobs. It lives in the printing module beside the program (vellix-printing.so), which is loaded when
// printing is first asked for, so that a start loads neither library.
struct PrintSystem {
    std::shared_ptr<const IPrinterBackend> (*CreateBackend)();
    // QtPrinting::PrintAsync.
    QCoro::Task<> (*PrintAsync)(PrintRequest request, QString documentName,
        std::vector<quorin::pdfengine::PdfPageSize> sizes, PagesRenderer render, PrintProgress progress,
        std::stop_token stop, std::optional<QString> outputFile);
};

// The module's one function: const PrintSystem *VellixPrintSystem().
inline constexpr const char *PrintSystemEntry = "VellixPrintSystem";

namespace PrintSystemLoader {

// The module's printing, loaded at the first call and kept; FileNotFoundException or
// NotSupportedException naming the module when it is missing or broken (tried again at the next call).
// Any thread.
[[nodiscard]] const PrintSystem &Get();

// The system's printers through the module, which the backend's first call loads.
[[nodiscard]] std::shared_ptr<const IPrinterBackend> Backend();

} // namespace PrintSystemLoader

} // namespace lumivelle::printing
