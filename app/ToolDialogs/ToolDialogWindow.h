#pragma once

#include <QCoro/QCoroTask>

class QObject;
class QQmlEngine;
class QUrl;

namespace quorin::ui::services {
class IDialogService;
}

namespace lumivelle::tooldialogs::ToolDialogWindow {

// The QML engine of the main window that dialogs is bound to, asked for when a dialog opens: the desktop
// dialog service is bound to the main window only once that exists. Any other service, or one bound to no
// window yet, is InvalidOperationException.
[[nodiscard]] QQmlEngine &MainWindowEngine(quorin::ui::services::IDialogService &dialogs);

// The window of a tool dialog's model (ProtectViewModel, CompressViewModel or ExportImagesViewModel); an
// empty URL for any other object.
[[nodiscard]] QUrl ViewOf(const QObject *model);

// Builds the window over the model with engine, shows it modally through the dialog service and
// completes when it has closed and been deleted, so a model the caller keeps until then (on its own frame)
// is never seen gone by the window's bindings. The model must outlive the task. A
// model without a window (ArgumentException) or a window that cannot be built (InvalidOperationException
// with the QML errors) is our own bug.
[[nodiscard]] QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, QObject *model);
// The same for the window at view: the one way every dialog window of the application is shown.
[[nodiscard]] QCoro::Task<> ShowViewAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, QObject *model, QUrl view);

} // namespace lumivelle::tooldialogs::ToolDialogWindow
