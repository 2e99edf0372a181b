#pragma once

#include "app/Tabs/TabsServices.h"
#include "engine/creation/PdfCreateRequest.h"
#include "platform/storage/RecentItemsStore.h"
#include "ui/commands/FeatureController.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}
namespace lumivelle::reader {
class CrashRecovery;
class DocumentContext;
class EditHistory;
class PdfTabViewModel;
class TextDraft;
struct UnsavedDocument;
class WorkspaceStateStore;
} // namespace lumivelle::reader

namespace lumivelle::tabs {

// The reader's tabs: opening files as tabs (the picker, drops, recent entries, passwords, Office files and
// new documents), the tab strip's order and pins, closing tabs with the question about unsaved changes, the
// tab menu, moving a tab to a window of its own, handing a document to the organizer, and the workspace
// session of the main reader (stored on every change of the strip, restored at the start together with the
// unsaved changes of runs that crashed). The tabs themselves are the reader page's children. UI thread only.
class TabsController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT

public:
    static constexpr int RecentRetain = 20;
    // Password prompts per open; the next refusal is reported like any other failure.
    static constexpr int MaxPasswordPrompts = 3;
    // How long closing waits for a running document change to finish.
    static constexpr std::chrono::seconds ChangeWaitLimit {10};

    // The main reader (not isSecondary) restores the session once the event loop runs.
    TabsController(reader::DocumentContext &document, TabsServices services, bool isSecondary, QObject *parent);
    ~TabsController() override;

    // Opening.

