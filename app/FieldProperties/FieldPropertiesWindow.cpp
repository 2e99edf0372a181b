#include "app/FieldProperties/FieldPropertiesWindow.h"

#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "platform/core/Errors.h"
#include "ui/services/IDialogService.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

namespace lumivelle::forms::FieldPropertiesWindow {

QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, FieldPropertiesViewModel *model)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivelle/FieldProperties/FieldPropertiesDialog.qml")));
    QObject *created
        = component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model)}});
    if (!created) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The field properties dialog could not be built: %1").arg(component.errorString()));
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

} // namespace lumivelle::forms::FieldPropertiesWindow
