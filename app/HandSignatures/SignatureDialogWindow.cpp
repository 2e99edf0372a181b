/*
 * Opens the signature dialog by passing its QML view and the model to the shared tool-dialog
 * window, and hands that call's task straight back to the caller.
 */
#include "app/HandSignatures/SignatureDialogWindow.h"

#include "app/HandSignatures/SignatureViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"

#include <QUrl>

namespace lumivelle::signing::SignatureDialogWindow {

QCoro::Task<> ShowAsync(QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, SignatureViewModel *model)
{
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/HandSignatures/SignatureDialog.qml")));
}

} // namespace lumivelle::signing::SignatureDialogWindow
