#pragma once

#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/ReaderCommandTable.h"
#include "engine/PdfPagePlan.h"
#include "engine/content/PdfContentObject.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/creation/PdfImageExportRequest.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/export/PdfExport.h"
#include "engine/forms/PdfFormField.h"
#include "engine/links/PdfLinkInfo.h"
#include "engine/signing/PdfLongTermValidation.h"
#include "engine/signing/PdfSignRequest.h"
#include "engine/signing/X509Certificate.h"
#include "platform/storage/RecentItemsStore.h"
#include "ui/services/FileFilter.h"
#include "ui/shell/NotificationSeverity.h"
#include "ui/shell/PageViewModel.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::core {
class ILogger;
}
namespace quorin::pdfengine {
struct PdfStructureCheck;
}
namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
} // namespace quorin::pdfengine::worker
namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
class ValueListModelBase;
} // namespace quorin::ui
namespace quorin::ui::hosting {
class QuorinContext;
}
namespace quorin::ui::commands {
class FeatureController;
}
namespace lumivelle::editing {
class EditingController;
}
namespace lumivelle::versions {
class VersionsController;
}
namespace lumivelle::navigation {
class NavigationController;
}
namespace lumivelle::forms {
class FieldPropertiesViewModel;
}
namespace lumivelle::signing {
struct HandSignature;
}
namespace lumivelle::printing {
class PrintingController;
}
namespace lumivelle {
class OcrController;
}
namespace lumivelle::redaction {
class RedactionController;
}
namespace lumivelle::reader {
class CommentItem;
class CrashRecovery;
class EditHistory;
class FieldDraft;
class MarkStyle;
struct MarkFrame;
class PdfPageViewModel;
class PdfTabViewModel;
class TextDraft;
class TextStyle;
struct ReaderPrintServices;
class SignatureDesk;
class TabListModel;
struct UnsavedDocument;
class WorkspaceStateStore;
} // namespace lumivelle::reader

