// Export to other formats, the new-document dialog and the hand-over to the compare page.
// The opened file is never written: an export is a new file the user chose.

#include "app/Export/ExportController.h"

#include "app/CreatePdf/CreatePdfViewModel.h"
#include "app/ExportDialog/ExportChoice.h"
#include "app/ExportDialog/ExportViewModel.h"
#include "app/Export/ToolDialogs.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/Outcome.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariant>

namespace lumivelle::exporting {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::conversion::PdfExportFormat;
using quorin::pdfengine::conversion::PdfExportRequest;
using quorin::pdfengine::conversion::PdfExportResult;
using quorin::ui::commands::Async;
using quorin::ui::commands::AsyncWithParameter;
using quorin::ui::commands::Plain;
using quorin::ui::commands::Caught;
using quorin::ui::commands::Outcome;
using quorin::ui::commands::WhileAlive;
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
    // The match is exact and includes the dot: ".docx" gives "Word document" with the pattern
    // "*.docx".
    for (const Row &row : rows) {
        if (extension == QLatin1String(row.Extension)) {
            return {{QString::fromLatin1(row.Name), {QLatin1Char('*') + extension}}};
        }
    }
    // An extension without a row serves as its own name, so the picker still gets a usable filter.
    return {{extension, {QLatin1Char('*') + extension}}};
}

// What the converter found that the user should know: tables for a workbook, pages without text.
QStringList ExportNotes(PdfExportFormat format, const PdfExportResult &result)
{
    const Localizer &texts = Localizer::Current();
    QStringList notes;
    // A workbook gets a table note in either case, since finding no table is also worth telling.
    if (format == PdfExportFormat::Excel) {
        notes.append(result.Tables > 0 ? texts.Plural(QStringLiteral("pdf.export.tables"), result.Tables)
                                       : texts.Get(QStringLiteral("pdf.export.noTables")));
    }
    // WordPictures is left out here, so its pages without text bring no note. For the other
    // formats a count of zero adds nothing.
    if (format != PdfExportFormat::WordPictures && result.PagesWithoutText > 0) {
        notes.append(texts.Plural(QStringLiteral("pdf.export.noText"), result.PagesWithoutText));
    }
    return notes;
}

} // namespace

// The document context is kept by reference and must outlive the controller; the hooks are moved
// in and kept. The command lambdas hold this.
ExportController::ExportController(reader::DocumentContext &document, ExportHooks hooks, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_hooks(std::move(hooks))
{
    Declare({
        {"newDocumentCommand", "pdf.new", "pdf.create.title", "Ctrl+N", nullptr, {},
            Async([this] { return NewDocumentAsync(); })},
        {"exportAsCommand", "pdf.exportAs", "pdf.cmd.exportAs", nullptr, nullptr, {},
            AsyncWithParameter([this](QVariant format) {
                // The ribbon's menu passes a format number; the plain button passes nothing.
                bool isNumber = false;
                const int value = format.toInt(&isNumber);
                // A null value, or one that does not convert to a number, becomes nullopt, for
                // which ExportAsAsync preselects WordText.
                return ExportAsAsync(
                    format.isNull() || !isNumber ? std::nullopt : std::optional(static_cast<PdfExportFormat>(value)));
            })},
        {"inspectCommand", "pdf.inspect", "pdf.cmd.inspect", nullptr, nullptr, {},
            Async([this] { return InspectAsync(); })},
        {"compareWithCommand", "pdf.compare", "pdf.cmd.compare", nullptr, nullptr, {},
            Plain([this] { CompareWith(); })},
    });
}

// Runs in three steps, dialog, picker and conversion, and ends silently when the user backs out of
// one of the first two or the tab goes away.
QCoro::Task<> ExportController::ExportAsAsync(std::optional<PdfExportFormat> format)
{
    // A QPointer turns null when the tab is destroyed. The tab can close during either await
    // below, so it is tested again after each one.
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab) {
        co_return;
    }
    // The model lives in the coroutine's frame, so the pointer given to the dialog stays valid
    // across the await, and the choice and pages can be read afterwards.
    conversion::ExportViewModel model(tab->PageCount(), tab->CurrentPage(), format.value_or(PdfExportFormat::WordText));
    co_await WhileAlive(this, m_hooks.PresentDialog(&model, ToolDialogs::ExportView));
    if (!tab || !model.Accepted()) {
        co_return;
    }
    // Points into the model's own list, so it is valid for as long as model is, the picker
    // included.
    const conversion::ExportChoice *choice = model.Selected();
    // The proposed name drops only the last suffix of the opened file: "report.final.pdf" exported
    // as Word becomes "report.final.docx".
    const std::optional<QString> path = co_await WhileAlive(this,
        m_document.Services().Dialogs().SaveFileAsync(Localizer::Current().Get(QStringLiteral("pdf.export.title")),
            QFileInfo(tab->Path()).completeBaseName() + choice->Extension(), ExportFilter(choice->Extension())));
    if (!tab || !path) {
        co_return;
    }
    (void)co_await ExportToAsync(tab, choice->Format(), model.Pages(), *path);
}

