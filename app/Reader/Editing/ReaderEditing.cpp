// The edit pipeline: the busy state, the page selection, changes through working copies, the tab swap,
// undo and redo.

#include "app/Forms/FormsController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/EditJournal.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/PdfException.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>
#include <set>

namespace lumivelle {

using quorin::ui::commands::WhileAlive;

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::worker::IRemotePdfDocument;
using reader::EditHistory;
using reader::Enabling;
using reader::PdfTabViewModel;
using DocumentList = std::vector<std::shared_ptr<IRemotePdfDocument>>;

// The list is taken by value, so the coroutine holds the documents itself while it waits for each
// close in turn.
QCoro::Task<> CloseAll(DocumentList documents)
{
    for (const std::shared_ptr<IRemotePdfDocument> &document : documents) {
        co_await document->DisposeAsync();
    }
}

// Closes a tab that another one has taken the place of; its history lives on in the new tab.
QCoro::Task<> DisposeReplacedAsync(PdfTabViewModel *tab)
{
    // Without a parent the unique_ptr is the sole owner; otherwise a reader destroyed during the
    // close would delete the tab a second time.
    tab->setParent(nullptr);
    const std::unique_ptr<PdfTabViewModel> owned(tab);
    co_await owned->DisposeAsync();
}

// Finds a command by its name. The result is null when the object found is not an
// AsyncRelayCommand, so the getters at the end of the file depend on both the name and the type.
quorin::ui::AsyncRelayCommand *AsyncCommand(const ReaderPageViewModel &reader, const char *name)
{
    return qobject_cast<quorin::ui::AsyncRelayCommand *>(reader.Command(name));
}

} // namespace

// The busy state and the selection.

void ReaderPageViewModel::SetIsBusy(bool value)
{
    // The busy state lives in m_change: dropping it ends the change in the context. Asking for
    // busy twice keeps the first change, and when the context is already busy with another one
    // m_change stays empty.
    if (!value) {
        m_change.reset();
    } else if (!m_change) {
        m_change = m_shared->TryBeginChange(BusyText());
    }
}

void ReaderPageViewModel::OnBusyChanged()
{
    // The page editor gets the new state before the signal goes out and before the commands that
    // depend on it are asked again whether they can run.
    m_edit->SetIsBusy(IsBusy());
    Q_EMIT IsBusyChanged();
    RaiseCanExecute(Enabling::Idle);
    RaiseCanExecute(Enabling::CanOpenInNewWindow);
}

void ReaderPageViewModel::SetBusyText(const QString &value)
{
    m_shared->SetBusyText(value);
}

QList<int> ReaderPageViewModel::SelectedPagesList() const
{
    return {m_selectedPages.cbegin(), m_selectedPages.cend()};
}

void ReaderPageViewModel::SetSelectedPages(const std::vector<int> &pages)
{
    // The set sorts and removes duplicates, so {4, 1, 4} becomes {1, 4}. Equal selections then
    // compare equal whatever order they came in, and no signal is sent for them.
    const std::set<int> distinct(pages.cbegin(), pages.cend());
    std::vector<int> sorted(distinct.cbegin(), distinct.cend());
    if (sorted == m_selectedPages) {
        return;
    }
    m_selectedPages = std::move(sorted);
    // The text is refreshed before the signals, so listeners do not read the old one.
    UpdateSelectedPagesText();
    Q_EMIT SelectedPagesChanged();
    Q_EMIT TargetTextChanged();
}

void ReaderPageViewModel::setSelectedPages(const QList<int> &pages)
{
    // A selection that merely comes back unchanged stops at the comparison in SetSelectedPages,
    // which keeps a two-way binding from looping.
    SetSelectedPages({pages.cbegin(), pages.cend()});
}

void ReaderPageViewModel::SelectPageForMenu(int index)
{
    // A menu opened on a selected page acts on the whole selection, one opened elsewhere on that
    // page alone: with {2, 3, 5} selected, index 3 changes nothing and index 7 makes it {7}.
    if (std::find(m_selectedPages.cbegin(), m_selectedPages.cend(), index) != m_selectedPages.cend()) {
        return;
    }
    SetSelectedPages({index});
    Q_EMIT SelectionRestoreRequested(SelectedPagesList());
}