namespace lumivelle {

// The reader page: the open documents of one window as tabs, the selected one, the panels, the ribbon
// and every user action of the reader as a command. The main window's reader restores the workspace
// session once the pages exist, then opens the files of the command line and those that later launches
// hand over; a reader of a secondary window holds the tabs moved into it and never touches the session.
// The features that are their own controllers (printing, versions, navigation, editing, text recognition)
// are properties of the page ("reader.printing.printCommand") and share its DocumentContext; the editing
// feature is the edit pipeline they change documents through. Its other members are grouped by feature
// over several source files (opening, closing, session). UI thread only.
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
    Q_PROPERTY(bool awaitsFirstDocument READ AwaitsFirstDocument NOTIFY AwaitsFirstDocumentChanged)
    Q_PROPERTY(bool hasSelection READ HasSelection NOTIFY SelectedDocumentChanged)
    Q_PROPERTY(bool showThumbnails READ ShowThumbnails WRITE SetShowThumbnails NOTIFY ShowThumbnailsChanged)
    Q_PROPERTY(bool showProperties READ ShowProperties WRITE SetShowProperties NOTIFY ShowPropertiesChanged)
    Q_PROPERTY(int ribbonTab READ RibbonTab WRITE SetRibbonTab NOTIFY RibbonTabChanged)
    Q_PROPERTY(bool ribbonCollapsed READ RibbonCollapsed WRITE SetRibbonCollapsed NOTIFY RibbonCollapsedChanged)
    Q_PROPERTY(QString targetText READ TargetText NOTIFY TargetTextChanged)
    Q_PROPERTY(lumivelle::printing::PrintingController *printing READ Printing CONSTANT)
    Q_PROPERTY(lumivelle::versions::VersionsController *versions READ Versions CONSTANT)
    Q_PROPERTY(lumivelle::navigation::NavigationController *navigation READ Navigation CONSTANT)
    Q_MOC_INCLUDE("app/Printing/PrintingController.h")
    Q_MOC_INCLUDE("app/Versions/VersionsController.h")
    Q_MOC_INCLUDE("app/Navigation/NavigationController.h")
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
    // The busy rule of the reader's document changes.
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY IsBusyChanged)
    Q_PROPERTY(bool isIdle READ IsIdle NOTIFY IsBusyChanged)
    Q_PROPERTY(QString busyText READ BusyText NOTIFY BusyTextChanged)
    Q_PROPERTY(lumivelle::editing::EditingController *editing READ Editing CONSTANT)
    Q_MOC_INCLUDE("app/Editing/EditingController.h")
    Q_PROPERTY(lumivelle::OcrController *ocr READ Ocr CONSTANT)
    Q_MOC_INCLUDE("app/Ocr/OcrController.h")
    Q_PROPERTY(lumivelle::redaction::RedactionController *redaction READ Redaction CONSTANT)
    Q_MOC_INCLUDE("app/Redaction/RedactionController.h")
    // Panels, search, copy and presentation (ReaderNavigation.cpp).
    Q_PROPERTY(bool showOutlinePanel READ ShowOutlinePanel WRITE SetShowOutlinePanel NOTIFY ShowOutlinePanelChanged)
    Q_PROPERTY(
        bool showThumbnailsPanel READ ShowThumbnailsPanel WRITE SetShowThumbnailsPanel NOTIFY ShowOutlinePanelChanged)
    Q_PROPERTY(QString searchText READ SearchText WRITE SetSearchText NOTIFY SearchTextChanged)
    Q_PROPERTY(bool matchCase READ MatchCase WRITE SetMatchCase NOTIFY MatchCaseChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *showBookmarksCommand READ ShowBookmarksCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *searchCommand READ SearchCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *findNextCommand READ FindNextCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *findPreviousCommand READ FindPreviousCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearSearchCommand READ ClearSearchCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *copyCommand READ CopyCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *selectPageCommand READ SelectPageCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *presentCommand READ PresentCommand CONSTANT)
    // The marks area: the current tool, the selected mark and the mark commands (Marks/).
    Q_PROPERTY(int tool READ ToolValue NOTIFY ToolChanged)
    Q_PROPERTY(lumivelle::reader::MarkStyle *markStyle READ MarkStyle CONSTANT)
    Q_PROPERTY(bool hasSelectedMark READ HasSelectedMark NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool canEditSelectedMark READ CanEditSelectedMark NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool isTextBoxSelected READ IsTextBoxSelected NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool isSizedTextBoxSelected READ IsSizedTextBoxSelected NOTIFY SelectedMarkChanged)
    Q_PROPERTY(bool hasSelectedItem READ HasSelectedItem NOTIFY SelectedMarkChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *useToolCommand READ UseToolCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *highlightCommand READ HighlightCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *underlineCommand READ UnderlineCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *strikeOutCommand READ StrikeOutCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *duplicateMarkCommand READ DuplicateMarkCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *deleteMarkCommand READ DeleteMarkCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *toggleTextBorderCommand READ ToggleTextBorderCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *fitTextBoxCommand READ FitTextBoxCommand CONSTANT)
    Q_MOC_INCLUDE("app/Reader/MarkStyle.h")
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
    // How long closing waits for a running document change to finish.
    static constexpr std::chrono::seconds ChangeWaitLimit {10};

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

    [[nodiscard]] quorin::ui::hosting::QuorinContext &Context() const { return m_shared->Services(); }
    // What the reader's features share: the tabs, the selected one, the busy rule, the worker, notices.
    [[nodiscard]] reader::DocumentContext &Shared() const { return *m_shared; }
    // The features, each a property of the page for the view ("reader.printing.printCommand").
    [[nodiscard]] printing::PrintingController *Printing() const { return m_printing; }
    [[nodiscard]] editing::EditingController *Editing() const { return m_editing; }
    [[nodiscard]] OcrController *Ocr() const { return m_ocr; }
    [[nodiscard]] redaction::RedactionController *Redaction() const { return m_redaction; }
    [[nodiscard]] versions::VersionsController *Versions() const { return m_versions; }
    [[nodiscard]] navigation::NavigationController *Navigation() const { return m_navigation; }
    // Every feature controller of the page, for the palette and the key bindings.
    [[nodiscard]] std::vector<quorin::ui::commands::FeatureController *> Features() const;
    [[nodiscard]] bool IsSecondary() const { return m_isSecondary; }

    // The open tabs in tab-strip order; the reader owns them.
    [[nodiscard]] reader::TabListModel *Documents() const { return m_shared->Tabs(); }
    [[nodiscard]] QList<reader::PdfTabViewModel *> Tabs() const;
    [[nodiscard]] reader::PdfTabViewModel *SelectedDocument() const;
    // The selected tab's title; empty without a selected tab.
    [[nodiscard]] QString DocumentTitle() const override;
    // Selecting a tab that is not open is ignored. A change saves the session.
    void SetSelectedDocument(reader::PdfTabViewModel *tab);
    [[nodiscard]] bool HasDocuments() const;
    [[nodiscard]] bool HasNoDocuments() const { return !HasDocuments(); }
    // True while the start waits for the first page of the files it was given (the main reader only):
    // the page shows no empty state meanwhile, though no document is open yet. False from the first
    // screen on, also when nothing could be opened.
    [[nodiscard]] bool AwaitsFirstDocument() const { return m_awaitsFirstDocument; }
    [[nodiscard]] bool HasSelection() const { return SelectedDocument() != nullptr; }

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

    // The command of a property name ("openCommand") or of a feature's ("printing.printCommand"), or null
    // while its operation is not built.
    [[nodiscard]] QObject *Command(const char *name) const;
    // The same as the command type T that its property has.
    template<typename T>
    [[nodiscard]] T *CommandAs(const char *name) const
    {
        return qobject_cast<T *>(Command(name));
    }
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
    // The main window is about to close: a running change is awaited (ChangeWaitLimit at most), the
    // modified tabs are asked about and the session is saved while every tab is still open.
    [[nodiscard]] QCoro::Task<bool> CanCloseAsync() override;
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
    // Moves the tab (or else the selected one) into a new secondary reader and announces it with
    // NewWindowRequested.
    void OpenInNewWindow(reader::PdfTabViewModel *tab);
    // Takes the tab out of this reader into a new secondary reader, which becomes a child of this one
    // (the window that shows it may delete it once closed); null when the tab is not open here.
    [[nodiscard]] ReaderPageViewModel *MoveToNewReader(reader::PdfTabViewModel *tab);

    // The busy rule: one document change or file write runs at a time (DocumentContext::IsBusy).

    [[nodiscard]] bool IsBusy() const { return m_shared->IsBusy(); }
    [[nodiscard]] bool IsIdle() const { return !IsBusy(); }
    [[nodiscard]] const QString &BusyText() const { return m_shared->BusyText(); }
    // Panels, search, copy and presentation (ReaderNavigation.cpp). The operations act
    // on the selected tab and do nothing without one; the panel switches and the search focus need none.

    // The side panel shows the bookmarks (else the page thumbnails); showing them shows the side panel
    // and loads the selected tab's outline.
    [[nodiscard]] bool ShowOutlinePanel() const { return m_showOutlinePanel; }
    void SetShowOutlinePanel(bool value);
    [[nodiscard]] bool ShowThumbnailsPanel() const { return !m_showOutlinePanel && !m_showCommentsPanel; }
    // True switches the side panel to the thumbnails; false changes nothing.
    void SetShowThumbnailsPanel(bool value);
    // The search box's text; the query searched is this text trimmed.
    [[nodiscard]] const QString &SearchText() const { return m_searchText; }
    void SetSearchText(const QString &value);
    [[nodiscard]] bool MatchCase() const { return m_matchCase; }
    // A change repeats the selected tab's search with the new rule.
    void SetMatchCase(bool value);

    void ShowBookmarks();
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
    // Asks the view to present the selected tab.
    void Present();

    [[nodiscard]] quorin::ui::RelayCommand *ShowBookmarksCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *SearchCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FindNextCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *FindPreviousCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ClearSearchCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CopyCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *SelectPageCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *PresentCommand() const;

    // Session and ribbon (ReaderSession.cpp).

    // Writes the open tabs as the stored session; nothing before the restore finished or in a secondary
    // reader. A store failure goes to the safety net, never to the caller (a tab click, a QML write).
    void SaveSession();
    // Reopens the stored tabs (when the settings ask for it), offers back the unsaved changes of runs that
    // crashed, then opens the launch's files and, from then on, the files of later launches.
    [[nodiscard]] QCoro::Task<> RestoreSessionAsync();

    // The marks area (Marks/ReaderMarks*.cpp): the current tool, the marks of the pages, the selected mark
    // with its frame, and every change of a mark, which leaves the reader as one document change.

    [[nodiscard]] reader::MarkTool Tool() const { return m_tool; }
    [[nodiscard]] int ToolValue() const { return static_cast<int>(m_tool); }
    // Makes tool current; the other features react to the change before it is announced.
    void SetTool(reader::MarkTool tool);
    // A tool button toggles: the current tool again gives the select tool.
    void UseTool(reader::MarkTool tool);
    // Whether the work behind a tool is built, so that its ribbon toggle is offered; for the ribbon.
    Q_INVOKABLE bool offersTool(int tool) const;
    [[nodiscard]] quorin::ui::RelayCommand *UseToolCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *HighlightCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *UnderlineCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *StrikeOutCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *DuplicateMarkCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *DeleteMarkCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ToggleTextBorderCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FitTextBoxCommand() const;

    // The style of new marks and of the selected one; a change restyles the selected mark.
    [[nodiscard]] reader::MarkStyle *MarkStyle() const { return m_markStyle; }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfMark> &SelectedMark() const { return m_selectedMark; }
    [[nodiscard]] bool HasSelectedMark() const { return m_selectedMark.has_value(); }
    // A text box or note of this application: its text can be edited.
    [[nodiscard]] bool CanEditSelectedMark() const;
    [[nodiscard]] bool IsTextBoxSelected() const;
    [[nodiscard]] bool IsSizedTextBoxSelected() const;
    // A mark, form field, content object or link is selected: something the delete command removes.
    [[nodiscard]] bool HasSelectedItem() const;
    [[nodiscard]] bool CanDeleteMark() const { return HasSelectedItem(); }
    // The page that holds the mark selection (and the form-field selection), or null.
    [[nodiscard]] reader::PdfPageViewModel *MarkPage() const;

    // The page's marks, read from the worker once and kept on the page. A page whose marks cannot be
    // read (an engine error, a lost worker, an invalid reply) keeps an empty list.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfMark>> MarksOfAsync(reader::PdfPageViewModel *page);
    // The topmost mark under the point (page DIP), within 5 DIP at any zoom.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfMark>> MarkAtAsync(
        reader::PdfPageViewModel *page, double x, double y);
    // Selects the mark on page and shows its frame (none clears the selection); the mark style takes the
    // mark's style without restyling it.
    void SelectMark(reader::PdfPageViewModel *page, std::optional<quorin::pdfengine::PdfMark> mark);
    // Clears the mark selection and every other item selection with it.
    void ClearMarkSelection();
    // For the canvas's Escape key.
    Q_INVOKABLE void clearMarkSelection() { ClearMarkSelection(); }
    // Puts the selected item's frame where the page now shows it (after a zoom, a turn or a cancelled drag).
    void RefreshMarkFrame();
    // Selects the mark under the point, or clears the selection; true when a mark was found.
    [[nodiscard]] QCoro::Task<bool> SelectMarkAtAsync(reader::PdfPageViewModel *page, double x, double y);

    // Adds a new mark (a new id when it has none; the author is always the user) and selects it.
    [[nodiscard]] QCoro::Task<bool> AddMarkAsync(quorin::pdfengine::PdfMark mark);
    // Every change of marks (and of the items other features save as mark-like edits) goes through here:
    // the edits become one document change, after which the mark with selectId on page pageIndex of the
    // rebuilt tab is selected. False, with the selection cleared, when no tab is selected or the change was
    // refused (busy) or failed (reported by the edit pipeline).
    [[nodiscard]] QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId);
    // Moves the selected item by an offset in DIP.
    [[nodiscard]] QCoro::Task<bool> MoveSelectedMarkAsync(double dx, double dy);
    // Gives the selected item a new frame (page DIP); a text box wraps to the new width.
    [[nodiscard]] QCoro::Task<bool> ResizeSelectedMarkAsync(reader::MarkFrame frame);
    // Turns a finished drag (page DIP, the press point first) with tool into a mark, form field or link.
    [[nodiscard]] QCoro::Task<bool> AddDrawnMarkAsync(
        reader::PdfPageViewModel *page, reader::MarkTool tool, std::vector<QPointF> points);
    // Marks the selected text with the markup tool's kind, or toggles that tool when no text is selected.
    [[nodiscard]] QCoro::Task<> MarkupOrToolAsync(reader::MarkTool tool);
    // One markup mark per page of the selected text; nothing is reselected when several were made.
    [[nodiscard]] QCoro::Task<bool> MarkSelectedTextAsync(reader::MarkTool tool);
    [[nodiscard]] QCoro::Task<bool> DuplicateMarkAsync();
    [[nodiscard]] QCoro::Task<bool> DeleteMarkAsync();
    [[nodiscard]] QCoro::Task<bool> FitTextBoxAsync();
    [[nodiscard]] QCoro::Task<bool> ToggleTextBorderAsync();
    // Items are placed only on an upright view; otherwise the user is told to turn it back and false is
    // returned.
    [[nodiscard]] bool ViewIsUpright() const;
    // Export, creation, inspection and comparison (Export/ReaderExport.cpp, Export/ReaderInspection.cpp).
    // Export and the report act on the selected tab and do nothing without one; their files are new files
    // of the user's, the tab stays as it was. Their dialogs show through the tool-dialog presenter.
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *newDocumentCommand READ NewDocumentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *exportAsCommand READ ExportAsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *inspectCommand READ InspectCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *compareWithCommand READ CompareWithCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *organizeCurrentCommand READ OrganizeCurrentCommand CONSTANT)

