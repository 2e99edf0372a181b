#pragma once

#include "app/Printing/IPrinterBackend.h"

#include <memory>

class QPrinter;

namespace lumivelle::printing {

// The system's printers through Qt Print Support, which speaks to CUPS. Stateless: every call asks the
// print system again.
class QtPrinterBackend : public IPrinterBackend
{
public:
    [[nodiscard]] PrinterList ListPrinters() const override;
    [[nodiscard]] std::optional<PrinterSettings> DefaultSettings(const QString &printer) const override;
    [[nodiscard]] std::optional<PaperGeometry> Paper(
        const QString &printer, const std::optional<PrinterSettings> &settings) const override;
    [[nodiscard]] PrinterOptions Options(const QString &printer) const override;

    // A printer for a job on the named queue, set up from the settings (the printer's defaults without
    // any); null when the print system does not know the queue.
    [[nodiscard]] static std::unique_ptr<QPrinter> CreatePrinter(
        const QString &printer, const std::optional<PrinterSettings> &settings);
    // The choices of one option in the queue's driver description as `lpoptions -l` lists it
    // ("InputSlot/Media Source: *Auto Tray1 Tray2"), in its order; none when the option is not there.
    [[nodiscard]] static std::vector<PrinterChoice> ChoicesOf(const QString &listing, const QString &option);
    // Writes the settings into a printer: paper, orientation, copies, collation, colour, two-sided mode
    // and resolution.
    static void Configure(QPrinter &printer, const PrinterSettings &settings);
    // The sheet of a configured printer, in its device pixels.
    [[nodiscard]] static PaperGeometry PaperOf(const QPrinter &printer);
};

} // namespace lumivelle::printing