std::vector<int> ReaderPageViewModel::TargetPages(const PdfTabViewModel &tab) const
{
    return reader::PagePlans::TargetPages(m_selectedPages, tab.PageCount(), tab.CurrentPage());
}

void ReaderPageViewModel::SelectAllPages()
{
    if (!SelectedDocument()) {
        return;
    }
    std::vector<int> all(static_cast<std::size_t>(SelectedDocument()->PageCount()));
    // Page indexes count from zero, so a document of three pages gives {0, 1, 2}.
    std::iota(all.begin(), all.end(), 0);
    SetSelectedPages(all);
    Q_EMIT SelectionRestoreRequested(SelectedPagesList());
}

// Undo and redo availability is read from the history each time and not cached, so whoever moves
// the history must call RaiseEditState for the commands to notice.
bool ReaderPageViewModel::CanUndo() const
{
    return SelectedDocument() && SelectedDocument()->History().CanUndo();
}

bool ReaderPageViewModel::CanRedo() const
{
    return SelectedDocument() && SelectedDocument()->History().CanRedo();
}

bool ReaderPageViewModel::IsModified() const
{
    return SelectedDocument() && SelectedDocument()->IsModified();
}

void ReaderPageViewModel::RaiseEditState()
{
    Q_EMIT EditStateChanged();
    RaiseCanExecute(Enabling::CanUndo);
    RaiseCanExecute(Enabling::CanRedo);
    m_forms->RaiseFormState();
}

// Output targets.

bool ReaderPageViewModel::IsTakenByOpenTab(const QString &path) const
{
    // Every window's reader hangs under the main one: look at all of them.
    const QObject *root = this;
    // Climbs for as long as the parent is a reader too, and ends at the outermost one, which may
    // be this reader itself.
    while (qobject_cast<const ReaderPageViewModel *>(root->parent()) != nullptr) {
        root = root->parent();
    }
    QList<const ReaderPageViewModel *> readers = root->findChildren<const ReaderPageViewModel *>();
    // findChildren searches all levels below root but leaves out root itself. The cast holds
    // because root is either this reader or a parent that passed the check above.
    readers.prepend(static_cast<const ReaderPageViewModel *>(root));
    for (const ReaderPageViewModel *reader : readers) {
        for (const PdfTabViewModel *tab : reader->Tabs()) {
            // Every version counts, including those ahead of the current position: writing over
            // one would change what a later undo or redo shows. Path and WorkingPath are added
            // because a tab's path is set separately from its history.
            QStringList taken = tab->History().Versions();
            taken << tab->Path() << tab->WorkingPath();
            const bool same = std::any_of(taken.cbegin(), taken.cend(),
                [&path](const QString &file) { return quorin::core::filesystem::PathGuard::IsSameFile(file, path); });
            if (same) {
                return true;
            }
        }
    }
    return false;
}

// The user has already been warned when this answers false, so a caller only has to stop.
bool ReaderPageViewModel::AcceptOutput(const QString &path) const
{
    if (!IsTakenByOpenTab(path)) {
        return true;
    }
    const Localizer &texts = Localizer::Current();
    ReportWarning(texts.Get(QStringLiteral("pdf.org.sameFile.title")), texts.Get(QStringLiteral("pdf.org.sameFile")));
    return false;
}

// The pipeline.

QCoro::Task<bool> ReaderPageViewModel::ApplyAsync(
    PdfTabViewModel *tab, reader::PlannedChange change, DocumentList extra)
{
    // A planned change carries no edits within pages, only the new page order, the page to show
    // and the pages to select.
    return ChangeAsync(tab, std::move(change.Plan), {}, std::move(extra), change.GoToPage, std::move(change.Select));
}