public:
    [[nodiscard]] quorin::ui::AsyncRelayCommand *NewDocumentCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ExportAsCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *InspectCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *CompareWithCommand() const;

    // The export dialog (format preselected, Word text when none), the save picker, then the conversion.
    [[nodiscard]] QCoro::Task<> ExportAsAsync(std::optional<quorin::pdfengine::conversion::PdfExportFormat> format);
    // Converts pages (zero-based; empty for all) of what the tab shows into path, with a saved notice
    // naming what was found; none after a reported failure.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::conversion::PdfExportResult>> ExportToAsync(
        reader::PdfTabViewModel *tab, quorin::pdfengine::conversion::PdfExportFormat format, std::vector<int> pages,
        QString path);
    // The create-PDF dialog, then CreateDocumentAsync with its request.
    [[nodiscard]] QCoro::Task<> NewDocumentAsync();
    // The document report of the selected tab, with its extraction, check and repair bound to that tab.
    [[nodiscard]] QCoro::Task<> InspectAsync();
    // Runs an extraction tool ("extract-images", "extract-attachments") into a new folder named by
    // folderKey under parent (asked for when none), never an existing one; the paths written.
    [[nodiscard]] QCoro::Task<QStringList> ExtractAsync(reader::PdfTabViewModel *tab, QString tool, QString folderKey,
        QString doneKey, std::optional<QString> parent);
    // Deletes folder when it exists and is empty; input/output errors are ignored.
    static void TryDeleteEmpty(const QString &folder);
    // The structure check of the tab's working copy; none after a reported failure.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfStructureCheck>> CheckStructureAsync(
        reader::PdfTabViewModel *tab);
    // Hands the selected tab's working copy, unsaved changes included, to the compare page.
    void CompareWith();
    [[nodiscard]] quorin::ui::RelayCommand *OrganizeCurrentCommand() const;
    // Hands the selected tab's working copy, unsaved changes included, to the organizer, named as the
    // user knows the document.
    void OrganizeCurrent();

Q_SIGNALS:
    // The compare page takes path as its original.
    void CompareRequested(const QString &path);
    // The organizer takes the pages of the working copy at path and shows them under name.
    void OrganizeRequested(const QString &path, const QString &name);

private:
    // The tool-dialog presenter when one is set, else the window at view (without one, the tool dialog
    // window of the model's kind).
    [[nodiscard]] QCoro::Task<> PresentToolDialogAsync(QObject *model, const char *view = nullptr);

public:
    // Text boxes, notes and comments (Notes/ReaderNotes*.cpp): the one in-place editor of a new or edited
    // text box or note, the text style, and the comments panel's list of every mark of the selected tab.
    // A commit that cannot be saved keeps the editor open with its text; the user is told why.
    Q_PROPERTY(lumivelle::reader::TextStyle *textStyle READ TextStyle CONSTANT)
    Q_PROPERTY(bool isTextTool READ IsTextTool WRITE SetIsTextTool NOTIFY ToolChanged)
    Q_PROPERTY(lumivelle::reader::TextDraft *textDraft READ TextDraft NOTIFY TextDraftChanged)
    Q_PROPERTY(bool hasTextDraft READ HasTextDraft NOTIFY TextDraftChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *comments READ CommentsModel CONSTANT)
    Q_PROPERTY(bool showCommentsPanel READ ShowCommentsPanel WRITE SetShowCommentsPanel NOTIFY ShowCommentsPanelChanged)
    Q_PROPERTY(bool hasComments READ HasComments NOTIFY CommentsChanged)
    Q_PROPERTY(bool hasNoComments READ HasNoComments NOTIFY CommentsChanged)
    Q_PROPERTY(QString commentCount READ CommentCount NOTIFY CommentsChanged)
    Q_PROPERTY(int selectedComment READ SelectedComment WRITE SetSelectedComment NOTIFY SelectedCommentChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *editMarkCommand READ EditMarkCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *addTextDraftCommand READ AddTextDraftCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelTextDraftCommand READ CancelTextDraftCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *addTextHereCommand READ AddTextHereCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *addNoteHereCommand READ AddNoteHereCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *showCommentsCommand READ ShowCommentsCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *replyToCommentCommand READ ReplyToCommentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *deleteCommentCommand READ DeleteCommentCommand CONSTANT)
    Q_MOC_INCLUDE("app/Reader/Notes/TextDraft.h")
    Q_MOC_INCLUDE("app/Reader/Notes/TextStyle.h")
    Q_MOC_INCLUDE("ui/ValueListModel.h")

