/*
 * Assembles the printing services a running application gives its readers: the loader's print
 * backend, a presenter for the real dialog and the default runner.
 */
#include "app/Printing/ReaderPrintServices.h"

#include "app/Printing/PrintDialogWindow.h"
#include "app/Printing/PrintSystem.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

namespace lumivelle::reader {

ReaderPrintServices ReaderPrintServices::Application(quorin::ui::hosting::QuorinContext &context)
{
    return {
        printing::PrintSystemLoader::Backend(),
        [&context](printing::PrintDialogViewModel *model) -> QCoro::Task<> {
            // The presenter holds the context by reference, so the context must outlive it; the
            // dialog service is looked up at each showing.
            quorin::ui::services::IDialogService &dialogs = context.Dialogs();
            co_await printing::PrintDialogWindow::ShowAsync(
                tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs), dialogs, model);
        },
        ReaderPrintFlow::DefaultRunner(),
    };
}

} // namespace lumivelle::reader