// Writes the plan to a new working copy, reopens that copy, checks it, puts it on the history and
// swaps in a tab showing it. True means the new tab was shown. The extra documents belong to this
// call, which closes them after success, refusal and failure alike.
QCoro::Task<bool> ReaderPageViewModel::ChangeAsync(PdfTabViewModel *tab, std::vector<PdfPagePlan> plan,
    std::vector<quorin::pdfengine::PdfPageEdit> edits, DocumentList extra, std::optional<int> goToPage,
    std::optional<std::vector<int>> select, bool keepScroll)
{
    // Even a refused change has to close the extra documents. The null test comes first, and
    // IsBusy keeps a second change from starting during the waits below.
    if (tab == nullptr || IsBusy() || !IsOpen(tab)) {
        co_await CloseAll(std::move(extra));
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    // The copy goes straight into the work folder because EditJournal::RecordOf accepts copies
    // from there only.
    const QString workingCopy = Context().WorkFolder().NewFilePath(QStringLiteral(".pdf"));
    // The text comes before the busy state, since SetIsBusy passes the current text on to
    // TryBeginChange.
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.reader.working")));
    SetIsBusy(true);
    // History and password are taken before the first wait: the tab can be closed during it, and
    // the shared pointer keeps the history usable for the cleanup.
    const std::shared_ptr<EditHistory> history = tab->SharedHistory();
    const std::optional<QString> password = tab->Document().Password();
    bool pushed = false;
    bool changed = false;
    std::exception_ptr failure;
    try {
        // The tab's own document is the first source and the extra ones follow in the order given.
        DocumentList sources {tab->SharedDocument()};
        sources.insert(sources.end(), extra.cbegin(), extra.cend());
        // Counted now because the plan is moved into the writer below.
        const int planned = static_cast<int>(plan.size());
        // A reader closed meanwhile ends the change here: the copy is dropped below.
        co_await WhileAlive(this,
            quorin::core::filesystem::AtomicFileWriter::WriteAsync(workingCopy,
                [client = m_shared->Client(), sources, plan = std::move(plan), edits = std::move(edits)](
                    QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    (void)co_await client->ComposeAsync(sources, plan, edits, &output, stop);
                },
                false, {}));
        // An encrypted document's password opens its working copies as well (where it is not needed).
        std::shared_ptr<IRemotePdfDocument> opened = co_await m_shared->Client()->OpenAsync(workingCopy, password);
        // The plan has one entry for each page of the result: deleting 2 of 10 pages leaves a plan
        // of 8, so a copy that reopens with any other count is refused before it reaches the
        // history.
        if (opened->PageCount() != planned) {
            co_await opened->DisposeAsync();
            throw reader::EditFailures::VerifyFailed();
        }
        if (!self || !guarded || !IsOpen(guarded)) {
            // The tab went while the copy was made: nothing to show it in.
            co_await opened->DisposeAsync();
            // This exit skips the common ending below, so it removes the copy, closes the extra
            // documents and ends the busy state itself.
            EditHistory::Delete(workingCopy);
            co_await CloseAll(std::move(extra));
            if (self) {
                SetIsBusy(false);
            }
            co_return false;
        }
        // Pushed before the swap, because the new tab shares this history and must find its own
        // file as the current entry. The push also deletes the redo branch.
        history->Push(workingCopy);
        pushed = true;
        // The change is a version of the file the user works on (none for the application's own files).
        m_versions->QueueSnapshot(guarded->Path(), workingCopy, versions::PdfHistoryReason::Change);
        // Without a page to go to, the view stays where it was, or moves to the last page if the
        // document became shorter: page 12 of a copy with 8 pages becomes 8.
        const int page = goToPage.value_or(std::min(guarded->CurrentPage(), planned));
        changed = co_await ReplaceAsync(guarded, std::move(opened), page, nullptr, keepScroll);
        // False means the tab was closed before it could be swapped, so the entry just pushed goes
        // again with its file.
        if (!changed) {
            history->DiscardLast();
        } else if (self && select) {
            // Set after the swap, because these indexes count pages of the new document.
            SetSelectedPages(*select);
            Q_EMIT SelectionRestoreRequested(SelectedPagesList());
        }
    } catch (...) {
        // Stored for later because C++ does not allow co_await inside a handler, and the cleanup
        // has to wait for documents to close.
        failure = std::current_exception();
    }
    if (failure) {
        // A copy that was never shown is not kept; one on the history goes with its entry.
        if (pushed) {
            history->DiscardLast();
        } else {
            EditHistory::Delete(workingCopy);
        }
    }
    co_await CloseAll(std::move(extra));
    if (!self) {
        co_return false;
    }
    // Busy ends before the report: MessageOrRethrow throws on failures that are not for the user,
    // and the reader would otherwise stay busy.
    SetIsBusy(false);
    if (failure) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.edit.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
        RaiseEditState();
    }
    co_return changed;
}

