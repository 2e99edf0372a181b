// The printing module (vellix-printing.so): the printing path over Qt Print Support, which the program
// loads when printing is first asked for.
#include "app/Printing/PrintSystem.h"
#include "app/Printing/QtPrinterBackend.h"

extern "C" __attribute__((visibility("default"))) const lumivelle::printing::PrintSystem *VellixPrintSystem()
{
    using namespace lumivelle::printing;
    static const PrintSystem system {
        [] { return std::shared_ptr<const IPrinterBackend>(std::make_shared<QtPrinterBackend>()); },
        &QtPrinting::PrintAsync,
    };
    return &system;
}
