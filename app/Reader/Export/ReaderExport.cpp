// The reader's export to other formats, the new-document dialog and the hand-over to the compare page.
// The opened file is never written: an export is a new file the user chose.

#include "app/CreatePdf/CreatePdfViewModel.h"
#include "app/ExportDialog/ExportChoice.h"
#include "app/ExportDialog/ExportViewModel.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/Export/ToolDialogs.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QPointer>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::conversion::PdfExportFormat;
using quorin::pdfengine::conversion::PdfExportRequest;
using quorin::pdfengine::conversion::PdfExportResult;
using reader::PdfTabViewModel;

// The save picker's filter for an export's extension.
std::vector<quorin::ui::services::FileFilter> ExportFilter(const QString &extension)
{
    struct Row {
        const char *Extension;
        const char *Name;
    };
    static constexpr Row rows[] = {{".docx", "Word document"}, {".pptx", "PowerPoint presentation"},
        {".xlsx", "Excel workbook"}, {".html", "Web page"}, {".md", "Markdown"}, {".txt", "Text"}, {".json", "JSON"}};
    // The extension is compared exactly, with its dot and in lower case. ".docx" gives the name
    // "Word document" and the pattern "*.docx".
    for (const Row &row : rows) {
        if (extension == QLatin1String(row.Extension)) {
            return {{QString::fromLatin1(row.Name), {QLatin1Char('*') + extension}}};
        }
    }
    // An extension missing from the table serves as its own name, so the picker still has a
    // filter: ".csv" gives ".csv" with "*.csv".
    return {{extension, {QLatin1Char('*') + extension}}};
}

// What the converter found that the user should know: tables for a workbook, pages without text.
QStringList ExportNotes(PdfExportFormat format, const PdfExportResult &result)
{
    const Localizer &texts = Localizer::Current();
    QStringList notes;
    // A workbook gets a note in either case, with the number of tables or saying that there are
    // none.
    if (format == PdfExportFormat::Excel) {
        notes.append(result.Tables > 0 ? texts.Plural(QStringLiteral("pdf.export.tables"), result.Tables)
                                       : texts.Get(QStringLiteral("pdf.export.noTables")));
    }
    // WordPictures is left out, so pages without text are not mentioned for that format.
    if (format != PdfExportFormat::WordPictures && result.PagesWithoutText > 0) {
        notes.append(texts.Plural(QStringLiteral("pdf.export.noText"), result.PagesWithoutText));
    }
    return notes;
}

} // namespace

// Leads through two dialogs, first the export options and then the target file, and leaves the
// work to ExportToAsync. The page and the tab are checked again after each dialog, since either
// can close while it is open.
QCoro::Task<> ReaderPageViewModel::ExportAsAsync(std::optional<PdfExportFormat> format)
{
    QPointer self(this);
    QPointer<PdfTabViewModel> tab = SelectedDocument();
    if (!tab) {
        co_return;
    }
    // The model is a local of this coroutine, so it outlives both dialogs and its choices can
    // still be read after the window has closed. Without a given format it starts at WordText.
    conversion::ExportViewModel model(tab->PageCount(), tab->CurrentPage(), format.value_or(PdfExportFormat::WordText));
    co_await PresentToolDialogAsync(&model, reader::ToolDialogs::ExportView);
    if (!self || !tab || !model.Accepted()) {
        co_return;
    }
    const conversion::ExportChoice *choice = model.Selected();
    const std::optional<QString> path
        = co_await Context().Dialogs().SaveFileAsync(Localizer::Current().Get(QStringLiteral("pdf.export.title")),
            QFileInfo(tab->Path()).completeBaseName() + choice->Extension(), ExportFilter(choice->Extension()));
    if (!self || !tab || !path) {
        co_return;
    }
    (void)co_await ExportToAsync(tab, choice->Format(), model.Pages(), *path);
}

// Runs the export in the worker, which gets the target path and not an open file. Nothing is
// returned when the target is refused, the export fails or the page is gone; in the last case the
// file may have been written all the same.
QCoro::Task<std::optional<PdfExportResult>> ReaderPageViewModel::ExportToAsync(
    PdfTabViewModel *tab, PdfExportFormat format, std::vector<int> pages, QString path)
{
    QPointer self(this);
    if (tab == nullptr || !AcceptOutput(path)) {
        co_return std::nullopt;
    }
    // The document stays open in the worker while the tab may close meanwhile.
    const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document = tab->SharedDocument();
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.export.working")));
    SetIsBusy(true);
    std::optional<PdfExportResult> result;
    // The failure is only kept at first, because success and failure share the next steps: see
    // whether the page still exists, then clear the busy state.
    std::exception_ptr failure;
    try {
        result = co_await document->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Export>(
            PdfExportRequest {format, pages, path});
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to come before any member is used, as the page may have been deleted during the export.
    if (!self) {
        co_return std::nullopt;
    }
    SetIsBusy(false);
    const Localizer &texts = Localizer::Current();
    if (failure) {
        ReportError(texts.Get(QStringLiteral("pdf.export.failed")), reader::EditFailures::MessageOrRethrow(failure));
        co_return std::nullopt;
    }
    const QString fileName = QFileInfo(path).fileName();
    // The result holds a value here: it is missing only after a failure, and that case has
    // returned above.
    const QStringList notes = ExportNotes(format, *result);
    if (Context().Shell() != nullptr) {
        // The notes form the detail line, joined by spaces. Without notes the file name stands
        // there, so the line is not empty.
        Context().Shell()->NotifySaved(texts.Format(QStringLiteral("pdf.export.done"), {fileName}), path,
            notes.isEmpty() ? fileName : notes.join(QLatin1Char(' ')));
    }
    co_return result;
}

// Shows the dialog for a new document and passes its result to CreateDocumentAsync. The model is a
// local, so its result and name can still be read after the window has closed.
QCoro::Task<> ReaderPageViewModel::NewDocumentAsync()
{
    QPointer self(this);
    creation::CreatePdfViewModel model(Context().Dialogs());
    co_await PresentToolDialogAsync(&model, reader::ToolDialogs::CreatePdfView);
    // The previews are of no use once the window has closed.
    model.Release();
    // No result means that there is nothing to create, so the reader stays as it was.
    if (!self || !model.Result()) {
        co_return;
    }
    (void)co_await CreateDocumentAsync(*model.Result(), model.ResultName());
}

void ReaderPageViewModel::CompareWith()
{
    if (SelectedDocument()) {
        // The working copy carries the unsaved changes, so they are part of the comparison.
        Q_EMIT CompareRequested(SelectedDocument()->WorkingPath());
    }
}

void ReaderPageViewModel::OrganizeCurrent()
{
    if (const PdfTabViewModel *tab = SelectedDocument()) {
        // The content comes from the working copy, so unsaved changes go along, while the name is
        // taken from the tab's own path and not from the working copy.
        Q_EMIT OrganizeRequested(tab->WorkingPath(), QFileInfo(tab->Path()).fileName());
    }
}

// This getter and those below find their command by name and type. The compiler does not check the
// name, so a renamed command has to be changed here as well.
quorin::ui::RelayCommand *ReaderPageViewModel::OrganizeCurrentCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("organizeCurrentCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::NewDocumentCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("newDocumentCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ExportAsCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("exportAsCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::InspectCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("inspectCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::CompareWithCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("compareWithCommand");
}

} // namespace lumivelle
