#pragma once

#include <QCoro/QCoroTask>

namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::versions {

class PdfHistoryDialogViewModel;

namespace PdfHistoryDialogWindow {

// Builds the version-history window over the model with the QML engine of the main window that the
// dialog service is bound to, shows it modally and completes when it has closed; the window is deleted
// afterwards. The model must outlive the returned task. A window that cannot be built is our own bug:
// InvalidOperationException with the QML errors in the message.
[[nodiscard]] QCoro::Task<> ShowAsync(quorin::ui::services::IDialogService &dialogs, PdfHistoryDialogViewModel *model);

} // namespace PdfHistoryDialogWindow

} // namespace lumivelle::versions
