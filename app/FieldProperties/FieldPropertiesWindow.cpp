/*
 * Opens the field properties dialog by handing the model and its QML view to the shared tool
 * dialog helper, whose task the caller awaits before reading the model.
 */
#include "app/FieldProperties/FieldPropertiesWindow.h"

#include "app/FieldProperties/FieldPropertiesViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"

#include <QUrl>

namespace lumivelle::forms::FieldPropertiesWindow {

QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, FieldPropertiesViewModel *model)
{
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/FieldProperties/FieldPropertiesDialog.qml")));
}

} // namespace lumivelle::forms::FieldPropertiesWindow
