/*
 * Puts together what the reader needs for printing: a Qt printer backend, a function that shows
 * the print dialog, and the default runner of the print flow.
 */
#include "app/Reader/Printing/ReaderPrintServices.h"

#include "app/Printing/PrintDialogWindow.h"
#include "app/Printing/QtPrinterBackend.h"
#include "platform/core/Errors.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogService.h"

#include <QQmlEngine>

namespace lumivelle::reader {

namespace {

// Looked up when the dialog opens: the dialog service is bound to the main window only once it exists.
QQmlEngine &EngineOf(quorin::ui::services::IDialogService &dialogs)
{
    // MainWindow is reached through the concrete DialogService. Another implementation, or a
    // window without a QML engine, leaves engine null and ends in the exception below.
    const auto *desktop = dynamic_cast<const quorin::ui::services::DialogService *>(&dialogs);
    QQmlEngine *engine = desktop == nullptr ? nullptr : qmlEngine(desktop->MainWindow());
    if (engine == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The print dialog needs the main window's QML engine."));
    }
    return *engine;
}

} // namespace

// The dialog function keeps context by reference, so context must outlive the returned services.
ReaderPrintServices ReaderPrintServices::Application(quorin::ui::hosting::QuorinContext &context)
{
    return {
        std::make_shared<printing::QtPrinterBackend>(),
        [&context](printing::PrintDialogViewModel *model) -> QCoro::Task<> {
            quorin::ui::services::IDialogService &dialogs = context.Dialogs();
            co_await printing::PrintDialogWindow::ShowAsync(EngineOf(dialogs), dialogs, model);
        },
        ReaderPrintFlow::DefaultRunner(),
    };
}

} // namespace lumivelle::reader
