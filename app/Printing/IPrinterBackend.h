#pragma once

#include "app/Printing/PaperGeometry.h"
#include "app/Printing/PrinterOptions.h"
#include "app/Printing/PrinterSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumivelle::printing {

// The installed printers and the default one's name (none when the system names no default).
struct PrinterList {
    QStringList Names;
    std::optional<QString> Default;
};

// How the print dialog reaches printers, each named by its system queue name. The empty name is the PDF
// printer, which writes the job to a file: it is always there, offers the common paper sizes and prints
// on the whole sheet. Every operation may
// block on the print system, so callers run them on the thread pool; implementations keep no state
// that one call leaves for another and may be called from any thread.
class IPrinterBackend
{
public:
    virtual ~IPrinterBackend() = default;

    // The printers in the system's order; an empty list, not an error, when there are none or the print
    // system does not answer. Fails only when printing itself cannot be loaded.
    [[nodiscard]] virtual PrinterList ListPrinters() const = 0;
    // The printer's default job settings; none when the printer is unknown.
    [[nodiscard]] virtual std::optional<PrinterSettings> DefaultSettings(const QString &printer) const = 0;
    // The sheet the printer would print on with these settings (its defaults without any); none when the
    // printer cannot be reached.
    [[nodiscard]] virtual std::optional<PaperGeometry> Paper(
        const QString &printer, const std::optional<PrinterSettings> &settings) const = 0;
    // What the printer's properties sheet offers; empty lists when the printer is unknown or names none.
    [[nodiscard]] virtual PrinterOptions Options(const QString &printer) const = 0;
};

} // namespace lumivelle::printing
