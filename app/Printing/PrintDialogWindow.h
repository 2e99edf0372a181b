#pragma once

#include <QCoro/QCoroTask>

class QQmlEngine;

namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::printing {

class PrintDialogViewModel;

namespace PrintDialogWindow {

// Builds the print dialog window over the model with the application's QML engine, shows it modally
// through the dialog service and completes when it has closed; the PDF printer asks for its file through
// the same service; the window is deleted afterwards. The
// model must outlive the returned task. A window that cannot be built is our own bug:
// InvalidOperationException with the QML errors in the message.
[[nodiscard]] QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PrintDialogViewModel *model);

} // namespace PrintDialogWindow

} // namespace lumivelle::printing