// Nullopt stands for a missing tab, a refused path and a failed conversion alike. The path is
// checked before the change begins, so a refusal starts no work.
QCoro::Task<std::optional<PdfExportResult>> ExportController::ExportToAsync(
    PdfTabViewModel *tab, PdfExportFormat format, std::vector<int> pages, QString path)
{
    if (tab == nullptr || !m_hooks.AcceptOutput(path)) {
        co_return std::nullopt;
    }
    // The document stays open in the worker while the tab may close meanwhile.
    const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document = tab->SharedDocument();
    // Kept across the await, so the change lasts as long as the conversion. It is reset before
    // either outcome is reported.
    std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(Localizer::Current().Get(QStringLiteral("pdf.export.working")));
    // Caught turns an exception into outcome.Failure, so the reset below is reached after a failed
    // conversion as well as after a good one.
    const Outcome<PdfExportResult> outcome = co_await WhileAlive(this,
        Caught(document->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Export>(
            PdfExportRequest {format, pages, path})));
    running.reset();
    // Value is empty when Failure is set, so this branch has to return before outcome.Value is
    // dereferenced.
    if (outcome.Failure) {
        ReportError(QStringLiteral("pdf.export.failed"), outcome.Failure);
        co_return std::nullopt;
    }
    const Localizer &texts = Localizer::Current();
    const QString fileName = QFileInfo(path).fileName();
    const QStringList notes = ExportNotes(format, *outcome.Value);
    // Without a shell the notice is skipped, but the result is still returned.
    if (m_document.Services().Shell() != nullptr) {
        // The last argument is the notes joined by spaces, or the file name when there are none,
        // so it is not left empty.
        m_document.Services().Shell()->NotifySaved(texts.Format(QStringLiteral("pdf.export.done"), {fileName}), path,
            notes.isEmpty() ? fileName : notes.join(QLatin1Char(' ')));
    }
    co_return outcome.Value;
}

QCoro::Task<> ExportController::NewDocumentAsync()
{
    creation::CreatePdfViewModel model(m_document.Services().Dialogs());
    co_await WhileAlive(this, m_hooks.PresentDialog(&model, ToolDialogs::CreatePdfView));
    // The previews are of no use once the window has closed.
    model.Release();
    // The result is read after Release(), so Release() must leave Result() and ResultName()
    // intact. No result means the dialog asked for no document.
    if (!model.Result()) {
        co_return;
    }
    // This is the last step: nothing of the controller is used once the new document has been
    // made.
    co_await m_hooks.Create(*model.Result(), model.ResultName());
}

// Only announces the path; the comparison itself is up to whoever is connected to the signal.
void ExportController::CompareWith()
{
    if (const PdfTabViewModel *tab = m_document.SelectedTab()) {
        // The working copy carries the unsaved changes, so they are part of the comparison.
        Q_EMIT CompareRequested(tab->WorkingPath());
    }
}

// titleKey is a localizer key, not the finished text. Callers test Outcome::Failure first, so
// failure is not null here.
void ExportController::ReportError(const QString &titleKey, const std::exception_ptr &failure) const
{
    m_document.Notify(quorin::ui::shell::NotificationSeverity::Error, Localizer::Current().Get(titleKey),
        reader::EditFailures::MessageOrRethrow(failure));
}

} // namespace lumivelle::exporting
