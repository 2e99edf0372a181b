#include "app/Printing/PrintDialogWindow.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"

#include <QUrl>

namespace lumivelle::printing::PrintDialogWindow {

QCoro::Task<> ShowAsync(QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PrintDialogViewModel *model)
{
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/Printing/PrintDialog.qml")));
}

} // namespace lumivelle::printing::PrintDialogWindow
