#pragma once

#include "app/Printing/ReaderPrintFlow.h"

#include <memory>

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace lumivelle::reader {

// What a reader prints through: the print system, how the print dialog is shown and how a job runs. Every
// reader of the application shares them; tests put a scripted print system and dialog in their place.
struct ReaderPrintServices {
    std::shared_ptr<const printing::IPrinterBackend> Backend;
    ReaderPrintFlow::DialogPresenter Present;
    ReaderPrintFlow::JobRunner Run = ReaderPrintFlow::DefaultRunner();

    // The application's: the system's printers over Qt Print Support, and the print dialog built with the
    // QML engine of the main window that the context's dialog service is bound to.
    [[nodiscard]] static ReaderPrintServices Application(quorin::ui::hosting::QuorinContext &context);
};

} // namespace lumivelle::reader