// A history passed in is used as it is, journal included; without one a new history starts at the
// document's path. The tab returned has no parent yet, so the caller must give it an owner.
PdfTabViewModel *ReaderPageViewModel::CreateTab(
    std::shared_ptr<IRemotePdfDocument> document, std::optional<QString> path, std::shared_ptr<EditHistory> history)
{
    // The tab keeps the error callback, which may run after the reader is gone; it then does
    // nothing.
    QPointer self(this);
    if (!history) {
        // Every change of the new history is recorded in this run's work folder, for a later run to give
        // back should this one crash.
        history = std::make_shared<EditHistory>(document->Path(), document->Info().IsEncrypted);
        history->SetJournal(std::make_unique<reader::EditJournal>(Context().WorkFolder().Path(), m_shared->Logger()));
    }
    return new PdfTabViewModel(
        std::move(document),
        [self](const QString &title, const QString &detail) {
            if (self) {
                self->ReportError(title, detail);
            }
        },
        std::move(path), std::move(history));
}

QCoro::Task<> ReaderPageViewModel::SwapTabAsync(PdfTabViewModel *old, PdfTabViewModel *tab)
{
    // The new tab takes the old one's index and pushes it one further: with the old tab at 2, the
    // new one goes in at 2 and the old one is removed at 3. Selecting between the two steps moves
    // the selection directly from one to the other.
    const int index = Documents()->IndexOf(old);
    HandOnRedactionRests(*old, *tab);
    tab->setParent(this);
    Documents()->Insert(index, tab);
    SetSelectedDocument(tab);
    Documents()->RemoveAt(index + 1);
    // Saved once the list has its final content, so that the session does not name both tabs.
    SaveSession();
    // The new document is shown: a failure to close the old one in the worker must not undo the change.
    // The logger is held here because the page may be gone when the close ends.
    const std::shared_ptr<quorin::core::ILogger> logger = m_shared->Logger();
    try {
        co_await DisposeReplacedAsync(old);
    } catch (const std::exception &error) {
        logger->Warning(error, u"Could not close the replaced document");
    }
}

QCoro::Task<bool> ReaderPageViewModel::ReplaceAsync(PdfTabViewModel *old, std::shared_ptr<IRemotePdfDocument> document,
    int page, std::shared_ptr<EditHistory> history, bool keepScroll)
{
    // The document belongs to this call: it is closed here when the old tab is no longer open, and
    // otherwise passes to the new tab.
    if (!IsOpen(old)) {
        co_await document->DisposeAsync();
        co_return false;
    }
    PdfTabViewModel *tab = CreateTab(std::move(document), old->Path(), history ? history : old->SharedHistory());
    // View and scroll position are copied before the swap, which deletes the old tab.
    tab->CopyViewFrom(*old, page);
    if (keepScroll) {
        tab->KeepScroll(old->ScrollOffset());
    }
    QPointer self(this);
    co_await SwapTabAsync(old, tab);
    if (self) {
        RaiseEditState();
    }
    co_return true;
}