    // Shows the open picker and opens the chosen files.
    [[nodiscard]] QCoro::Task<> OpenAsync();
    // Opens each path in turn (Word, Excel and PowerPoint files become new PDF tabs); a failure of one is
    // reported and the next is still tried. Shows the reader when at least one opened, and says so.
    [[nodiscard]] QCoro::Task<bool> OpenFilesAsync(QStringList paths);
    // The tab that shows the file: an open tab of the same file is selected; otherwise the file opens in
    // a new selected tab, going to page when one above 1 is given. An interactive open asks up to three
    // times for a password and reports a failure; a non-interactive one skips a protected file silently.
    // Null when the file did not open or the user cancelled.
    [[nodiscard]] QCoro::Task<reader::PdfTabViewModel *> OpenPathAsync(
        QString path, std::optional<int> page, bool interactive);
    // Opens a document in the worker, asking (when interactive) for its password; null when a prompt was
    // cancelled. The worker's failures propagate.
    [[nodiscard]] QCoro::Task<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> OpenWithPasswordsAsync(
        QString path, bool interactive);
    // Opens the files as extra sources of a change, asking for passwords; none when one was cancelled or
    // failed (reported), every document opened so far then closed again.
    [[nodiscard]] QCoro::Task<
        std::optional<std::vector<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>>>>
    OpenSourcesAsync(QStringList files);
    // Converts a Word, Excel or PowerPoint file in the worker into a new PDF, opened as a new tab that
    // has no file of the user's yet. Null when the conversion failed (reported).
    [[nodiscard]] QCoro::Task<reader::PdfTabViewModel *> OpenOfficeAsync(QString path);
    // Writes a new PDF made in the worker into a folder of its own under the temporary-files root and
    // opens it as a new tab that counts as modified until saved. Null when it failed (reported).
    [[nodiscard]] QCoro::Task<reader::PdfTabViewModel *> CreateDocumentAsync(
        quorin::pdfengine::creation::PdfCreateRequest request, QString name);
    // Opens a recent entry: a RecentItem, an object with a "path" property, or a path; nothing for none.
    [[nodiscard]] QCoro::Task<> OpenRecentAsync(QVariant item);
    // Keeps the dropped PDF, Word, Excel and PowerPoint files, in order, and opens them.
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths);
    // The sentence shown under "Could not open …".
    [[nodiscard]] static QString Describe(const std::exception &error);
    // The recent entries of kind "file", read from the store on every call: favourites first, then by
    // last use, newest first.
    [[nodiscard]] std::vector<quorin::storage::RecentItem> RecentFiles() const;
    // Puts path first in the recent files.
    void RecordOpened(const QString &path);

    // The tab strip: every change goes through these, which announce it and save the session.

    void AddTab(reader::PdfTabViewModel *tab);
    void MoveTab(int from, int to);
    // Takes the tab out of the strip; the tab at its place (or the last) becomes selected when the
    // removed tab was selected or nothing is. The tab is not destroyed.
    void DetachTab(reader::PdfTabViewModel *tab);

    // Closing and the tab menu.

    // Closes a tab; nothing for null. The next tab at its place becomes selected.
    [[nodiscard]] QCoro::Task<> CloseAsync(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CloseCurrentAsync();
    // Closes the tabs one after another, stopping at the first that stays open.
    [[nodiscard]] QCoro::Task<> CloseManyAsync(QList<reader::PdfTabViewModel *> tabs);
    // Closes the unpinned tabs: all, all but tab, or those right of tab.
    [[nodiscard]] QCoro::Task<> CloseAllAsync();
    [[nodiscard]] QCoro::Task<> CloseOthersAsync(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CloseToTheRightAsync(reader::PdfTabViewModel *tab);
    // The main window is about to close: a running change is awaited (ChangeWaitLimit at most), the
    // modified tabs are asked about and the session is saved while every tab is still open. True once the
    // reader is gone.
    [[nodiscard]] QCoro::Task<bool> CanCloseAsync();
    // A secondary window is about to close: its tabs close; false when one stays open.
    [[nodiscard]] QCoro::Task<bool> CloseWindowAsync();
    // Pins or unpins an open tab; pinned tabs stay together at the front of the strip.
    void TogglePin(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CopyTabPathAsync(reader::PdfTabViewModel *tab);
    // Shows the tab's file in the file manager; nothing for a document that has no file of the user's.
    [[nodiscard]] QCoro::Task<> RevealTabAsync(reader::PdfTabViewModel *tab);
    void ShowTabProperties(reader::PdfTabViewModel *tab);
    // Whether the tab's file can be shown in its folder: not for a document that lives in the
    // application's own folders (a new or converted one); for the tab menu.
    Q_INVOKABLE bool canRevealTab(QObject *tab) const;
    // Whether the tab (or else the selected one) can move to a window of its own; for the tab menu.
    Q_INVOKABLE bool canOpenInNewWindow(QObject *tab) const;
    // Moves the tab (or else the selected one) into a new secondary reader with a window of its own.
    void OpenInNewWindow(reader::PdfTabViewModel *tab);

    // Hands the selected tab's working copy, unsaved changes included, to the organizer, named as the
    // user knows the document.
    void OrganizeCurrent();

    // The session.

    // Writes the open tabs as the stored session; nothing before the restore finished or in a secondary
    // reader. A store failure goes to the safety net, never to the caller (a tab click, a QML write).
    void SaveSession();
    // Reopens the stored tabs (when the settings ask for it), offers back the unsaved changes of runs that
    // crashed, then opens the launch's files and, from then on, the files of later launches.
    [[nodiscard]] QCoro::Task<> RestoreSessionAsync();

Q_SIGNALS:
    void RecentFilesChanged();
    // The organizer takes the pages of the working copy at path and shows them under name.
    void OrganizeRequested(const QString &path, const QString &name);

private:
    [[nodiscard]] reader::PdfTabViewModel *AdoptDocument(
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, std::optional<int> page);
    // After a document the user opened: the default-app offer, and a notice when the document is signed.
    void NoticeOpened(const reader::PdfTabViewModel &tab);
    void ReportOpenFailure(const QString &path, const std::exception &error) const;
    void ReportError(const QString &title, const QString &message) const;
    // Whether path lies in the work folder of another run: that run's document, which it may offer back.
    [[nodiscard]] bool IsOtherRunsFile(const QString &path) const;
    [[nodiscard]] QList<reader::PdfTabViewModel *> Tabs() const;

    // The open text editor when it lies on tab and holds more than blanks: typed text is a change of the
    // tab that closing it would lose.
    [[nodiscard]] reader::TextDraft *TypedTextOn(const reader::PdfTabViewModel *tab) const;
    // For a modified tab, or one with text typed into its open editor, asks whether its changes may be
    // dropped; true when the tab may close.
    [[nodiscard]] QCoro::Task<bool> ConfirmCloseAsync(reader::PdfTabViewModel *tab);
    // Adds the text typed into the tab's open editor, then saves the tab as a new file; false when either
    // step did not happen.
    [[nodiscard]] QCoro::Task<bool> SaveWithTypedTextAsync(reader::PdfTabViewModel *tab);
    // Closes the tab's document in the worker, destroys the tab and deletes its working copies.
    [[nodiscard]] QCoro::Task<> DisposeTabAsync(reader::PdfTabViewModel *tab);
    // CanCloseAsync while the reader lives: waits for a running change, then asks about each modified tab.
    [[nodiscard]] QCoro::Task<bool> AskBeforeQuittingAsync();
    // CloseWindowAsync while the reader lives.
    [[nodiscard]] QCoro::Task<bool> CloseEveryTabAsync();

    void ListenForLaterLaunches();
    // Giving back the unsaved changes of runs that crashed. For each document, in the order it was last
    // changed, the user chooses to restore it, to discard it or to decide at the next start.
    [[nodiscard]] QCoro::Task<> OfferUnsavedChangesAsync();
    // Shows the document as a modified tab with its history: in the place of an unchanged tab of its file
    // (opened now when it exists, asking for its password), else as a tab of its own. On success the earlier
    // run's files go; on failure the user is told and they stay for the next start.
    [[nodiscard]] QCoro::Task<bool> RestoreUnsavedAsync(
        std::shared_ptr<reader::CrashRecovery> recovery, reader::UnsavedDocument document);
    // Shows the opened working copy with its history, replacing base when it shows the file unchanged.
    [[nodiscard]] QCoro::Task<bool> ShowRestoredAsync(QPointer<reader::PdfTabViewModel> base,
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document,
        std::shared_ptr<reader::EditHistory> history);

    reader::DocumentContext &m_document;
    TabsServices m_services;
    bool m_isSecondary;
    std::unique_ptr<reader::WorkspaceStateStore> m_state;
    bool m_sessionLoaded = false; // gates SaveSession until the restore has finished
};

} // namespace lumivelle::tabs
