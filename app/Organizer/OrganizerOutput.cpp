// The organizer's ways out: writing cards as a new PDF, Save as, Extract, Split, page edits through an
// intermediate document, and starting over.
#include "app/Organizer/OrganizerPageViewModel.h"

#include "app/Organizer/ThumbnailPause.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/FileFilter.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace lumivelle::organizer {

namespace {

using quorin::core::filesystem::AtomicFileWriter;
using quorin::localization::Localizer;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::worker::IPdfWorkerClient;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::shell::NotificationSeverity;
using Documents = std::vector<std::shared_ptr<IRemotePdfDocument>>;

// The last dot is cut only when something stands before it: "a.b.pdf" gives "a.b", while ".pdf"
// and a name without a dot come back whole.
QString WithoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Everything but output is taken by value, so the coroutine's own frame keeps the documents, plan
// and edits alive while the worker runs. The device is borrowed and must outlive the task.
QCoro::Task<> ComposeAsync(std::shared_ptr<IPdfWorkerClient> worker, Documents documents, std::vector<PdfPagePlan> plan,
    std::vector<PdfPageEdit> edits, QIODevice *output)
{
    (void)co_await worker->ComposeAsync(std::move(documents), std::move(plan), std::move(edits), output);
}

// Opens the written file in the worker and compares its page count with the plan's, closing it in every
// case; a file the worker cannot read or whose count differs fails.
QCoro::Task<> VerifyAsync(std::shared_ptr<IPdfWorkerClient> worker, QString path, int pageCount)
{
    const std::shared_ptr<IRemotePdfDocument> written = co_await worker->OpenAsync(path);
    // The count is read while the document is still open and judged after it is closed, so a
    // mismatch throws with nothing left open.
    const int found = written->PageCount();
    co_await written->DisposeAsync();
    if (found != pageCount) {
        throw reader::EditFailures::VerifyFailed();
    }
}

} // namespace

// Entries follow the order of the cards and name their source by its index in sources. The
// documents later given to the worker must therefore stand in that same order.
std::vector<PdfPagePlan> OrganizerPageViewModel::PlanOf(
    const std::vector<PagePointer> &pages, const std::vector<SourcePointer> &sources) const
{
    std::vector<PdfPagePlan> plan;
    plan.reserve(pages.size());
    for (const PagePointer &card : pages) {
        plan.push_back(card->ToPlan(sources));
    }
    return plan;
}

// Writing.