public:
    [[nodiscard]] reader::TextStyle *TextStyle() const { return m_textStyle; }
    // The text tool is current; setting it chooses the text tool, clearing it goes back to Select.
    [[nodiscard]] bool IsTextTool() const { return Tool() == reader::MarkTool::Text; }
    void SetIsTextTool(bool value);
    // The open editor, or null.
    [[nodiscard]] reader::TextDraft *TextDraft() const { return m_textDraft; }
    [[nodiscard]] bool HasTextDraft() const { return m_textDraft != nullptr; }
    // Opens a new editor at a point (DIP) of a page of the selected tab, after committing or discarding
    // the open one; false when the page is not the selected tab's, the view is turned, or the open
    // editor's text could not be saved (it then stays open).
    [[nodiscard]] QCoro::Task<bool> StartTextAsync(reader::PdfPageViewModel *page, double x, double y, bool isNote);
    // For the canvas: a click with the text or note tool.
    Q_INVOKABLE void startText(QObject *page, double x, double y, bool isNote);
    // Opens the editor over a text box or note of this program, after committing or discarding the open
    // one; the style controls take on a text box's look.
    [[nodiscard]] QCoro::Task<bool> EditMarkTextAsync(reader::PdfPageViewModel *page, quorin::pdfengine::PdfMark mark);
    // Saves a non-blank open editor as a mark and discards a blank one; true when no editor is left open.
    [[nodiscard]] QCoro::Task<bool> CommitOrCancelDraftAsync();
    [[nodiscard]] bool CanAddDraft() const;
    // Saves the editor's text as a new mark or in place of the edited one, and selects it. False when the
    // save was refused or failed: the editor is then open again with its text.
    [[nodiscard]] QCoro::Task<bool> AddTextAsync(reader::TextDraft *draft);
    void CancelTextDraft();
    // Where the page's context menu opened, for "Add text here" and "Add note here".
    Q_INVOKABLE void setMenuPoint(QObject *page, double x, double y);
    [[nodiscard]] QCoro::Task<> AddTextHereAsync();
    [[nodiscard]] QCoro::Task<> AddNoteHereAsync();

    [[nodiscard]] quorin::ui::ValueListModelBase *CommentsModel() const;
    [[nodiscard]] std::vector<reader::CommentItem> Comments() const;
    [[nodiscard]] bool ShowCommentsPanel() const { return m_showCommentsPanel; }
    // Showing the comments hides the bookmarks, shows the side panel and loads the list.
    void SetShowCommentsPanel(bool value);
    void ShowComments();
    [[nodiscard]] bool HasComments() const;
    [[nodiscard]] bool HasNoComments() const { return !HasComments(); }
    // "3 comments".
    [[nodiscard]] QString CommentCount() const;
    // The chosen row, -1 for none; choosing one goes to its mark.
    [[nodiscard]] int SelectedComment() const { return m_selectedComment; }
    void SetSelectedComment(int row);
    // Rebuilds the list from every page of the selected tab; a worker failure keeps the previous rows, a
    // tab switch meanwhile drops the late answer.
    [[nodiscard]] QCoro::Task<> LoadCommentsAsync();
    // Goes to the row's page and selects its mark with the Select tool.
    [[nodiscard]] QCoro::Task<> OpenCommentAsync(reader::CommentItem item);
    // Asks for a reply to the row's mark and adds it; nothing for a mark of another program.
    [[nodiscard]] QCoro::Task<> ReplyToCommentAsync(reader::CommentItem item);
    // Adds one reply (trimmed, by the user, dated now) to a mark of this program; false for blank text.
    [[nodiscard]] QCoro::Task<bool> AddReplyAsync(quorin::pdfengine::PdfMark mark, QString text);
    [[nodiscard]] QCoro::Task<bool> DeleteCommentAsync(reader::CommentItem item);
    [[nodiscard]] quorin::ui::AsyncRelayCommand *EditMarkCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *AddTextDraftCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *CancelTextDraftCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *AddTextHereCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *AddNoteHereCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *ShowCommentsCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ReplyToCommentCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *DeleteCommentCommand() const;

private:
    void InitNotes();
    // A tool other than Text or Note commits or discards the open editor, without waiting.
    void CommitDraftForTool(reader::MarkTool tool);
    void SetTextDraft(reader::TextDraft *draft);
    [[nodiscard]] reader::TextDraft *NewDraft(reader::PdfPageViewModel *page, double x, double y);
    // Moves an open editor onto the new tab when a change swapped the selected tab for a new one, and
    // closes it with its tab.
    void FollowSelectedTab();
    [[nodiscard]] QCoro::Task<> ReloadCommentsIfShownAsync();

    reader::TextStyle *m_textStyle = nullptr; // child of this page
    reader::TextDraft *m_textDraft = nullptr; // child of this page
    std::optional<std::pair<QPointer<reader::PdfPageViewModel>, QPointF>> m_menuPoint;
    quorin::ui::ValueListModelBase *m_comments = nullptr; // child of this page
    bool m_showCommentsPanel = false;
    int m_selectedComment = -1;

Q_SIGNALS:
    void TextDraftChanged();
    // The view focuses the open editor.
    void textDraftFocusRequested();
    void ShowCommentsPanelChanged();
    void CommentsChanged();
    void SelectedCommentChanged();
    // End of the text boxes, notes and comments.

