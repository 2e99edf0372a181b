#include "app/Versions/PdfHistoryDialogWindow.h"

#include "app/Versions/PdfHistoryDialogViewModel.h"
#include "platform/core/Errors.h"
#include "ui/services/DialogService.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

namespace lumivelle::versions::PdfHistoryDialogWindow {

QCoro::Task<> ShowAsync(quorin::ui::services::IDialogService &dialogs, PdfHistoryDialogViewModel *model)
{
    // Looked up when the dialog opens: the dialog service is bound to the main window only once it exists.
    const auto *desktop = dynamic_cast<const quorin::ui::services::DialogService *>(&dialogs);
    QQmlEngine *engine = desktop == nullptr ? nullptr : qmlEngine(desktop->MainWindow());
    if (engine == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The version-history dialog needs the main window's QML engine."));
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Lumivelle/Versions/PdfHistoryDialog.qml")));
    QObject *created
        = component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
    if (!created) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The version-history dialog could not be built: %1").arg(component.errorString()));
    }
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    const QPointer<QObject> window(created);
    const auto drop = qScopeGuard([window] {
        if (window) {
            window->deleteLater();
        }
    });
    co_await dialogs.ShowDialogAsync(created);
}

} // namespace lumivelle::versions::PdfHistoryDialogWindow