QCoro::Task<std::optional<QString>> OrganizerPageViewModel::WriteAsync(
    std::vector<PagePointer> pages, QString path, bool overwriteAllowed)
{
    const Localizer &texts = Localizer::Current();
    // A target that is also an open source is refused before anything is written, because
    // composing still has to read that source. Intermediate documents in m_sources count as well.
    const bool opened = std::any_of(m_sources.begin(), m_sources.end(), [&path](const SourcePointer &source) {
        return quorin::core::filesystem::PathGuard::IsSameFile(source->Document->Path(), path);
    });
    if (opened) {
        Report(NotificationSeverity::Warning, texts.Get(QStringLiteral("pdf.org.sameFile.title")),
            texts.Get(QStringLiteral("pdf.org.sameFile")));
        co_return std::nullopt;
    }
    // One list feeds both the plan and the documents, which keeps their indexes in step: with
    // sources a and b, a card of b is planned with index 1 and documents[1] is b's document.
    const std::vector<SourcePointer> sources = m_sources;
    std::vector<PdfPagePlan> plan = PlanOf(pages, sources);
    Documents documents;
    for (const SourcePointer &source : sources) {
        documents.push_back(source->Document);
    }
    QPointer self(this);
    const ThumbnailPause pause(*this);
    SetBusyText(texts.Get(QStringLiteral("pdf.org.working")));
    SetIsBusy(true);
    // Runs on each way out, a rethrown failure included, so the busy state cannot stick. The guard
    // goes through the QPointer because the object may be destroyed while the write is awaited.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    // A plan has one entry per card, so its size is the page count the written file must show in
    // VerifyAsync.
    const int count = static_cast<int>(plan.size());
    std::exception_ptr failure;
    try {
        // The written file is checked before it takes the target's place, so a file that fails the check
        // never replaces what the user had there.
        co_await AtomicFileWriter::WriteAsync(
            path,
            [worker = m_worker, documents, plan](
                QIODevice &output, std::stop_token) { return ComposeAsync(worker, documents, plan, {}, &output); },
            overwriteAllowed, {},
            [worker = m_worker, count](QString written) { return VerifyAsync(worker, written, count); });
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure that yields a message ends as an empty result, already reported, so callers test
    // the result and add no message of their own. Report is a member and is called only while the
    // object still exists.
    if (failure) {
        const QString message = reader::EditFailures::MessageOrRethrow(failure);
        if (self) {
            Report(NotificationSeverity::Error,
                texts.Format(QStringLiteral("pdf.org.saveFailed"), {QFileInfo(path).fileName()}), message);
        }
        co_return std::nullopt;
    }
    co_return path;
}

// Writes the whole row to a file chosen in the dialog, then announces it and hands it to the
// reader callback if one is set. An empty row never opens the dialog.
QCoro::Task<> OrganizerPageViewModel::SaveAsAsync()
{
    if (m_pages->IsEmpty()) {
        co_return;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> target = co_await m_context.Dialogs().SaveFileAsync(
        texts.Get(QStringLiteral("pdf.org.save.title")), SaveAsName(), quorin::ui::services::PdfFilter());
    // The dialog is awaited, so the object can be gone by now; no member may be touched before
    // this test. A missing target ends the command quietly.
    if (!self || !target) {
        co_return;
    }
    // The row is read after the dialog has closed, so changes made meanwhile are included. The
    // copy also keeps the page count in the notice equal to what was written, even if the row
    // changes during the write.
    const std::vector<PagePointer> pages = m_pages->Items();
    const std::optional<QString> written = co_await WriteAsync(pages, *target, true);
    if (!self || !written) {
        co_return;
    }
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->NotifySaved(texts.Format(QStringLiteral("pdf.org.saved"), {QFileInfo(*written).fileName()}),
            *written, texts.Plural(QStringLiteral("pdf.org.pages"), static_cast<qint64>(pages.size())));
    }
    if (m_openInReader) {
        co_await m_openInReader({*written});
    }
}

QCoro::Task<> OrganizerPageViewModel::ExtractSelectedAsync()
{
    // The selection is fixed before the dialog opens, unlike the row in SaveAsAsync, so selecting
    // other cards meanwhile does not change which are written. Their turns are read later, when
    // WriteAsync builds the plan.
    const std::vector<PagePointer> selected = Selected();
    if (selected.empty()) {
        co_return;
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> target = co_await m_context.Dialogs().SaveFileAsync(
        texts.Get(QStringLiteral("pdf.org.extract.title")), ExtractName(), quorin::ui::services::PdfFilter());
    if (!self || !target) {
        co_return;
    }
    const std::optional<QString> written = co_await WriteAsync(selected, *target, true);
    if (self && written && m_context.Shell() != nullptr) {
        m_context.Shell()->NotifySaved(texts.Format(QStringLiteral("pdf.org.saved"), {QFileInfo(*written).fileName()}),
            *written, texts.Plural(QStringLiteral("pdf.org.pages"), static_cast<qint64>(selected.size())));
    }
}

QCoro::Task<> OrganizerPageViewModel::SplitAsync()
{
    // The groups are worked out before the folder is asked for, and the same groups are moved into
    // SplitToAsync afterwards, whatever happens to the row meanwhile.
    std::vector<Group> groups = SplitGroups();
    if (groups.empty()) {
        co_return;
    }
    QPointer self(this);
    const std::optional<QString> folder = co_await m_context.Dialogs().OpenFolderAsync(
        Localizer::Current().Get(QStringLiteral("pdf.org.split.folder")));
    if (self && folder) {
        (void)co_await SplitToAsync(*folder, std::move(groups));
    }
}

QCoro::Task<QStringList> OrganizerPageViewModel::SplitToAsync(QString folder, std::vector<Group> groups)
{
    using namespace quorin::core::filesystem;
    QPointer self(this);
    const QString stem = SplitStem();
    const int count = static_cast<int>(groups.size());
    QStringList written;
    // Part numbers start at 1 for the file names, so part k takes group k - 1: with three groups,
    // part 3 is groups[2].
    for (int k = 1; k <= count; ++k) {
        const QString name = OutputPathResolver::SanitizeFileName(reader::PagePlans::SplitPartName(stem, k, count));
        // Resolved afresh in each round, once the part before it has been written, so names taken
        // by earlier parts are seen as well as files already in the folder.
        const QString target
            = OutputPathResolver::Resolve(QDir(folder).filePath(name), CollisionPolicy::AutoRename).Path;
        // Overwriting is off here, unlike in Save as and Extract, where the user picked the very
        // file name.
        const std::optional<QString> part = co_await WriteAsync(groups[static_cast<size_t>(k - 1)], target, false);
        // The first part that fails ends the split. Parts already written stay on disk and their
        // paths are returned, but the closing folder notice is not shown.
        if (!self || !part) {
            co_return written;
        }
        written.append(*part);
    }
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->NotifySavedFolder(
            Localizer::Current().Plural(QStringLiteral("pdf.org.splitDone"), count), folder);
    }
    co_return written;
}

// With exactly one original, "a.pdf" suggests "a-organized.pdf"; with none or several, no single
// name fits and "merged.pdf" is used.
QString OrganizerPageViewModel::SaveAsName() const
{
    const std::vector<SourcePointer> originals = Originals();
    return originals.size() == 1 ? WithoutExtension(originals.front()->Name) + QStringLiteral("-organized.pdf")
                                 : QStringLiteral("merged.pdf");
}

// The first selected card alone decides the name, even when others come from elsewhere: "a.pdf"
// gives "a-extract.pdf". A blank card has no origin name, so a selection starting with one falls
// back to "extract.pdf".
QString OrganizerPageViewModel::ExtractName() const
{
    const std::vector<PagePointer> selected = Selected();
    if (selected.empty() || !selected.front()->OriginName()) {
        return QStringLiteral("extract.pdf");
    }
    return WithoutExtension(*selected.front()->OriginName()) + QStringLiteral("-extract.pdf");
}

// Only the stem is made here; SplitToAsync passes it on with the part number and the number of
// parts.
QString OrganizerPageViewModel::SplitStem() const
{
    const std::vector<SourcePointer> originals = Originals();
    return originals.size() == 1 ? WithoutExtension(originals.front()->Name) : QStringLiteral("split");
}

// Page edits.

QCoro::Task<bool> OrganizerPageViewModel::ApplyEditAsync()
{
    if (m_pages->IsEmpty() || m_isBusy) {
        co_return false;
    }
    // Kept as the map between rows and pages of the intermediate document: page i there is made
    // from all[i], however the live row changes during the await.
    const std::vector<PagePointer> all = m_pages->Items();
    const std::vector<PagePointer> cards = SelectedOrAll();
    std::vector<editing::PageTarget> targets;
    for (const PagePointer &card : cards) {
        // The index is the card's row at this moment, and the size is the one with the card's
        // turns applied, since the plan carries those turns too.
        targets.push_back({m_pages->IndexOf(card.get()), card->DisplayedSize(), card->OriginName()});
    }
    editing::PageEdits built = m_edit->BuildEdits(targets);
    // Settings that cannot be turned into edits are reported here, before any file is composed or
    // undo step made.
    if (const auto *problem = std::get_if<editing::EditProblem>(&built)) {
        Report(NotificationSeverity::Warning, problem->Title, problem->Message);
        co_return false;
    }
    const std::vector<SourcePointer> sources = m_sources;
    // The whole row is composed, not just the targets, so a target's index is also its page in the
    // result. With five cards and rows 1 and 3 selected, the document has five pages and only its
    // pages 1 and 3 are used by new cards.
    const std::shared_ptr<IRemotePdfDocument> document
        = co_await ComposeIntermediateAsync(PlanOf(all, sources), std::get<0>(std::move(built)));
    // Empty both after a failure, which has been reported, and when this object was destroyed
    // meanwhile. The members used below rely on leaving here in either case.
    if (!document) {
        co_return false;
    }
    // The last value marks the source as intermediate, which lets ClearAsync delete its file once
    // the document is closed.
    auto source = std::make_shared<const OrganizerSource>(
        OrganizerSource {document, Localizer::Current().Get(QStringLiteral("pdf.edit.sourceName")), true});
    m_sources.push_back(source);
    // Must come before ReplaceCards, while the old cards are still in the row.
    Snapshot();
    // Cards are replaced by identity: one that went meanwhile is skipped, and cards added or moved
    // meanwhile keep their place and content.
    const std::vector<quorin::pdfengine::PdfPageSize> sizes = document->PageSizes();
    std::vector<std::pair<const OrganizerPage *, PagePointer>> replacements;
    for (const editing::PageTarget &target : targets) {
        const PagePointer &old = all[static_cast<size_t>(target.Index)];
        // The new card starts at zero turns because the old card's turns already went into the
        // plan; copying them would turn the page twice.
        PagePointer edited = MakeEditedPage(source, target.Index, sizes[static_cast<size_t>(target.Index)], *old);
        edited->SetIsSelected(old->IsSelected());
        replacements.emplace_back(old.get(), std::move(edited));
    }
    m_pages->ReplaceCards(replacements);
    Refresh();
    // Started without being awaited, so the edit counts as done before the new cards have their
    // pictures.
    quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
    co_return true;
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> OrganizerPageViewModel::ComposeIntermediateAsync(
    std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits)
{
    const Localizer &texts = Localizer::Current();
    Documents documents;
    // The order here must match the source list the caller built the plan from, as plan entries
    // hold only indexes.
    for (const SourcePointer &source : m_sources) {
        documents.push_back(source->Document);
    }
    const QString temp = m_context.Temp().CreateTempFilePath(QStringLiteral(".pdf"));
    // A copy of its own lets the opening after the write go on without touching this object, which
    // may be gone by then.
    const std::shared_ptr<IPdfWorkerClient> worker = m_worker;
    QPointer self(this);
    const ThumbnailPause pause(*this);
    SetBusyText(texts.Get(QStringLiteral("pdf.edit.working")));
    SetIsBusy(true);
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    const int count = static_cast<int>(plan.size());
    std::shared_ptr<IRemotePdfDocument> document;
    std::exception_ptr failure;
    try {
        co_await AtomicFileWriter::WriteAsync(temp,
            [worker, documents, plan, edits](
                QIODevice &output, std::stop_token) { return ComposeAsync(worker, documents, plan, edits, &output); },
            false, {});
        // On success the document stays open and the temporary file stays on disk, because the new
        // cards read their pages from it.
        document = co_await worker->OpenAsync(temp);
    } catch (...) {
        failure = std::current_exception();
    }
    // ApplyEditAsync uses row numbers as page numbers in this document, so a different count would
    // pair cards with wrong pages or index past the page sizes.
    if (document && document->PageCount() != count) {
        co_await document->DisposeAsync();
        document.reset();
        failure = std::make_exception_ptr(reader::EditFailures::VerifyFailed());
    }
    // Also taken when the object vanished after a successful open: nobody is left to own the
    // document, so it is closed first and its file removed after that.
    if (!document || !self) {
        if (document) {
            co_await document->DisposeAsync();
        }
        TryDelete(temp);
        if (failure) {
            const QString message = reader::EditFailures::MessageOrRethrow(failure);
            if (self) {
                Report(NotificationSeverity::Error, texts.Get(QStringLiteral("pdf.edit.failed")), message);
            }
        }
        co_return std::shared_ptr<IRemotePdfDocument>();
    }
    co_return document;
}

// Starting over.

QCoro::Task<> OrganizerPageViewModel::ClearAsync()
{
    if (m_isBusy) {
        co_return;
    }
    QPointer self(this);
    const ThumbnailPause pause(*this);
    // The row is emptied before the first document closes, so no card on show refers to a closed
    // source.
    m_pages->Clear();
    m_lastClicked = nullptr;
    // Each source leaves the lists as soon as it is closed, so a failure part way leaves no closed
    // document behind in the sources or the undo steps; the first failure is reported once, at the end.
    std::exception_ptr firstFailure;
    // The loop walks a copy because RemoveSource erases from m_sources on each round. The copy
    // also keeps each source alive until its path has been read.
    const std::vector<SourcePointer> sources = m_sources;
    for (const SourcePointer &source : sources) {
        try {
            co_await source->Document->DisposeAsync();
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
        if (!self) {
            co_return;
        }
        // Only files made by page edits are deleted; the documents the user opened are merely
        // closed.
        if (source->IsIntermediate) {
            TryDelete(source->Document->Path());
        }
        RemoveSource(source.get());
    }
    // Recorded steps can still hold cards of the sources closed above, and undo or redo must not
    // bring those back.
    m_undo.clear();
    m_redo.clear();
    Refresh();
    // Thrown last, so the caller sees the failure with the row, sources and steps already cleared.
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

// Matches by identity, so another source with the same name or path stays. The pointer is only
// compared, never followed.
void OrganizerPageViewModel::RemoveSource(const OrganizerSource *source)
{
    std::erase_if(m_sources, [source](const SourcePointer &each) { return each.get() == source; });
}

} // namespace lumivelle::organizer
