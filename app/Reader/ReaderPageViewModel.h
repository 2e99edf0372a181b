#pragma once

#include "app/Reader/DocumentContext.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/ReaderCommandTable.h"
#include "engine/PdfPagePlan.h"
#include "engine/creation/PdfCreateRequest.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/export/PdfExport.h"
#include "engine/forms/PdfFormField.h"
#include "platform/storage/RecentItemsStore.h"
#include "ui/shell/NotificationSeverity.h"
#include "ui/shell/PageViewModel.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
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
namespace lumivelle::search {
class SearchController;
}
namespace lumivelle::exporting {
class ExportController;
struct ExportHooks;
} // namespace lumivelle::exporting
namespace lumivelle::forms {
class FormsController;
}
namespace lumivelle::signatures {
class SignaturesController;
}
namespace lumivelle::printing {
class PrintingController;
}
namespace lumivelle::marks {
class MarksController;
class NotesController;
} // namespace lumivelle::marks
namespace lumivelle {
class OcrController;
}
namespace lumivelle::redaction {
class RedactionController;
}
namespace lumivelle::panels {
class PanelsController;
}
namespace lumivelle::tools {
class ToolsController;
}
namespace lumivelle::signing {
class CertificateSigningController;
}
namespace lumivelle::content {
class ContentController;
}
namespace lumivelle::reader {
class CrashRecovery;
class EditHistory;
class MarkStyle;
struct MarkFrame;
class PdfPageViewModel;
class PdfTabViewModel;
struct ReaderPrintServices;
class TabListModel;
struct UnsavedDocument;
class WorkspaceStateStore;
} // namespace lumivelle::reader

namespace lumivelle {

// The reader page: the open documents of one window as tabs, the selected one, the panels, the ribbon
// and every user action of the reader as a command. The main window's reader restores the workspace
// session once the pages exist, then opens the files of the command line and those that later launches
// hand over; a reader of a secondary window holds the tabs moved into it and never touches the session.
// The features that are their own controllers (printing, versions, navigation, editing, text recognition,
// search, exporting) are properties of the page ("reader.printing.printCommand") and share its DocumentContext; the
// editing feature is the edit pipeline they change documents through. Its other members are grouped by feature over
// several source files (opening, closing, session). UI thread only.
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
    Q_PROPERTY(QString targetText READ TargetText NOTIFY TargetTextChanged)
    Q_PROPERTY(lumivelle::printing::PrintingController *printing READ Printing CONSTANT)
    Q_PROPERTY(lumivelle::versions::VersionsController *versions READ Versions CONSTANT)
    Q_PROPERTY(lumivelle::navigation::NavigationController *navigation READ Navigation CONSTANT)
    Q_MOC_INCLUDE("app/Printing/PrintingController.h")
    Q_MOC_INCLUDE("app/Versions/VersionsController.h")
    Q_MOC_INCLUDE("app/Navigation/NavigationController.h")
    Q_PROPERTY(lumivelle::search::SearchController *search READ Search CONSTANT)
    Q_MOC_INCLUDE("app/Search/SearchController.h")
    Q_PROPERTY(lumivelle::exporting::ExportController *exporting READ Exporting CONSTANT)
    Q_MOC_INCLUDE("app/Export/ExportController.h")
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
    Q_PROPERTY(lumivelle::panels::PanelsController *panels READ Panels CONSTANT)
    Q_MOC_INCLUDE("app/Panels/PanelsController.h")
    Q_PROPERTY(lumivelle::tools::ToolsController *tools READ Tools CONSTANT)
    Q_MOC_INCLUDE("app/Tools/ToolsController.h")
    Q_PROPERTY(lumivelle::marks::MarksController *marks READ Marks CONSTANT)
    Q_PROPERTY(lumivelle::marks::NotesController *notes READ Notes CONSTANT)
    Q_PROPERTY(lumivelle::forms::FormsController *forms READ Forms CONSTANT)
    Q_PROPERTY(lumivelle::signatures::SignaturesController *signatures READ Signatures CONSTANT)
    Q_MOC_INCLUDE("app/Signatures/SignaturesController.h")
    Q_PROPERTY(lumivelle::signing::CertificateSigningController *certificateSigning READ CertificateSigning CONSTANT)
    Q_MOC_INCLUDE("app/Signing/CertificateSigningController.h")
    Q_PROPERTY(lumivelle::content::ContentController *content READ Content CONSTANT)
    Q_MOC_INCLUDE("app/Content/ContentController.h")
    Q_MOC_INCLUDE("app/Forms/FormsController.h")
    Q_MOC_INCLUDE("app/Marks/MarksController.h")
    Q_MOC_INCLUDE("app/Marks/NotesController.h")
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")
    Q_MOC_INCLUDE("app/Reader/TabListModel.h")
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr const char *PageId = "reader";
    static constexpr int RecentRetain = 20;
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
    [[nodiscard]] marks::MarksController *Marks() const { return m_marks; }
    [[nodiscard]] marks::NotesController *Notes() const { return m_notes; }
    [[nodiscard]] forms::FormsController *Forms() const { return m_forms; }
    [[nodiscard]] signatures::SignaturesController *Signatures() const { return m_signatures; }
    [[nodiscard]] signing::CertificateSigningController *CertificateSigning() const { return m_certificateSigning; }
    [[nodiscard]] content::ContentController *Content() const { return m_content; }
    [[nodiscard]] redaction::RedactionController *Redaction() const { return m_redaction; }
    [[nodiscard]] versions::VersionsController *Versions() const { return m_versions; }
    [[nodiscard]] navigation::NavigationController *Navigation() const { return m_navigation; }
    [[nodiscard]] search::SearchController *Search() const { return m_search; }
    [[nodiscard]] exporting::ExportController *Exporting() const { return m_export; }
    [[nodiscard]] panels::PanelsController *Panels() const { return m_panels; }
    [[nodiscard]] tools::ToolsController *Tools() const { return m_tools; }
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
    // Session (ReaderSession.cpp).