Q_SIGNALS:
    void DocumentsChanged();
    void AwaitsFirstDocumentChanged();
    void SelectedDocumentChanged();
    void ShowThumbnailsChanged();
    void ShowPropertiesChanged();
    void RibbonTabChanged();
    void RibbonCollapsedChanged();
    void TargetTextChanged();
    void RecentFilesChanged();
    void IsBusyChanged();
    void BusyTextChanged();
    // A tab moved into the new secondary reader; the view opens a window for it.
    void NewWindowRequested(lumivelle::ReaderPageViewModel *reader);
    void ShowOutlinePanelChanged();
    void SearchTextChanged();
    void MatchCaseChanged();
    // The view focuses its search box.
    void searchFocusRequested();
    // The view shows the tab as a full-screen presentation on the screen of its window.
    void presentationRequested(lumivelle::reader::PdfTabViewModel *tab);
    void ToolChanged();
    // The selected mark changed, and with it the flags derived from it.
    void SelectedMarkChanged();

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
    // The editing feature, with what it takes from this page.
    [[nodiscard]] editing::EditingController *CreateEditing();
    // Begins (true) or ends the page's own change in the shared busy state.
    void SetIsBusy(bool value);
    void SetBusyText(const QString &value);
    // Follows the shared busy state: the page-tools panel and the commands that need an idle reader.
    void OnBusyChanged();
    // Whether path is the opened file or a working copy of any open tab, of this window or another.
    [[nodiscard]] bool IsTakenByOpenTab(const QString &path) const;
    // Refuses an output onto a taken file with a warning; true when path may be written.
    [[nodiscard]] bool AcceptOutput(const QString &path) const;
    void ReportWarning(const QString &title, const QString &message) const;
    // Opens the files as extra sources of a change, asking for passwords; none when one was cancelled or
    // failed (reported), every document opened so far then closed again.
    [[nodiscard]] QCoro::Task<
        std::optional<std::vector<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>>>>
    OpenSourcesAsync(QStringList files);

    [[nodiscard]] QCoro::Task<std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument>> OpenWithPasswordsAsync(
        QString path, bool interactive);
    [[nodiscard]] reader::PdfTabViewModel *AdoptDocument(
        std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, std::optional<int> page);
    void RecordOpened(const QString &path);
    // After a document the user opened: the default-app offer, and a notice when the document is signed.
    void NoticeOpened(const reader::PdfTabViewModel &tab);
    void ReportOpenFailure(const QString &path, const std::exception &error) const;
    void ReportError(const QString &title, const QString &message) const;
    void ShowThisPage() const;
    // Whether path is a file of the application's own: a temporary file or a file of a run's work folder.
    [[nodiscard]] bool IsAppFile(const QString &path) const;
    // Whether path lies in the work folder of another run: that run's document, which it may offer back.
    [[nodiscard]] bool IsOtherRunsFile(const QString &path) const;
    // For a modified tab, or one with text typed into its open editor, asks whether its changes may be
    // dropped; true when the tab may close.
    [[nodiscard]] QCoro::Task<bool> ConfirmCloseAsync(reader::PdfTabViewModel *tab);
    // Adds the text typed into the tab's open editor, then saves the tab as a new file; false when either
    // step did not happen.
    [[nodiscard]] QCoro::Task<bool> SaveWithTypedTextAsync(reader::PdfTabViewModel *tab);
    // Closes the tab's document in the worker, destroys the tab and deletes its working copies.
    [[nodiscard]] QCoro::Task<> DisposeTabAsync(reader::PdfTabViewModel *tab);

    // Giving back the unsaved changes of runs that crashed (ReaderRecovery.cpp). For each document, in the
    // order it was last changed, the user chooses to restore it, to discard it or to decide at the next start.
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

    void LoadRibbon();
    // Sets AwaitsFirstDocument while a start waits for its first screen, until that screen is shown.
    void AwaitFirstScreen();
    void SaveRibbon();
    // The newly selected tab takes over the search box and loads its outline (once per tab).
    void OnSelectedForNavigation();
    void ListenForLaterLaunches();
    // Follows the context's selected tab: shows it, listens to it and saves the session.
    void OnSelectedTabChanged();

    reader::DocumentContext *m_shared; // child of this page
    bool m_isSecondary;
    bool m_awaitsFirstDocument = false;
    std::unique_ptr<reader::WorkspaceStateStore> m_state;
    QPointer<reader::PdfTabViewModel> m_shownTab; // the selected tab as this page last showed it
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
    printing::PrintingController *m_printing; // child of this page
    versions::VersionsController *m_versions; // child of this page
    navigation::NavigationController *m_navigation; // child of this page
    std::optional<reader::DocumentContext::Change> m_change; // the change SetIsBusy began
    editing::EditingController *m_editing; // child of this page
    OcrController *m_ocr; // child of this page
    redaction::RedactionController *m_redaction; // child of this page
    // The marks area.
    void InitMarks();
    void OnMarkStyleChanged();
    reader::MarkTool m_tool = reader::MarkTool::Select;
    reader::MarkStyle *m_markStyle; // child of this page
    std::optional<quorin::pdfengine::PdfMark> m_selectedMark;
    QPointer<reader::PdfPageViewModel> m_markPage;
    bool m_loadingStyle = false; // set while the style takes on a newly selected mark's

    // The forms area: filling, form-data files and field design (Forms/ReaderForms*.cpp). Every change of
    // a field goes through the edit pipeline as one undoable step.
    Q_PROPERTY(bool highlightFields READ HighlightFields WRITE SetHighlightFields NOTIFY HighlightFieldsChanged)
    Q_PROPERTY(bool isEditingFields READ IsEditingFields WRITE SetIsEditingFields NOTIFY IsEditingFieldsChanged)
    Q_PROPERTY(bool hasForm READ HasForm NOTIFY HasFormChanged)
    Q_PROPERTY(lumivelle::reader::FieldDraft *fieldDraft READ FieldDraft NOTIFY FieldDraftChanged)
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *fieldDraftPage READ FieldDraftPage NOTIFY FieldDraftChanged)
    Q_PROPERTY(QString fieldDraftProblem READ FieldDraftProblem NOTIFY FieldDraftProblemChanged)
    Q_PROPERTY(bool hasSelectedField READ HasSelectedField NOTIFY SelectedFieldChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *exportFormDataCommand READ ExportFormDataCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *importFormDataCommand READ ImportFormDataCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *clearFormCommand READ ClearFormCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *flattenCommand READ FlattenCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelFieldDraftCommand READ CancelFieldDraftCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *fieldPropertiesCommand READ FieldPropertiesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *fillSelectedFieldCommand READ FillSelectedFieldCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *resizeFieldCommand READ ResizeFieldCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *duplicateFieldCommand READ DuplicateFieldCommand CONSTANT)
    Q_MOC_INCLUDE("app/Reader/FieldDraft.h")
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")

