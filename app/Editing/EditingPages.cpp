// The page operations of the selected tab: each builds a page plan and hands it to the edit pipeline,
// opening other documents as extra sources where it takes pages from them.

#include "app/Editing/EditingController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/PdfPageRange.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>

namespace lumivelle::editing {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::services::PdfFilter;
using reader::PdfTabViewModel;
using reader::PlannedChange;
namespace PagePlans = reader::PagePlans;
using DocumentList = std::vector<std::shared_ptr<IRemotePdfDocument>>;

using quorin::ui::commands::WhileAlive;

} // namespace

QCoro::Task<bool> EditingController::RotatePagesAsync(int turns)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    co_return co_await ApplyAsync(tab, PagePlans::Rotate(tab->PageCount(), TargetPages(*tab), turns));
}

QCoro::Task<bool> EditingController::DeletePagesAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    std::optional<PlannedChange> change = PagePlans::Delete(tab->PageCount(), TargetPages(*tab));
    if (!change) {
        const Localizer &texts = Localizer::Current();
        ReportWarning(
            texts.Get(QStringLiteral("pdf.pages.deleteAll.title")), texts.Get(QStringLiteral("pdf.pages.deleteAll")));
        co_return false;
    }
    co_return co_await ApplyAsync(tab, std::move(*change));
}

QCoro::Task<bool> EditingController::DuplicatePagesAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    co_return co_await ApplyAsync(tab, PagePlans::Duplicate(tab->PageCount(), TargetPages(*tab)));
}

QCoro::Task<bool> EditingController::MovePagesAsync(int step)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    std::optional<PlannedChange> change = PagePlans::Move(tab->PageCount(), TargetPages(*tab), step);
    if (!change) {
        co_return false;
    }
    co_return co_await ApplyAsync(tab, std::move(*change));
}

QCoro::Task<bool> EditingController::MovePagesToAsync(int target)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    std::optional<PlannedChange> change = PagePlans::MoveTo(tab->PageCount(), TargetPages(*tab), target);
    if (!change) {
        co_return false;
    }
    co_return co_await ApplyAsync(tab, std::move(*change));
}

void EditingController::movePagesTo(int target)
{
    quorin::ui::StartAndReport(
        [](EditingController *editing, int to) -> QCoro::Task<> { (void)co_await editing->MovePagesToAsync(to); }(
                                                   this, target),
        QStringLiteral("moving pages"));
}

QCoro::Task<bool> EditingController::ReversePagesAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    std::optional<PlannedChange> change = PagePlans::Reverse(tab->PageCount(), m_selectedPages);
    if (!change) {
        co_return false;
    }
    co_return co_await ApplyAsync(tab, std::move(*change));
}

QCoro::Task<bool> EditingController::InsertBlankPageAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    const std::vector<int> targets = TargetPages(*tab);
    const quorin::pdfengine::PdfPageSize size = tab->Pages().at(static_cast<std::size_t>(targets.back()))->Size();
    co_return co_await ApplyAsync(tab, PagePlans::InsertBlank(tab->PageCount(), targets, size));
}

QCoro::Task<> EditingController::InsertFromFileAsync()
{
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Localizer::Current().Get(QStringLiteral("pdf.pages.insertFile.title")), false, PdfFilter()));
    if (!files.isEmpty()) {
        (void)co_await InsertFilesAsync(files, false);
    }
}

QCoro::Task<> EditingController::CombineFilesAsync()
{
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Localizer::Current().Get(QStringLiteral("pdf.pages.combine.title")), true, PdfFilter()));
    if (!files.isEmpty()) {
        (void)co_await InsertFilesAsync(files, true);
    }
}

QCoro::Task<> EditingController::InsertImagesAsync()
{
    const QStringList images = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Localizer::Current().Get(QStringLiteral("pdf.pages.insertImage.title")), true, m_services.PictureFilters));
    if (!images.isEmpty()) {
        (void)co_await InsertImageFilesAsync(images);
    }
}

QCoro::Task<bool> EditingController::InsertFilesAsync(QStringList files, bool atEnd)
{
    if (m_document.SelectedTab() == nullptr) {
        co_return false;
    }
    QPointer self(this);
    std::optional<DocumentList> extra = co_await m_services.OpenSources(files);
    if (!self || !extra || extra->empty() || m_document.SelectedTab() == nullptr) {
        if (extra) {
            co_await IRemotePdfDocument::DisposeAllAsync(std::move(*extra));
        }
        co_return false;
    }
    PdfTabViewModel *tab = m_document.SelectedTab();
    const int at = atEnd ? tab->PageCount() : TargetPages(*tab).back() + 1;
    std::vector<int> counts;
    for (const std::shared_ptr<IRemotePdfDocument> &document : *extra) {
        counts.push_back(document->PageCount());
    }
    co_return co_await ApplyAsync(tab, PagePlans::Insert(tab->PageCount(), at, counts), std::move(*extra));
}

