#pragma once

#include <QCoro/QCoroTask>

class QQmlEngine;

namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::versions {

class PdfHistoryDialogViewModel;

namespace PdfHistoryDialogWindow {

// Builds the version-history window over the model with the given QML engine, shows it modally through
// the dialog service and completes when it has closed; the window is deleted afterwards. The model must outlive the
// returned task. A window that cannot be built is our own bug: InvalidOperationException with the QML errors in the
// message.
[[nodiscard]] QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PdfHistoryDialogViewModel *model);

} // namespace PdfHistoryDialogWindow

} // namespace lumivelle::versions
