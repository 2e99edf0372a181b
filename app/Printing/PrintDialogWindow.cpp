#include "app/Printing/PrintDialogWindow.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "platform/localization/Localizer.h"
#include "ui/services/IDialogService.h"

#include <QUrl>

namespace lumivelle::printing::PrintDialogWindow {

QCoro::Task<> ShowAsync(QQmlEngine &engine, quorin::ui::services::IDialogService &dialogs, PrintDialogViewModel *model)
{
    // The PDF printer's file is chosen with the application's own file chooser, over the print dialog.
    model->SetFileChooser([dialogs = &dialogs](QString suggestedName) {
        return dialogs->SaveFileAsync(quorin::localization::Text("pdf.print.saveAsPdf.title"), std::move(suggestedName),
            quorin::ui::services::PdfFilter());
    });
    return tooldialogs::ToolDialogWindow::ShowViewAsync(
        engine, dialogs, model, QUrl(QStringLiteral("qrc:/Lumivelle/Printing/PrintDialog.qml")));
}

} // namespace lumivelle::printing::PrintDialogWindow