QCoro::Task<bool> EditingController::InsertImageFilesAsync(QStringList images)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr || images.isEmpty()) {
        co_return false;
    }
    QPointer self(this);
    const int last = TargetPages(*tab).back();
    const quorin::pdfengine::PdfPageSize size = tab->Pages().at(static_cast<std::size_t>(last))->Size();
    // Left to the start-up sweep of old temporary files, like every file of the temporary folder.
    const QString pictures = m_document.Services().Temp().CreateTempFilePath(QStringLiteral(".pdf"));
    std::exception_ptr failure;
    bool inserted = false;
    try {
        co_await quorin::core::filesystem::AtomicFileWriter::WriteAsync(pictures,
            [client = m_document.Client(),
                request = quorin::pdfengine::creation::ImagesPdfRequest {images, size.Width, size.Height, 0}](
                QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                (void)co_await client->CreateAsync(request, &output, stop);
            },
            true, {});
        if (self) {
            inserted = co_await InsertFilesAsync({pictures}, false);
        }
    } catch (const PdfException &) {
        failure = std::current_exception();
    } catch (const quorin::core::IOException &) {
        failure = std::current_exception();
    }
    if (failure && self) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            ReportError(
                Localizer::Current().Get(QStringLiteral("pdf.pages.insertImage.failed")), m_services.Describe(error));
        }
    }
    co_return inserted;
}

QCoro::Task<> EditingController::ReplacePagesAsync()
{
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Localizer::Current().Get(QStringLiteral("pdf.pages.replace.title")), false, PdfFilter()));
    if (!files.isEmpty()) {
        (void)co_await ReplacePagesWithAsync(files.front(), std::nullopt);
    }
}

QCoro::Task<bool> EditingController::ReplacePagesWithAsync(QString file, std::optional<QString> range)
{
    if (m_document.SelectedTab() == nullptr) {
        co_return false;
    }
    QPointer self(this);
    std::optional<DocumentList> extra = co_await m_services.OpenSources({file});
    if (!self || !extra || extra->size() != 1 || m_document.SelectedTab() == nullptr) {
        if (extra) {
            co_await IRemotePdfDocument::DisposeAllAsync(std::move(*extra));
        }
        co_return false;
    }
    PdfTabViewModel *tab = m_document.SelectedTab();
    QPointer<PdfTabViewModel> guarded(tab);
    const int sourcePages = extra->front()->PageCount();
    const std::vector<int> targets = TargetPages(*tab);
    const Localizer &texts = Localizer::Current();
    if (!range) {
        const int targetCount = static_cast<int>(targets.size());
        range
            = co_await m_document.Services().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.pages.replace.title")),
                texts.Format(QStringLiteral("pdf.pages.replace.which"),
                    {QFileInfo(file).fileName(), texts.Plural(QStringLiteral("pdf.org.pages"), sourcePages),
                        texts.Plural(QStringLiteral("pdf.org.pages"), targetCount)}),
                PagePlans::SuggestedRange(sourcePages, targetCount));
    }
    std::vector<int> chosen;
    const bool parsed = range && quorin::pdfengine::PdfPageRange::TryParse(*range, sourcePages, chosen);
    if (!self || !guarded || !parsed) {
        if (self && range && !parsed) {
            ReportWarning(texts.Get(QStringLiteral("pdf.edit.failed")),
                texts.Format(QStringLiteral("pdf.edit.rangeInvalid"), {sourcePages}));
        }
        co_await IRemotePdfDocument::DisposeAllAsync(std::move(*extra));
        co_return false;
    }
    co_return co_await ApplyAsync(
        guarded, PagePlans::Replace(guarded->PageCount(), targets, chosen), std::move(*extra));
}

QCoro::Task<> EditingController::InterleaveAsync()
{
    const QStringList files = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFilesAsync(
            Localizer::Current().Get(QStringLiteral("pdf.org.interleave.title")), false, PdfFilter()));
    if (!files.isEmpty()) {
        (void)co_await InterleaveWithAsync(files.front());
    }
}

QCoro::Task<bool> EditingController::InterleaveWithAsync(QString path)
{
    if (m_document.SelectedTab() == nullptr) {
        co_return false;
    }
    QPointer self(this);
    std::optional<DocumentList> extra = co_await m_services.OpenSources({path});
    if (!self || !extra || extra->size() != 1 || m_document.SelectedTab() == nullptr) {
        if (extra) {
            co_await IRemotePdfDocument::DisposeAllAsync(std::move(*extra));
        }
        co_return false;
    }
    PdfTabViewModel *tab = m_document.SelectedTab();
    const PlannedChange change
        = PagePlans::Interleave(tab->PageCount(), extra->front()->PageCount(), m_interleaveReverse);
    co_return co_await ApplyAsync(tab, change, std::move(*extra));
}

void EditingController::SetInterleaveReverse(bool value)
{
    if (m_interleaveReverse == value) {
        return;
    }
    m_interleaveReverse = value;
    Q_EMIT InterleaveReverseChanged();
}

} // namespace lumivelle::editing
