/*
 * Puts off loading the printing module until a printer call needs it: Backend returns a forwarding
 * object, whose calls pass through Loaded and Get to Load.
 */
#include "app/Printing/PrintSystem.h"

#include "platform/core/SharedLibrary.h"

namespace lumivelle::printing {

namespace {

const PrintSystem &Load()
{
    const quorin::core::SharedLibrary module = quorin::core::SharedLibrary::OpenBesideProgram(
        QStringLiteral("The printing module"), QStringLiteral("vellix-printing.so"));
    // The lookup goes by name alone, so this pointer type must match the function the module
    // exports.
    const PrintSystem *(*entry)() = nullptr;
    module.Resolve(PrintSystemEntry, entry);
    return *entry();
}

// Each call goes to the module's backend, made when the first call loads the module.
class LoadingPrinterBackend : public IPrinterBackend
{
public:
    [[nodiscard]] PrinterList ListPrinters() const override { return Loaded().ListPrinters(); }
    [[nodiscard]] std::optional<PrinterSettings> DefaultSettings(const QString &printer) const override
    {
        return Loaded().DefaultSettings(printer);
    }
    [[nodiscard]] std::optional<PaperGeometry> Paper(
        const QString &printer, const std::optional<PrinterSettings> &settings) const override
    {
        return Loaded().Paper(printer, settings);
    }
    [[nodiscard]] PrinterOptions Options(const QString &printer) const override { return Loaded().Options(printer); }

private:
    [[nodiscard]] static const IPrinterBackend &Loaded()
    {
        // One backend serves every forwarding object; if loading throws, the static stays unset
        // and the next call starts over.
        static const std::shared_ptr<const IPrinterBackend> backend = PrintSystemLoader::Get().CreateBackend();
        return *backend;
    }
};

} // namespace

const PrintSystem &PrintSystemLoader::Get()
{
    // Threads that arrive during the first call wait for its Load instead of running their own.
    static const PrintSystem &system = Load(); // a failed load is tried again at the next call
    return system;
}

std::shared_ptr<const IPrinterBackend> PrintSystemLoader::Backend()
{
    // Loads nothing yet, so a missing module shows up as an exception from the first printer call,
    // not here.
    return std::make_shared<LoadingPrinterBackend>();
}

} // namespace lumivelle::printing