public:
    // Shows the field properties dialog over a model and completes when it has closed.
    using FieldDialogPresenter = std::function<QCoro::Task<>(forms::FieldPropertiesViewModel *model)>;

    [[nodiscard]] bool HighlightFields() const { return m_highlightFields; }
    // Shows or hides the field boxes of every loaded page.
    void SetHighlightFields(bool value);
    [[nodiscard]] bool IsEditingFields() const { return m_isEditingFields; }
    // Field design: fields are selected instead of filled; any open value editor is committed first.
    void SetIsEditingFields(bool value);
    [[nodiscard]] bool HasForm() const;
    // The open value editor and the page it lies on, or null.
    [[nodiscard]] reader::FieldDraft *FieldDraft() const { return m_fieldDraft; }
    // The draft's page follows its document into the tab that a change puts in its place.
    [[nodiscard]] reader::PdfPageViewModel *FieldDraftPage() const;
    // Why the open editor's value was not written (it stays in the editor), or empty.
    [[nodiscard]] const QString &FieldDraftProblem() const { return m_fieldDraftProblem; }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfFormField> &SelectedField() const
    {
        return m_selectedField;
    }
    [[nodiscard]] bool HasSelectedField() const { return m_selectedField.has_value(); }
    // Tests show the dialog their own way.
    void SetFieldDialogPresenter(FieldDialogPresenter present) { m_fieldDialog = std::move(present); }

    // The page's fields, read once and kept on the page; an engine or worker failure keeps an empty list.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> FieldsOfAsync(
        reader::PdfPageViewModel *page);
    // Every widget of the selected document, read fresh; empty without a selected tab.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfFormField>> AllFieldsAsync();
    void ShowFieldBoxes(reader::PdfPageViewModel *page);
    void RefreshFieldBoxes();
    // The last widget (not a push button) under a DIP point of the page, or none.
    [[nodiscard]] QCoro::Task<std::optional<quorin::pdfengine::PdfFormField>> FieldAtAsync(
        reader::PdfPageViewModel *page, double x, double y);
    // Acts on a clicked widget: toggles a check box or radio button, opens the value editor of a text or
    // choice field, explains a read-only or signature field. True when the click was handled.
    [[nodiscard]] QCoro::Task<bool> ActivateFieldAsync(quorin::pdfengine::PdfFormField field);
    // Writes the open editor's value; when next, opens the following field in Tab order. A value that
    // could not be written stays in the open editor, with FieldDraftProblem saying so.
    [[nodiscard]] QCoro::Task<> CommitFieldDraftAsync(bool next);
    void CancelFieldDraft();
    [[nodiscard]] QCoro::Task<> OpenNextFieldAsync(quorin::pdfengine::PdfFormField current);
    // Applies the value edits as one change; true when applied.
    [[nodiscard]] QCoro::Task<bool> FillAsync(std::vector<quorin::pdfengine::PdfFieldValueEdit> edits);
    [[nodiscard]] QCoro::Task<> ExportFormDataAsync();
    [[nodiscard]] QCoro::Task<> ImportFormDataAsync();
    // Import from a chosen file, reported as the command reports it.
    [[nodiscard]] QCoro::Task<> ImportFormDataFromAsync(QString path);
    [[nodiscard]] QCoro::Task<> ClearFormAsync();
    [[nodiscard]] QCoro::Task<> FlattenAsync();

    // Field design.
    void SelectField(reader::PdfPageViewModel *page, std::optional<quorin::pdfengine::PdfFormField> field);
    [[nodiscard]] QCoro::Task<bool> SelectFieldAtAsync(reader::PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<QSet<QString>> FieldNamesAsync();
    // Creates a field of the tool's type from a drag (first and last point, DIP on the page) or a click,
    // after the properties dialog accepted it.
    [[nodiscard]] QCoro::Task<bool> CreateFieldAsync(
        reader::PdfPageViewModel *page, int tool, std::vector<QPointF> points);
    [[nodiscard]] QCoro::Task<> FieldPropertiesAsync();
    // Moves and resizes the selected field to a frame in DIP, keeping its text size.
    [[nodiscard]] QCoro::Task<bool> PlaceSelectedFieldAsync(reader::MarkFrame frame);
    [[nodiscard]] QCoro::Task<bool> SaveFieldAsync(
        quorin::pdfengine::PdfFormField field, quorin::pdfengine::writing::PdfFieldSpec spec);
    [[nodiscard]] QCoro::Task<> FillSelectedFieldAsync();
    [[nodiscard]] QCoro::Task<> ResizeFieldAsync();
    [[nodiscard]] QCoro::Task<bool> ResizeSelectedFieldAsync(double width, double height);
    [[nodiscard]] QCoro::Task<> DuplicateFieldAsync();
    [[nodiscard]] QCoro::Task<bool> DeleteSelectedFieldAsync();

    // The page canvas: a press at a DIP point of a page. It commits an open value editor and, on a field
    // whose page is loaded, acts on that field (select it in design mode, else fill it). True when a field
    // took the press.
    Q_INVOKABLE bool pressFieldAt(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    // A right press at a DIP point of a page: the field there (on a loaded page) becomes the selection
    // the context menu acts on, after an open value editor is committed; elsewhere the field selection
    // is cleared. True when a field was selected.
    Q_INVOKABLE bool selectFieldForMenu(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    // A sheet came into view or changed its size: its fields are read once and outlined.
    Q_INVOKABLE void loadFields(lumivelle::reader::PdfPageViewModel *page);
    // The value editor's keys: Tab (next) and Enter commit.
    Q_INVOKABLE void commitFieldDraft(bool next);

    [[nodiscard]] quorin::ui::AsyncRelayCommand *ExportFormDataCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ImportFormDataCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ClearFormCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FlattenCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *CancelFieldDraftCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FieldPropertiesCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *FillSelectedFieldCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ResizeFieldCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *DuplicateFieldCommand() const;
    // Announces HasForm and re-evaluates the form commands; the edit pipeline calls it with the edit state.
    void RaiseFormState();
    [[nodiscard]] bool IsFormEnabled(reader::Enabling rule) const;

Q_SIGNALS:
    void HasFormChanged();
    void HighlightFieldsChanged();
    void IsEditingFieldsChanged();
    void FieldDraftChanged();
    void FieldDraftProblemChanged();
    void SelectedFieldChanged();

private:
    void SetFieldDraft(reader::FieldDraft *draft);
    // Forgets the selected field and takes its frame away, without touching the mark selection.
    void DropFieldSelection();
    // Puts the selected field's frame where its page now shows it.
    void ShowFieldFrame();
    [[nodiscard]] QCoro::Task<bool> MoveSelectedFieldAsync(double dx, double dy);
    // Whether a press at a page point belongs to the selected field's frame (its handles, or inside it).
    [[nodiscard]] bool OnFieldFrame(reader::PdfPageViewModel *page, double x, double y) const;
    void SetFieldDraftProblem(const QString &value);
    // The field changes' one road: clears the field selection and runs the edits as one change of the
    // selected tab, its pages kept.
    [[nodiscard]] QCoro::Task<bool> SaveFieldEditsAsync(std::vector<quorin::pdfengine::PdfPageEdit> edits);
    [[nodiscard]] QCoro::Task<bool> ShowFieldDialogAsync(forms::FieldPropertiesViewModel *model);
    [[nodiscard]] QCoro::Task<QString> FreeExportValueAsync(QString group);
    [[nodiscard]] reader::PdfPageViewModel *PageOfField(const quorin::pdfengine::PdfFormField &field) const;
    [[nodiscard]] QCoro::Task<> ReselectFieldAsync(
        int page, std::function<bool(const quorin::pdfengine::PdfFormField &)> match, bool last);
    void NotifyForm(
        quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const;

    bool m_highlightFields = true;
    bool m_isEditingFields = false;
    reader::FieldDraft *m_fieldDraft = nullptr; // child of this page while open
    QString m_fieldDraftDocument; // the path of the document whose field the draft edits
    QString m_fieldDraftProblem;
    std::optional<quorin::pdfengine::PdfFormField> m_selectedField;
    QPointer<reader::PdfPageViewModel> m_fieldPage; // the page that shows the selected field's frame
    std::optional<QString> m_lastRadioGroup; // proposed as the next radio button's group, across tabs
    FieldDialogPresenter m_fieldDialog;
    // The end of the forms area.

    // Document tools (Tools/ReaderTools*.cpp): protected, unprotected, compressed and repaired copies and
    // page images, each written as a new file that is never the opened file or a working copy of an open
    // tab, and the removal of hidden information as an ordinary change. None runs while a change or file
    // write runs.
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *protectDocumentCommand READ ProtectDocumentCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *removeProtectionCommand READ RemoveProtectionCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *compressCommand READ CompressCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *exportImagesCommand READ ExportImagesCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *removeHiddenInfoCommand READ RemoveHiddenInfoCommand CONSTANT)

public:
    // Shows a tool dialog's model (protect, compress, export images) modally and completes once it has
    // closed. The application's builds the window with the main window's QML engine.
    using ToolDialogPresenter = std::function<QCoro::Task<>(QObject *model)>;
    // The work of a tool: writes the new file at the path it is given, in one step (the worker writes it
    // through the atomic writer), so that a failure leaves nothing there.
    using ToolWork = std::function<QCoro::Task<>(QString destination)>;

    void SetToolDialogPresenter(ToolDialogPresenter present) { m_presentToolDialog = std::move(present); }
    // The suggested name of a tool's output: the stem of the tab's file, "-", the localised suffix, ".pdf".
    [[nodiscard]] static QString Suggest(const reader::PdfTabViewModel &tab, const QString &suffixKey);
    // Runs work into destination, then says so with done. False, with nothing written, when busy, when
    // destination is taken by an open tab or after a reported failure.
    [[nodiscard]] QCoro::Task<bool> RunToolAsync(QString busyText, ToolWork work, QString destination, QString done);
    // Copies the temporary file to destination atomically (an existing file is replaced), then deletes
    // the temporary file whether or not the copy succeeded.
    [[nodiscard]] static QCoro::Task<> PlaceAsync(QString temporaryPath, QString destination);
    [[nodiscard]] QCoro::Task<> ProtectDocumentAsync();
    [[nodiscard]] QCoro::Task<> RemoveProtectionAsync();
    [[nodiscard]] QCoro::Task<> CompressAsync();
    [[nodiscard]] QCoro::Task<> ExportImagesAsync();
    // Writes the pages as picture files into folder, each moved into place only once complete; answers
    // the paths written, or none after a reported failure.
    [[nodiscard]] QCoro::Task<QStringList> ExportImagesToAsync(
        reader::PdfTabViewModel *tab, quorin::pdfengine::creation::PdfImageExportRequest request, QString folder);
    // After a confirmation, removes properties, metadata, attachments and scripts as an undoable change.
    [[nodiscard]] QCoro::Task<bool> RemoveHiddenInfoAsync(reader::PdfTabViewModel *tab);
    // Saves a repaired copy of what the tab shows at target, asking for one when none is given.
    [[nodiscard]] QCoro::Task<bool> RepairAsync(reader::PdfTabViewModel *tab, std::optional<QString> target);
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ProtectDocumentCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *RemoveProtectionCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CompressCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ExportImagesCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *RemoveHiddenInfoCommand() const;

private:
    [[nodiscard]] QCoro::Task<bool> WriteToolOutputAsync(
        QString busyText, ToolWork work, QString destination, QString done, QString failedKey);

    ToolDialogPresenter m_presentToolDialog; // empty: the application's windows
    // Hand signatures and stamps (Stamps/ReaderSignatures.cpp): the saved signatures and their editor, the
    // ready-made and picture stamps, and placing either with one click of the Signature tool.
    Q_PROPERTY(QVariantList savedSignatures READ SavedSignaturesList NOTIFY SavedSignaturesChanged)
    Q_PROPERTY(bool hasSavedSignatures READ HasSavedSignatures NOTIFY SavedSignaturesChanged)
    Q_PROPERTY(QVariantList stamps READ StampsList CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *createSignatureCommand READ CreateSignatureCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *useSignatureCommand READ UseSignatureCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *forgetSignatureCommand READ ForgetSignatureCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *useStampCommand READ UseStampCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *chooseStampPictureCommand READ ChooseStampPictureCommand CONSTANT)

public:
    // The saved signatures, newest first, as QML lists them; empty until LoadSignatures ran.
    [[nodiscard]] QVariantList SavedSignaturesList() const;
    [[nodiscard]] bool HasSavedSignatures() const;
    // The six ready-made stamps in menu order.
    [[nodiscard]] static QVariantList StampsList();
    // The saved signatures, the editor and what is pending; made on first use.
    [[nodiscard]] reader::SignatureDesk &Signatures();
    // Reads the saved signatures from their store, the first time only (the signature menu calls it as it
    // opens).
    Q_INVOKABLE void loadSignatures();
    // Shows the editor; a result is saved when the user asked for it, then made pending.
    [[nodiscard]] QCoro::Task<> CreateSignatureAsync();
    // The command parameter is a HandSignature; anything else does nothing.
    void UseSignature(const QVariant &signature);
    // Removes a saved signature and writes the rest; one that is not saved changes nothing.
    [[nodiscard]] QCoro::Task<> ForgetSignatureAsync(QVariant signature);
    // The command parameter is a StampChoice: its word becomes the pending stamp.
    void UseStamp(const QVariant &choice);
    // Asks for a picture and makes it the pending stamp; a file that is not a usable picture is refused
    // with a warning and changes nothing.
    [[nodiscard]] QCoro::Task<> ChooseStampPictureAsync();
    // The Signature tool with the signature, or the stamp, pending; a hint says to click on the page.
    void BeginPlacing(const signing::HandSignature &signature);
    void BeginPlacingStamp(const quorin::pdfengine::PdfMark &stamp);
    // A click with the Signature tool at (x, y) in page DIP: places what is pending there as a mark of the
    // selected tab and selects it. False when nothing is pending, the view is turned, a drawing has no
    // stroke, or adding the mark failed (reported there).
    [[nodiscard]] QCoro::Task<bool> PlaceSignatureAsync(reader::PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<bool> PlaceStampAsync(reader::PdfPageViewModel *page, double x, double y);
    // The page canvas's click with the Signature tool: starts PlaceSignatureAsync, whose failure goes to
    // the safety net.
    void PlaceSignatureAt(reader::PdfPageViewModel *page, double x, double y);
    [[nodiscard]] quorin::ui::AsyncRelayCommand *CreateSignatureCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *UseSignatureCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ForgetSignatureCommand() const;
    [[nodiscard]] quorin::ui::RelayCommand *UseStampCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ChooseStampPictureCommand() const;

Q_SIGNALS:
    void SavedSignaturesChanged();

private:
    reader::SignatureDesk *m_signatureDesk = nullptr; // child of this page, made on first use

    // The content-editing area (bodies in Content/ReaderContent*.cpp): in content-editing mode the page's own
    // text and picture objects and its links are selected, moved, retyped, replaced and deleted, and the Link
    // tool draws new links; every change is one content edit saved through SaveMarksAsync, so it is undoable.
    // A click on a link of the document follows it; an address that is not a web or e-mail address is
    // opened only after the user agreed.
    Q_PROPERTY(bool isEditingContent READ IsEditingContent WRITE SetIsEditingContent NOTIFY IsEditingContentChanged)
    Q_PROPERTY(bool hasSelectedContent READ HasSelectedContent NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool hasSelectedLink READ HasSelectedLink NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool isTextContentSelected READ IsTextContentSelected NOTIFY SelectedContentChanged)
    Q_PROPERTY(bool isImageContentSelected READ IsImageContentSelected NOTIFY SelectedContentChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *editContentTextCommand READ EditContentTextCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *replaceContentImageCommand READ ReplaceContentImageCommand CONSTANT)

public:
    // Hands an address to the desktop (a browser, a mail program); false when nothing took it.
    using LinkOpener = std::function<bool(const QUrl &address)>;

    // A replacement picture may have at most this many bytes (30 MiB).
    static constexpr qint64 MaxReplacementImageBytes = 31'457'280;

    [[nodiscard]] bool IsEditingContent() const { return m_isEditingContent; }
    // Turning it on chooses the select tool and ends field design; either way the selection is cleared.
    void SetIsEditingContent(bool value);
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfContentObject> &SelectedContent() const
    {
        return m_selectedContent;
    }
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfLinkInfo> &SelectedLink() const { return m_selectedLink; }
    [[nodiscard]] bool HasSelectedContent() const { return m_selectedContent.has_value(); }
    [[nodiscard]] bool HasSelectedLink() const { return m_selectedLink.has_value(); }
    [[nodiscard]] bool IsTextContentSelected() const;
    [[nodiscard]] bool IsImageContentSelected() const;
    // The reader's picture filter of the file pickers ("Images": png, jpg, jpeg, bmp, gif, webp).
    [[nodiscard]] static std::vector<quorin::ui::services::FileFilter> PictureFilters();
    // Tests follow links their own way; the application hands them to the desktop.
    void SetLinkOpener(LinkOpener open) { m_openLink = std::move(open); }

    // Drops the content-object or link selection and its frame.
    void ClearContentSelection();
    // Selects the link under a point (page DIP), else the smallest text or picture object within 2 points of
    // it, after clearing every other selection. False when nothing is there or the worker could not say.
    [[nodiscard]] QCoro::Task<bool> SelectContentAtAsync(reader::PdfPageViewModel *page, double x, double y);
    // Moves the selected content object by an offset in page DIP; less than one DIP in all does nothing.
    [[nodiscard]] QCoro::Task<bool> MoveSelectedContentAsync(double dx, double dy);
    // Asks for the selected text object's new text and writes it.
    [[nodiscard]] QCoro::Task<> EditContentTextAsync();
    // Writes text (trimmed; blank does nothing) in place of the object's, in its own font when the font has
    // the letters, else in Helvetica with a notice; refused with a warning when neither can write it.
    [[nodiscard]] QCoro::Task<bool> SetContentTextAsync(
        reader::PdfPageViewModel *page, quorin::pdfengine::PdfContentObject content, QString text);
    // Asks for a picture file and puts it in place of the selected picture.
    [[nodiscard]] QCoro::Task<> ReplaceContentImageAsync();
    // A file larger than MaxReplacementImageBytes is refused with a warning; one that cannot be read is
    // reported. The worker decides whether the bytes are a usable picture.
    [[nodiscard]] QCoro::Task<bool> ReplaceContentImageWithAsync(QString path);
    // Deletes the selected link, else the selected content object.
    [[nodiscard]] QCoro::Task<bool> DeleteSelectedContentAsync();
    // Adds a link over the rectangle of a drag (page DIP, first and last point) to address, asking for one
    // when none is given; an address without a scheme becomes https:// or mailto:.
    [[nodiscard]] QCoro::Task<bool> AddLinkAsync(
        reader::PdfPageViewModel *page, std::vector<QPointF> points, std::optional<QString> address);
    // Follows the link under a point (page DIP): to its page, or to its address. True when a link was there.
    [[nodiscard]] QCoro::Task<bool> FollowLinkAtAsync(reader::PdfPageViewModel *page, double x, double y);
    // Goes to the link's page, or opens its address: web and e-mail addresses at once, any other only after
    // the user agreed to the address shown as it is. True when the address was handed on.
    [[nodiscard]] QCoro::Task<bool> OpenLinkAsync(quorin::pdfengine::PdfLinkInfo link);
    [[nodiscard]] quorin::ui::AsyncRelayCommand *EditContentTextCommand() const;
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ReplaceContentImageCommand() const;

Q_SIGNALS:
    void IsEditingContentChanged();
    void SelectedContentChanged();

private:
    // The page's links, read once per page object (a change makes new pages); a page whose links cannot be
    // read (an engine error, a lost worker, an invalid reply) has none.
    [[nodiscard]] QCoro::Task<std::vector<quorin::pdfengine::PdfLinkInfo>> LinksOfAsync(reader::PdfPageViewModel *page);
    // Announces the content selection and re-evaluates the commands that read it.
    void RaiseContentSelection();
    // Puts the selected content object's or link's frame where its page now shows it.
    void ShowContentFrame();
    [[nodiscard]] quorin::pdfengine::PdfContentEdit ContentEdit(quorin::pdfengine::PdfContentAction action) const;
    [[nodiscard]] QCoro::Task<bool> SaveContentEditAsync(quorin::pdfengine::PdfContentEdit edit);
    void NotifyContent(
        quorin::ui::shell::NotificationSeverity severity, const QString &title, const QString &message) const;

    bool m_isEditingContent = false;
    std::optional<quorin::pdfengine::PdfContentObject> m_selectedContent;
    std::optional<quorin::pdfengine::PdfLinkInfo> m_selectedLink;
    QPointer<reader::PdfPageViewModel> m_contentPage; // the page of the selected content object or link
    QHash<const reader::PdfPageViewModel *, std::vector<quorin::pdfengine::PdfLinkInfo>> m_pageLinks;
    LinkOpener m_openLink; // empty: the desktop's
    // The end of the content-editing area.

    // The certificate-signing area (Signing/ReaderCertificateSigning.cpp): the signing dialog, a certificate
    // waiting for the click that places its visible signature, and the signing run, which turns the working
    // copy into a new signed working copy like any change (undo returns to the unsigned one). A visible
    // signature's stamp and the signature are written as one change: a failed signing leaves no stamp.
    // Signing, its time-stamp request and long-term validation run on the thread pool.
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *signWithCertificateCommand READ SignWithCertificateCommand CONSTANT)

public:
    [[nodiscard]] quorin::ui::AsyncRelayCommand *SignWithCertificateCommand() const;
    // The signing dialog, then a signature at once (invisible, on the current page) or a pending
    // certificate for the Signature tool's next click.
    [[nodiscard]] QCoro::Task<> SignWithCertificateAsync();
    // Keeps the certificate for the next click with the Signature tool, dropping whatever else waited.
    void BeginCertificatePlacing(
        quorin::pdfengine::signing::X509Certificate certificate, QString reason, QString location);
    // Lets go of the pending certificate (its key is released with the last copy).
    void ReleasePendingCertificate();
    [[nodiscard]] bool HasPendingCertificate() const { return m_pendingCertificate.has_value(); }
    // Places the "Digitally signed by …" stamp at the click (page DIP) and signs over it; true when the
    // document was signed. On a turned view nothing happens and the certificate stays pending.
    [[nodiscard]] QCoro::Task<bool> PlaceCertificateSignatureAsync(reader::PdfPageViewModel *page, double x, double y);
    // Signs the tab's working copy into a new working copy and shows it; with a stamp, the stamp is added
    // first and the signature box is the stamp's. True on success; after a failure (reported) the tab,
    // its history and the temporary folder are as they were.
    [[nodiscard]] QCoro::Task<bool> SignDocumentAsync(reader::PdfTabViewModel *tab,
        quorin::pdfengine::signing::X509Certificate certificate, quorin::pdfengine::signing::PdfSignRequest request,
        std::optional<quorin::pdfengine::PdfMark> stamp = std::nullopt);
    [[nodiscard]] bool AddValidationDataOnSign() const { return m_addValidationDataOnSign; }
    void SetAddValidationDataOnSign(bool value) { m_addValidationDataOnSign = value; }
    [[nodiscard]] const std::vector<quorin::pdfengine::signing::X509Certificate> &SigningChain() const
    {
        return m_signingChain;
    }
    void SetSigningChain(std::vector<quorin::pdfengine::signing::X509Certificate> chain)
    {
        m_signingChain = std::move(chain);
    }
    // How long-term validation fetches revocation data; the application's revocation client unless set.
    [[nodiscard]] const quorin::pdfengine::signing::PdfLongTermValidation::Fetch &RevocationFetch() const;
    void SetRevocationFetch(quorin::pdfengine::signing::PdfLongTermValidation::Fetch fetch)
    {
        m_revocationFetch = std::move(fetch);
    }

private:
    struct PendingCertificate {
        quorin::pdfengine::signing::X509Certificate Certificate;
        QString Reason;
        QString Location;
    };
    void ReleaseCertificateUnlessSigning();

    std::optional<PendingCertificate> m_pendingCertificate;
    std::optional<QString> m_timestampServer; // trimmed; none when no time-stamp was asked for
    bool m_addValidationDataOnSign = false;
    std::vector<quorin::pdfengine::signing::X509Certificate> m_signingChain;
    // Signs where a database certificate's key is (a PdfSigner::CmsMaker); empty for a file certificate.
    std::function<QByteArray(const QByteArray &content)> m_signingKey;
    quorin::pdfengine::signing::PdfLongTermValidation::Fetch m_revocationFetch;
    // The end of the certificate-signing area.

    // The signature-list area (SignatureList/ReaderSignatureList.cpp): checks the signatures of the selected
    // tab's working copy on a pool thread, offline, and lists them in a dialog, or says there are none.
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *showSignaturesCommand READ ShowSignaturesCommand CONSTANT)

public:
    // Nothing without a selected tab. A file that cannot be read or checked is reported as an error.
    [[nodiscard]] QCoro::Task<> ShowSignaturesAsync();
    [[nodiscard]] quorin::ui::AsyncRelayCommand *ShowSignaturesCommand() const;
    // The end of the signature-list area.
};

} // namespace lumivelle