    // Writes the open tabs as the stored session; nothing before the restore finished or in a secondary
    // reader. A store failure goes to the safety net, never to the caller (a tab click, a QML write).
    void SaveSession();
    // Reopens the stored tabs (when the settings ask for it), offers back the unsaved changes of runs that
    // crashed, then opens the launch's files and, from then on, the files of later launches.
    [[nodiscard]] QCoro::Task<> RestoreSessionAsync();

    // The marks feature saves the selected tab's mark edits (and the items other features save like marks).
    [[nodiscard]] QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId);
    // Handing the selected document to the organizer (ReaderPageViewModel.cpp).
    Q_PROPERTY(quorin::ui::RelayCommand *organizeCurrentCommand READ OrganizeCurrentCommand CONSTANT)

public:
    [[nodiscard]] quorin::ui::RelayCommand *OrganizeCurrentCommand() const;
    // Hands the selected tab's working copy, unsaved changes included, to the organizer, named as the
    // user knows the document.
    void OrganizeCurrent();

Q_SIGNALS:
    // The organizer takes the pages of the working copy at path and shows them under name.
    void OrganizeRequested(const QString &path, const QString &name);

Q_SIGNALS:
    void DocumentsChanged();
    void AwaitsFirstDocumentChanged();
    void SelectedDocumentChanged();
    void TargetTextChanged();
    void RecentFilesChanged();
    void IsBusyChanged();
    void BusyTextChanged();
    // A tab moved into the new secondary reader; the view opens a window for it.
    void NewWindowRequested(lumivelle::ReaderPageViewModel *reader);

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
    // Builds the marks feature and hands it the items the forms and content features select.
    void InitMarks();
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

    // Sets AwaitsFirstDocument while a start waits for its first screen, until that screen is shown.
    void AwaitFirstScreen();
    // What the export feature asks of this page: its tool dialogs, new tabs, repairs and output checks.
    [[nodiscard]] exporting::ExportHooks MakeExportHooks();
    void ListenForLaterLaunches();
    // Follows the context's selected tab: shows it, listens to it and saves the session.
    void OnSelectedTabChanged();

    reader::DocumentContext *m_shared; // child of this page
    bool m_isSecondary;
    bool m_awaitsFirstDocument = false;
    std::unique_ptr<reader::WorkspaceStateStore> m_state;
    QPointer<reader::PdfTabViewModel> m_shownTab; // the selected tab as this page last showed it
    bool m_sessionLoaded = false; // gates SaveSession until the restore has finished
    QHash<QByteArray, QObject *> m_commands; // children of this page, by property name
    printing::PrintingController *m_printing; // child of this page
    marks::MarksController *m_marks = nullptr; // child of this page
    marks::NotesController *m_notes = nullptr; // child of this page
    forms::FormsController *m_forms = nullptr; // child of this page
    signatures::SignaturesController *m_signatures = nullptr; // child of this page
    signing::CertificateSigningController *m_certificateSigning = nullptr; // child of this page
    content::ContentController *m_content = nullptr; // child of this page
    versions::VersionsController *m_versions; // child of this page
    navigation::NavigationController *m_navigation; // child of this page
    search::SearchController *m_search; // child of this page
    exporting::ExportController *m_export; // child of this page
    panels::PanelsController *m_panels = nullptr; // child of this page
    std::optional<reader::DocumentContext::Change> m_change; // the change SetIsBusy began
    editing::EditingController *m_editing; // child of this page
    OcrController *m_ocr; // child of this page
    redaction::RedactionController *m_redaction; // child of this page
    tools::ToolsController *m_tools; // child of this page
};

} // namespace lumivelle