// Undoes or redoes one step by opening the file at the new history position and swapping in a tab
// for it. No file is written, and the list of versions stays the same.
QCoro::Task<> ReaderPageViewModel::StepAsync(bool undo)
{
    PdfTabViewModel *tab = SelectedDocument();
    // The history is asked first because its Undo and Redo throw when there is no step to take.
    if (tab == nullptr || IsBusy() || !(undo ? tab->History().CanUndo() : tab->History().CanRedo())) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const std::shared_ptr<EditHistory> history = tab->SharedHistory();
    // The position moves before the file is open, since only the history knows the path. Busy is
    // set right after, before anything waits.
    const QString path = undo ? history->Undo() : history->Redo();
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.reader.working")));
    SetIsBusy(true);
    std::exception_ptr failure;
    bool shown = false;
    try {
        // The opened file of a protected document needs its password again; working copies ignore it.
        std::shared_ptr<IRemotePdfDocument> opened
            = co_await m_shared->Client()->OpenAsync(path, tab->Document().Password());
        // Both may have gone while the file was opening; the document then has no tab to own it
        // and is closed here.
        if (self && guarded) {
            const int page = std::min(opened->PageCount(), guarded->CurrentPage());
            shown = co_await ReplaceAsync(guarded, std::move(opened), page, nullptr, false);
        } else {
            co_await opened->DisposeAsync();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers a failed open as well as a tab closed meanwhile. An undo from 3 to 2 that could not
    // be shown is redone to 3, and the opposite step is always possible directly after a step.
    if (!shown) {
        // The tab still shows the entry it showed before: the history goes back there.
        (void)(undo ? history->Redo() : history->Undo());
    }
    if (!self) {
        co_return;
    }
    // As in ChangeAsync, the busy state ends and the commands are refreshed before a failure that
    // is not for the user can be thrown on.
    SetIsBusy(false);
    RaiseEditState();
    if (failure) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.edit.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
    }
}

// The commands.

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::UndoEditCommand() const
{
    // The name is a plain string that the compiler cannot check, so renaming a command means
    // changing it here too. The same holds for the getters that follow.
    return AsyncCommand(*this, "undoEditCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RedoEditCommand() const
{
    return AsyncCommand(*this, "redoEditCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::SaveAsCommand() const
{
    return AsyncCommand(*this, "saveAsCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::SaveTabAsCommand() const
{
    return AsyncCommand(*this, "saveTabAsCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RotatePagesRightCommand() const
{
    return AsyncCommand(*this, "rotatePagesRightCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RotatePagesLeftCommand() const
{
    return AsyncCommand(*this, "rotatePagesLeftCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::DeletePagesCommand() const
{
    return AsyncCommand(*this, "deletePagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::DuplicatePagesCommand() const
{
    return AsyncCommand(*this, "duplicatePagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::MovePagesUpCommand() const
{
    return AsyncCommand(*this, "movePagesUpCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::MovePagesDownCommand() const
{
    return AsyncCommand(*this, "movePagesDownCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ReversePagesCommand() const
{
    return AsyncCommand(*this, "reversePagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::InsertBlankPageCommand() const
{
    return AsyncCommand(*this, "insertBlankPageCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::InsertFromFileCommand() const
{
    return AsyncCommand(*this, "insertFromFileCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CombineFilesCommand() const
{
    return AsyncCommand(*this, "combineFilesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::InsertImagesCommand() const
{
    return AsyncCommand(*this, "insertImagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ReplacePagesCommand() const
{
    return AsyncCommand(*this, "replacePagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::InterleaveCommand() const
{
    return AsyncCommand(*this, "interleaveCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ExtractPagesCommand() const
{
    return AsyncCommand(*this, "extractPagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::SplitCommand() const
{
    return AsyncCommand(*this, "splitCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::SelectAllPagesCommand() const
{
    // Selecting all pages finishes at once and returns no task, so this command is a plain
    // RelayCommand and cannot be fetched through AsyncCommand.
    return CommandAs<quorin::ui::RelayCommand>("selectAllPagesCommand");
}

} // namespace lumivelle
