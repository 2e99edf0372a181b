#include "app/Printing/PrintDialogWindow.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "platform/core/Errors.h"
#include "ui/services/IDialogService.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

#include <memory>

namespace lumivelle::printing::PrintDialogWindow {

QCoro::Task<> ShowAsync(QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PrintDialogViewModel *model)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivelle/Printing/PrintDialog.qml")));
    QObject *created
        = component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
    if (!created) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The print dialog could not be built: %1").arg(component.errorString()));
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

} // namespace lumivelle::printing::PrintDialogWindow
