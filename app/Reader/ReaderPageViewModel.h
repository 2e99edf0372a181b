#pragma once

#include "app/Reader/DialogPresenter.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "engine/PdfPagePlan.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/export/PdfExport.h"
#include "engine/forms/PdfFormField.h"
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
}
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
namespace lumivelle::tabs {
class TabsController;
struct TabsServices;
} // namespace lumivelle::tabs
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
class MarkStyle;
struct MarkFrame;
class PdfPageViewModel;
class PdfTabViewModel;
struct ReaderPrintServices;
class TabListModel;
class WorkspaceStateStore;
} // namespace lumivelle::reader

namespace lumivelle {

// The reader page: the open documents of one window as tabs, the selected one, the panels, the ribbon
// and every user action of the reader as a command. The main window's reader restores the workspace
// session once the pages exist, then opens the files of the command line and those that later launches
// hand over; a reader of a secondary window holds the tabs moved into it and never touches the session.
// The features that are their own controllers (tabs and opening, printing, versions, navigation, editing, text
// recognition, search, exporting …) are properties of the page ("reader.tabs.openCommand") and share its
// DocumentContext; the editing feature is the edit pipeline they change documents through. Its other members
// are grouped by feature over several source files. UI thread only.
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
    Q_PROPERTY(lumivelle::tabs::TabsController *tabs READ TabsFeature CONSTANT)
    Q_MOC_INCLUDE("app/Tabs/TabsController.h")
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
    [[nodiscard]] tabs::TabsController *TabsFeature() const { return m_tabs; }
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

    // The command of one of the features ("printing.printCommand"), or null.
    [[nodiscard]] QObject *Command(const char *name) const;
    // The same as the command type T that its property has.
    template<typename T>
    [[nodiscard]] T *CommandAs(const char *name) const
    {
        return qobject_cast<T *>(Command(name));
    }
    // Keeps the dropped PDF, Word, Excel and PowerPoint files, in order, and opens them (the tabs feature).
    [[nodiscard]] QCoro::Task<bool> HandleFilesDroppedAsync(QStringList paths) override;
    // The main window is about to close: the tabs feature asks about unsaved changes and saves the session.
    [[nodiscard]] QCoro::Task<bool> CanCloseAsync() override;
    // Takes the tab out of this reader into a new secondary reader, which becomes a child of this one
    // (the window that shows it may delete it once closed); null when the tab is not open here.
    [[nodiscard]] ReaderPageViewModel *MoveToNewReader(reader::PdfTabViewModel *tab);

    // The busy rule: one document change or file write runs at a time (DocumentContext::IsBusy).

    [[nodiscard]] bool IsBusy() const { return m_shared->IsBusy(); }
    [[nodiscard]] bool IsIdle() const { return !IsBusy(); }
    [[nodiscard]] const QString &BusyText() const { return m_shared->BusyText(); }

    // The marks feature saves the selected tab's mark edits (and the items other features save like marks).
    [[nodiscard]] QCoro::Task<bool> SaveMarksAsync(
        std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId);

Q_SIGNALS:
    void DocumentsChanged();
    void AwaitsFirstDocumentChanged();
    void SelectedDocumentChanged();
    void TargetTextChanged();
    void IsBusyChanged();
    void BusyTextChanged();
    // A tab moved into the new secondary reader; the view opens a window for it.
    void NewWindowRequested(lumivelle::ReaderPageViewModel *reader);

protected:
    void OnLanguageChanged() override;

private:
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
    void ReportError(const QString &title, const QString &message) const;
    // Shows this page in the main window (a secondary reader is its window's only page already).
    void ShowThisPage() const;

    // Sets AwaitsFirstDocument while a start waits for its first screen, until that screen is shown.
    void AwaitFirstScreen();
    // What the export feature asks of this page: its tool dialogs, new tabs, repairs and output checks.
    [[nodiscard]] exporting::ExportHooks MakeExportHooks();
    // Shows the features' dialogs through the document tools' presenter.
    [[nodiscard]] reader::DialogPresenter ToolDialogs();
    // What the tabs feature asks of this page and of the features built before it.
    [[nodiscard]] tabs::TabsServices MakeTabsServices();
    // Follows the context's selected tab: shows it, listens to it and saves the session.
    void OnSelectedTabChanged();

    reader::DocumentContext *m_shared; // child of this page
    bool m_isSecondary;
    bool m_awaitsFirstDocument = false;
    std::unique_ptr<reader::WorkspaceStateStore> m_state;
    QPointer<reader::PdfTabViewModel> m_shownTab; // the selected tab as this page last showed it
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
    tabs::TabsController *m_tabs = nullptr; // child of this page
    tools::ToolsController *m_tools; // child of this page
};

} // namespace lumivelle
