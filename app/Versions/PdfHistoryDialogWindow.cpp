#include "app/Versions/PdfHistoryDialogWindow.h"

#include "app/ToolDialogs/ToolDialogWindow.h"
#include "app/Versions/PdfHistoryDialogViewModel.h"
#include "platform/core/Errors.h"
#include "ui/services/DialogService.h"

#include <QQmlEngine>
#include <QUrl>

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
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        *engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/Versions/PdfHistoryDialog.qml")));
}

} // namespace lumivelle::versions::PdfHistoryDialogWindow
