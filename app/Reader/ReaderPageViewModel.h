#pragma once

#include "app/Reader/Printing/ReaderPrintServices.h"
#include "app/Reader/ReaderCommandTable.h"
#include "engine/creation/PdfCreateRequest.h"
#include "platform/storage/RecentItemsStore.h"
#include "ui/shell/PageViewModel.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::core {
class ILogger;
}
namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
} // namespace quorin::pdfengine::worker
namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui
namespace quorin::ui::hosting {
class QuorinContext;
}
namespace lumivelle::reader {
class PdfTabViewModel;
class ReaderPrintFlow;
class TabListModel;
class WorkspaceStateStore;
} // namespace lumivelle::reader

namespace lumivelle {

// The reader page: the open documents of one window as tabs, the selected one, the panels, the ribbon
// and every user action of the reader as a command. The main window's reader restores the workspace
// session once the pages exist, then opens the files of the command line and those that later launches
// hand over; a reader of a secondary window holds the tabs moved into it and never touches the session.
// Its members are grouped by feature over several source files (opening, closing, session). UI thread
// only.
class ReaderPageViewModel : public quorin::ui::shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product module")
    Q_PROPERTY(bool isSecondary READ IsSecondary CONSTANT)
    Q_PROPERTY(lumivelle::reader::TabListModel *documents READ Documents CONSTANT)
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *selectedDocument READ SelectedDocument WRITE SetSelectedDocument
            NOTIFY SelectedDocumentChanged)
    Q_PROPERTY(bool hasDocuments READ HasDocuments NOTIFY DocumentsChanged)
    Q_PROPERTY(bool hasNoDocuments READ HasNoDocuments NOTIFY DocumentsChanged)
    Q_PROPERTY(bool hasSelection READ HasSelection NOTIFY SelectedDocumentChanged)
    Q_PROPERTY(bool showThumbnails READ ShowThumbnails WRITE SetShowThumbnails NOTIFY ShowThumbnailsChanged)
    Q_PROPERTY(bool showProperties READ ShowProperties WRITE SetShowProperties NOTIFY ShowPropertiesChanged)
    Q_PROPERTY(int ribbonTab READ RibbonTab WRITE SetRibbonTab NOTIFY RibbonTabChanged)
    Q_PROPERTY(bool ribbonCollapsed READ RibbonCollapsed WRITE SetRibbonCollapsed NOTIFY RibbonCollapsedChanged)
    Q_PROPERTY(QString targetText READ TargetText NOTIFY TargetTextChanged)
    Q_PROPERTY(bool isPrinting READ IsPrinting NOTIFY IsPrintingChanged)
    Q_PROPERTY(QString printStatus READ PrintStatus NOTIFY PrintStatusChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openCommand READ OpenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *openRecentCommand READ OpenRecentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *closeCommand READ CloseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *closeCurrentCommand READ CloseCurrentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *closeAllCommand READ CloseAllCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *closeOthersCommand READ CloseOthersCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *closeToTheRightCommand READ CloseToTheRightCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyTabPathCommand READ CopyTabPathCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *revealTabCommand READ RevealTabCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *togglePinCommand READ TogglePinCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *showTabPropertiesCommand READ ShowTabPropertiesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openInNewWindowCommand READ OpenInNewWindowCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleThumbnailsCommand READ ToggleThumbnailsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *togglePropertiesCommand READ TogglePropertiesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleRibbonCommand READ ToggleRibbonCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *printCommand READ PrintCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *printTabCommand READ PrintTabCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelPrintCommand READ CancelPrintCommand CONSTANT)
    // Navigation, zoom, panels, search, copy and presentation (ReaderNavigation.cpp).
    Q_PROPERTY(bool showOutlinePanel READ ShowOutlinePanel WRITE SetShowOutlinePanel NOTIFY ShowOutlinePanelChanged)
    Q_PROPERTY(
        bool showThumbnailsPanel READ ShowThumbnailsPanel WRITE SetShowThumbnailsPanel NOTIFY ShowOutlinePanelChanged)
    Q_PROPERTY(QString searchText READ SearchText WRITE SetSearchText NOTIFY SearchTextChanged)
    Q_PROPERTY(bool matchCase READ MatchCase WRITE SetMatchCase NOTIFY MatchCaseChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *zoomInCommand READ ZoomInCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *zoomOutCommand READ ZoomOutCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *actualSizeCommand READ ActualSizeCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *fitWidthCommand READ FitWidthCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *fitPageCommand READ FitPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *rotateClockwiseCommand READ RotateClockwiseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *rotateCounterclockwiseCommand READ RotateCounterclockwiseCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *nextPageCommand READ NextPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *previousPageCommand READ PreviousPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *firstPageCommand READ FirstPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *lastPageCommand READ LastPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *goToPageCommand READ GoToPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *showBookmarksCommand READ ShowBookmarksCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openBookmarkCommand READ OpenBookmarkCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *searchCommand READ SearchCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *findNextCommand READ FindNextCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *findPreviousCommand READ FindPreviousCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearSearchCommand READ ClearSearchCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyCommand READ CopyCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *selectPageCommand READ SelectPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *toggleSinglePageCommand READ ToggleSinglePageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *presentCommand READ PresentCommand CONSTANT)
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")
    Q_MOC_INCLUDE("app/Reader/TabListModel.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr const char *PageId = "reader";
    static constexpr int RecentRetain = 20;
    // The ribbon's tabs: Home, Comment, Fill & Sign, Tools, Pages, Edit, View.
    static constexpr int RibbonTabCount = 7;
    // Password prompts per open; the next refusal is reported like any other failure.
    static constexpr int MaxPasswordPrompts = 3;

    // The worker client is shared with the organizer and compare pages: their documents live in one worker.
    // Printing goes through the application's print system and dialog.
    ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, bool isSecondary,
        QObject *parent = nullptr);
    // The same, printing through printing; the readers of secondary windows print through it too.
    ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
        std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, reader::ReaderPrintServices printing,
        bool isSecondary, QObject *parent = nullptr);
    ~ReaderPageViewModel() override;

    [[nodiscard]] quorin::ui::hosting::QuorinContext &Context() const { return m_context; }
    [[nodiscard]] bool IsSecondary() const { return m_isSecondary; }

    // The open tabs in tab-strip order; the reader owns them.
    [[nodiscard]] reader::TabListModel *Documents() const { return m_documents; }
    [[nodiscard]] QList<reader::PdfTabViewModel *> Tabs() const;
    [[nodiscard]] reader::PdfTabViewModel *SelectedDocument() const;
    // Selecting a tab that is not open is ignored. A change saves the session.
    void SetSelectedDocument(reader::PdfTabViewModel *tab);
    [[nodiscard]] bool HasDocuments() const;
    [[nodiscard]] bool HasNoDocuments() const { return !HasDocuments(); }
    [[nodiscard]] bool HasSelection() const { return !m_selected.isNull(); }

    [[nodiscard]] bool ShowThumbnails() const { return m_showThumbnails; }
    void SetShowThumbnails(bool value);
    [[nodiscard]] bool ShowProperties() const { return m_showProperties; }
    void SetShowProperties(bool value);

    // The selected ribbon tab, 0 to 6. Selecting one expands a collapsed ribbon; both are saved.
    [[nodiscard]] int RibbonTab() const { return m_ribbonTab; }
    void SetRibbonTab(int value);
    [[nodiscard]] bool RibbonCollapsed() const { return m_ribbonCollapsed; }
    void SetRibbonCollapsed(bool value);

    // What the page operations apply to: "Page 3", "4 pages selected", or empty without a selected tab.
    [[nodiscard]] QString TargetText() const;
    // The recent entries of kind "file", read from the store on every call: favourites first, then by
    // last use, newest first.
    [[nodiscard]] std::vector<quorin::storage::RecentItem> RecentFiles() const;

    // The command of a property name ("openCommand"), or null while its operation is not built.
    [[nodiscard]] QObject *Command(const char *name) const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *OpenRecentCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CloseCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CloseCurrentCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CloseAllCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CloseOthersCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CloseToTheRightCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CopyTabPathCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *RevealTabCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *TogglePinCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ShowTabPropertiesCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *OpenInNewWindowCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ToggleThumbnailsCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *TogglePropertiesCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ToggleRibbonCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *PrintCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *PrintTabCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *CancelPrintCommand() const;

    // Printing (ReaderPrinting.cpp).

    // A print job runs; the print command waits until it has ended.
    [[nodiscard]] bool IsPrinting() const;
    [[nodiscard]] bool CanPrint() const { return !IsPrinting(); }
    // The running job's progress ("Printing page 3 of 12…"), empty when idle.
    [[nodiscard]] QString PrintStatus() const;
    // Prints the selected tab: nothing without one; the document's permission, the print dialog and the job.
    [[nodiscard]] QCoro::Task<> PrintAsync();
    // Selects an open tab, then prints it; nothing for null.
    [[nodiscard]] QCoro::Task<> PrintTabAsync(reader::PdfTabViewModel *tab);
    // Stops the running job before its next page; nothing when none runs.
    void CancelPrint();

    // Opening (ReaderOpening.cpp).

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
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;
    // The sentence shown under "Could not open …".
    [[nodiscard]] static QString Describe(const std::exception &error);

    // Closing and the tab menu (ReaderClosing.cpp).

    // Closes a tab; nothing for null. The next tab at its place becomes selected.
    [[nodiscard]] QCoro::Task<> CloseAsync(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CloseCurrentAsync();
    // Closes the tabs one after another, stopping at the first that stays open.
    [[nodiscard]] QCoro::Task<> CloseManyAsync(QList<reader::PdfTabViewModel *> tabs);
    // Closes the unpinned tabs: all, all but tab, or those right of tab.
    [[nodiscard]] QCoro::Task<> CloseAllAsync();
    [[nodiscard]] QCoro::Task<> CloseOthersAsync(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CloseToTheRightAsync(reader::PdfTabViewModel *tab);
    // The main window is about to close: the session is saved while every tab is still open.
    [[nodiscard]] QCoro::Task<bool> CanCloseAsync() override;
    // A secondary window is about to close: its tabs close; false when one stays open.
    [[nodiscard]] QCoro::Task<bool> CloseWindowAsync();
    // Pins or unpins an open tab; pinned tabs stay together at the front of the strip.
    void TogglePin(reader::PdfTabViewModel *tab);
    [[nodiscard]] QCoro::Task<> CopyTabPathAsync(reader::PdfTabViewModel *tab);
    // Shows the tab's file in the file manager; nothing for a document that has no file of the user's.
    [[nodiscard]] QCoro::Task<> RevealTabAsync(reader::PdfTabViewModel *tab);
    void ShowTabProperties(reader::PdfTabViewModel *tab);
    // Whether the tab (or else the selected one) can move to a window of its own; for the tab menu.
    Q_INVOKABLE bool canOpenInNewWindow(QObject *tab) const;
    // Moves the tab (or else the selected one) into a new secondary reader and announces it with
    // NewWindowRequested.
    void OpenInNewWindow(reader::PdfTabViewModel *tab);
    // Takes the tab out of this reader into a new secondary reader, which becomes a child of this one
    // (the window that shows it may delete it once closed); null when the tab is not open here.
    [[nodiscard]] ReaderPageViewModel *MoveToNewReader(reader::PdfTabViewModel *tab);

    // Navigation, zoom, panels, search, copy and presentation (ReaderNavigation.cpp). The operations act
    // on the selected tab and do nothing without one; the panel switches and the search focus need none.

    // The side panel shows the bookmarks (else the page thumbnails); showing them shows the side panel
    // and loads the selected tab's outline.
    [[nodiscard]] bool ShowOutlinePanel() const { return m_showOutlinePanel; }
    void SetShowOutlinePanel(bool value);
    [[nodiscard]] bool ShowThumbnailsPanel() const { return !m_showOutlinePanel; }
    // True switches the side panel to the thumbnails; false changes nothing.
    void SetShowThumbnailsPanel(bool value);
    // The search box's text; the query searched is this text trimmed.
    [[nodiscard]] const QString &SearchText() const { return m_searchText; }
    void SetSearchText(const QString &value);
    [[nodiscard]] bool MatchCase() const { return m_matchCase; }
    // A change repeats the selected tab's search with the new rule.
    void SetMatchCase(bool value);

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitWidth();
    void FitPage();
    void Rotate(int turns);
    // Goes to a page (1-based) of the selected tab, clamped to the document.
    void GoToPage(int number);
    void NextPage();
    void PreviousPage();
    void FirstPage();
    void LastPage();
    // Asks for a page number and goes there; a cancelled prompt or text that is not a number goes nowhere.
    [[nodiscard]] QCoro::Task<> GoToPageAsync();
    // The page-number box: a whole number goes to that page, other text is ignored.
    Q_INVOKABLE void goToPageText(const QString &text);
    void ShowBookmarks();
    // Goes to a bookmark's page; a bookmark without one does nothing.
    void OpenBookmark(const QVariant &node);
    // Asks the view to focus the search box.
    Q_SLOT void FocusSearch();
    // The search box's Enter: the next hit of an unchanged query that found some, else a new search.
    [[nodiscard]] QCoro::Task<> SearchAsync();
    // F3: the next hit of the same (trimmed) query, even one that found nothing; else a new search.
    [[nodiscard]] QCoro::Task<> FindNextAsync();
    void FindPrevious();
    // Empties the search box, then the selected tab's query, hits and highlights.
    void ClearSearch();
    // Copies the selected text when the document allows it; otherwise warns and copies nothing.
    [[nodiscard]] QCoro::Task<> CopyAsync();
    [[nodiscard]] QCoro::Task<> SelectPageAsync();
    void ToggleSinglePage();
    // Asks the view to present the selected tab.
    void Present();

    [[nodiscard]] quorin::ui::RelayCommand *ZoomInCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ZoomOutCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ActualSizeCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *FitWidthCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *FitPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *RotateClockwiseCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *RotateCounterclockwiseCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *NextPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *PreviousPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *FirstPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *LastPageCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *GoToPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ShowBookmarksCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *OpenBookmarkCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *SearchCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FindNextCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *FindPreviousCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ClearSearchCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CopyCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *SelectPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ToggleSinglePageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *PresentCommand() const;

    // Session and ribbon (ReaderSession.cpp).

    // Writes the open tabs as the stored session; nothing before the restore finished or in a secondary
    // reader. A store failure goes to the safety net, never to the caller (a tab click, a QML write).
    void SaveSession();
    // Reopens the stored tabs (when the settings ask for it), then opens the launch's files and, from
    // then on, the files of later launches.
    [[nodiscard]] QCoro::Task<> RestoreSessionAsync();

Q_SIGNALS:
    void DocumentsChanged();
    void SelectedDocumentChanged();
    void ShowThumbnailsChanged();
    void ShowPropertiesChanged();
    void RibbonTabChanged();
    void RibbonCollapsedChanged();
    void TargetTextChanged();
    void RecentFilesChanged();
    void IsPrintingChanged();
    void PrintStatusChanged();
    // A tab moved into the new secondary reader; the view opens a window for it.
    void NewWindowRequested(lumivelle::ReaderPageViewModel *reader);
    void ShowOutlinePanelChanged();
    void SearchTextChanged();
    void MatchCaseChanged();
    // The view focuses its search box.
    void searchFocusRequested();
    // The view shows the tab as a full-screen presentation on the screen of its window.
    void presentationRequested(lumivelle::reader::PdfTabViewModel *tab);

protected:
    void OnLanguageChanged() override;

private:
    void CreateCommands();
    void RaiseCanExecute(reader::Enabling rule) const;
    [[nodiscard]] bool IsEnabled(reader::Enabling rule) const;

    // The tab strip: every change goes through these, which announce it and save the session.
    void AddTab(reader::PdfTabViewModel *tab);
    void MoveTab(int from, int to);
    // Takes the tab out of the strip; the tab at its place (or the last) becomes selected when the
    // removed tab was selected or nothing is. The tab is not destroyed.
    void DetachTab(reader::PdfTabViewModel *tab);
    [[nodiscard]] bool IsOpen(const reader::PdfTabViewModel *tab) const;
    [[nodiscard]] bool IsBusy() const { return false; }

    [[nodiscard]] QCoro::Task<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> OpenWithPasswordsAsync(
        QString path, bool interactive);
    [[nodiscard]] reader::PdfTabViewModel *AdoptDocument(
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, std::optional<int> page);
    void RecordOpened(const QString &path);
    void ReportOpenFailure(const QString &path, const std::exception &error) const;
    void ReportError(const QString &title, const QString &message) const;
    void ShowThisPage() const;
    [[nodiscard]] bool IsAppFile(const QString &path) const;
    // For a modified tab, asks whether its changes may be dropped; true when the tab may close.
    [[nodiscard]] QCoro::Task<bool> ConfirmCloseAsync(reader::PdfTabViewModel *tab);
    // Closes the tab's document in the worker, destroys the tab and deletes its working copies.
    [[nodiscard]] QCoro::Task<> DisposeTabAsync(reader::PdfTabViewModel *tab);

    void LoadRibbon();
    void SaveRibbon();
    // The newly selected tab takes over the search box and, while the bookmarks show, loads its outline.
    void OnSelectedForNavigation();
    void ListenForLaterLaunches();
    void WirePrinting();

    quorin::ui::hosting::QuorinContext &m_context;
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_client;
    bool m_isSecondary;
    std::shared_ptr<quorin::core::ILogger> m_logger;
    std::unique_ptr<reader::WorkspaceStateStore> m_state;
    reader::TabListModel *m_documents;
    QPointer<reader::PdfTabViewModel> m_selected;
    bool m_showThumbnails = true;
    bool m_showProperties = false;
    int m_ribbonTab = 0;
    bool m_ribbonCollapsed = false;
    bool m_showOutlinePanel = false;
    QString m_searchText;
    bool m_matchCase = false;
    bool m_sessionLoaded = false; // gates SaveSession until the restore has finished
    bool m_ribbonLoaded = false; // gates SaveRibbon until the stored state was read
    QHash<QByteArray, QObject *> m_commands; // children of this page, by property name
    reader::ReaderPrintServices m_printServices; // handed on to the readers of secondary windows
    reader::ReaderPrintFlow *m_printing; // child of this page
};

} // namespace lumivelle
