/*
 * Shows a view model in a modal QML window and frees that window afterwards. ShowAsync finds the
 * view for the model's type through ViewOf and passes it to ShowViewAsync, which builds the
 * window, waits for the dialog service and deletes the window before its task ends. The engine
 * comes from the caller, who can get it from MainWindowEngine first. No state is kept between
 * calls.
 */
#include "app/ToolDialogs/ToolDialogWindow.h"

#include "app/ToolDialogs/CompressViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/ToolDialogs/ProtectViewModel.h"
#include "platform/core/Errors.h"
#include "ui/QmlEngineSetup.h"
#include "ui/services/DialogService.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace lumivelle::tooldialogs::ToolDialogWindow {

QQmlEngine &MainWindowEngine(quorin::ui::services::IDialogService &dialogs)
{
    const auto *desktop = dynamic_cast<const quorin::ui::services::DialogService *>(&dialogs);
    // A service of another type and a window that belongs to no QML engine both end as null here,
    // so one check covers them.
    QQmlEngine *engine = desktop == nullptr ? nullptr : qmlEngine(desktop->MainWindow());
    if (engine == nullptr) {
        throw quorin::core::InvalidOperationException(QStringLiteral("A dialog needs the main window's QML engine."));
    }
    return *engine;
}

// A null model fails every cast and gets the empty URL too. A new kind of dialog needs its own
// branch here, or ShowAsync rejects its model.
QUrl ViewOf(const QObject *model)
{
    const auto view = [](const char *file) {
        return QUrl(QStringLiteral("qrc:/Lumivelle/ToolDialogs/") + QString::fromLatin1(file));
    };
    if (qobject_cast<const ProtectViewModel *>(model) != nullptr) {
        return view("ProtectDialog.qml");
    }
    if (qobject_cast<const CompressViewModel *>(model) != nullptr) {
        return view("CompressDialog.qml");
    }
    if (qobject_cast<const ExportImagesViewModel *>(model) != nullptr) {
        return view("ExportImagesDialog.qml");
    }
    return {};
}

QCoro::Task<> ShowAsync(QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, QObject *model)
{
    const QUrl url = ViewOf(model);
    if (url.isEmpty()) {
        throw quorin::core::ArgumentException(
            QStringLiteral("No tool dialog shows this model."), QStringLiteral("model"));
    }
    co_await ShowViewAsync(engine, dialogs, model, url);
}

QCoro::Task<> ShowViewAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, QObject *model, QUrl view)
{
    QQmlComponent component(&engine, view);
    QObject *created = quorin::ui::CreateWithProperties(
        component, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
    if (created == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The dialog %1 could not be built: %2").arg(view.toString(), component.errorString()));
    }
    // Keeps the QML garbage collector from deleting the window, whose lifetime this function
    // manages.
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    const QPointer<QObject> window(created);
    // Covers exits that miss the delete at the end, such as an exception from the dialog service.
    // After that delete the pointer is null and the guard does nothing.
    const auto drop = qScopeGuard([window] {
        if (window) {
            window->deleteLater();
        }
    });
    co_await dialogs.ShowDialogAsync(created);
    // The window usually closes from inside one of its own handlers, so it is deleted only once the event
    // loop has it again; and it goes before this task ends, because the caller often keeps the model on
    // its own frame, which must outlive every binding of the window.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Null when the window has already gone, which makes this a no-op.
    delete window.data();
}

} // namespace lumivelle::tooldialogs::ToolDialogWindow
