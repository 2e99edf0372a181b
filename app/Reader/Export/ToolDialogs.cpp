#include "app/Reader/Export/ToolDialogs.h"

#include "platform/core/Errors.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogService.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

namespace lumivelle::reader {

namespace {

// Looked up when the dialog opens: the dialog service is bound to the main window only once it exists.
QQmlEngine &EngineOf(quorin::ui::services::IDialogService &dialogs)
{
    const auto *desktop = dynamic_cast<const quorin::ui::services::DialogService *>(&dialogs);
    QQmlEngine *engine = desktop == nullptr ? nullptr : qmlEngine(desktop->MainWindow());
    if (engine == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("A tool dialog needs the main window's QML engine."));
    }
    return *engine;
}

} // namespace

ToolDialogs::Presenter ToolDialogs::Application(quorin::ui::hosting::QuorinContext &context)
{
    return [&context](QObject *model, QUrl view) -> QCoro::Task<> {
        quorin::ui::services::IDialogService &dialogs = context.Dialogs();
        QQmlComponent component(&EngineOf(dialogs), view);
        QObject *created = component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
        if (!created) {
            throw quorin::core::InvalidOperationException(
                QStringLiteral("The dialog %1 could not be built: %2").arg(view.toString(), component.errorString()));
        }
        QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
        const QPointer<QObject> window(created);
        const auto drop = qScopeGuard([window] {
            if (window) {
                window->deleteLater();
            }
        });
        co_await dialogs.ShowDialogAsync(created);
    };
}

} // namespace lumivelle::reader
