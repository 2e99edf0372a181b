/*
 * Binds the version-history QML view from the application's resources to the shared tool-dialog
 * code and passes on its task, with no coroutine of its own.
 */
#include "app/Versions/PdfHistoryDialogWindow.h"

#include "app/ToolDialogs/ToolDialogWindow.h"
#include "app/Versions/PdfHistoryDialogViewModel.h"

#include <QUrl>

namespace lumivelle::versions::PdfHistoryDialogWindow {

QCoro::Task<> ShowAsync(
    QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PdfHistoryDialogViewModel *model)
{
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/Versions/PdfHistoryDialog.qml")));
}

} // namespace lumivelle::versions::PdfHistoryDialogWindow
