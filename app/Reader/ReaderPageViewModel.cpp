/*
 * Puts the reader page together from feature controllers that share one DocumentContext, which
 * holds the selected tab, the busy state and the worker client. Many controllers reach one another
 * through callbacks that capture the page and look up the member pointer when they run, so a
 * controller can be built before the one it calls. A selection goes to the context, whose signal
 * brings it back to OnSelectedTabChanged; there the shown tab, the session, the page selection and
 * the bound texts are updated. A tab can also move to a secondary reader, which shares the worker
 * client, print services and version history.
 */
#include "app/Reader/ReaderPageViewModel.h"

#include "app/Content/ContentController.h"
#include "app/Editing/EditingController.h"
#include "app/Export/ExportController.h"
#include "app/Forms/FormsController.h"
#include "app/Marks/MarksController.h"
#include "app/Marks/NotesController.h"
#include "app/Navigation/NavigationController.h"
#include "app/Ocr/OcrController.h"
#include "app/Panels/PanelsController.h"
#include "app/Printing/PrintingController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Reader/WorkspaceStateStore.h"
#include "app/Redaction/RedactionController.h"
#include "app/Search/SearchController.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Signing/CertificateSigningController.h"
#include "app/Tabs/TabsController.h"
#include "app/Tools/ToolsController.h"
#include "app/Versions/VersionsController.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/ChooserFolders.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

} // namespace

// Delegates to the constructor below with the application's print services. MoveToNewReader calls
// that one directly, to pass on the services this reader already has.
ReaderPageViewModel::ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, bool isSecondary, QObject *parent)
    : ReaderPageViewModel(
        context, std::move(client), reader::ReaderPrintServices::Application(context), isSecondary, parent)
{ }

// The initializer list hands out callbacks that use m_tabs and m_marks, which are set only in the
// body. Those callbacks must therefore not run before construction is done; a controller that
// called one from its own constructor would meet an unset pointer.
ReaderPageViewModel::ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, reader::ReaderPrintServices printing,
    bool isSecondary, QObject *parent)
    : PageViewModel(
        QString::fromLatin1(PageId), QStringLiteral("page.reader"), QStringLiteral("Icon.FileDocument"), parent)
    , m_shared(new reader::DocumentContext(context, std::move(client), QStringLiteral("ReaderPageViewModel"), this))
    , m_isSecondary(isSecondary)
    , m_state(std::make_unique<reader::WorkspaceStateStore>(context.State(), m_shared->Logger()))
    , m_printing(new printing::PrintingController(*m_shared, std::move(printing), this))
    , m_versions(new versions::VersionsController(
          *m_shared,
          [this](QString path) -> QCoro::Task<> {
              (void)co_await m_tabs->OpenPathAsync(std::move(path), std::nullopt, true);
          },
          this))
    , m_navigation(new navigation::NavigationController(*m_shared, this))
    , m_search(new search::SearchController(*m_shared, this))
    , m_export(new exporting::ExportController(*m_shared, MakeExportHooks(), this))
    , m_editing(CreateEditing())
    , m_ocr(new OcrController(*m_shared, ToolDialogs(), this))
    , m_redaction(new redaction::RedactionController(
          *m_shared,
          [this] {
              m_marks->SetTool(reader::MarkTool::Select);
              m_marks->ClearMarkSelection();
          },
          this))
    , m_tools(new tools::ToolsController(*m_shared,
          {
              .AcceptOutput = [this](const QString &path) { return AcceptOutput(path); },
              .IsTakenByOpenTab = [this](const QString &path) { return IsTakenByOpenTab(path); },
          },
          this))
{
    m_shared->SetEditing(*m_editing);
    connect(m_shared, &reader::DocumentContext::SelectedTabChanged, this, &ReaderPageViewModel::OnSelectedTabChanged);
    connect(m_shared, &reader::DocumentContext::IsBusyChanged, this, &ReaderPageViewModel::OnBusyChanged);
    connect(m_shared, &reader::DocumentContext::BusyTextChanged, this, &ReaderPageViewModel::BusyTextChanged);
    // The order matters: the panels controller takes m_notes by reference, and MakeTabsServices
    // dereferences the notes and signatures controllers, so InitMarks comes before both.
    InitMarks();
    m_panels = new panels::PanelsController(*m_shared, *m_notes,
        {
            .Load = [this] { return m_state->LoadRibbon(); },
            .Save = [this](const reader::RibbonState &state) { m_state->SaveRibbon(state); },
        },
        this);
    m_tabs = new tabs::TabsController(*m_shared, MakeTabsServices(), m_isSecondary, this);
    connect(Documents(), &reader::TabListModel::CountChanged, this, &ReaderPageViewModel::DocumentsChanged);
    // The open tabs reopen their documents by themselves on their next request; the line says why a
    // page may take a moment. The handler may run on any thread; the logger is thread-safe.
    m_shared->Client()->AddWorkerRestartedHandler(
        [logger = m_shared->Logger()] { logger->Warning(u"PDF worker restarted after it stopped unexpectedly"); });
    AwaitFirstScreen();
}

ReaderPageViewModel::~ReaderPageViewModel()
{
    // The shared context outlives this page's members: it tells the page nothing more while they go.
    m_shared->disconnect(this);
}

void ReaderPageViewModel::AwaitFirstScreen()
{
    using quorin::ui::hosting::FirstScreen;
    if (m_isSecondary || !FirstScreen::AwaitsContent() || FirstScreen::IsShown()) {
        return;
    }
    // Set without a signal, since this runs inside the constructor, before a view can be connected
    // to the page.
    m_awaitsFirstDocument = true;
    FirstScreen::AfterShown(QStringLiteral("showing the reader's empty state"), [self = QPointer(this)] {
        if (self) {
            self->m_awaitsFirstDocument = false;
            Q_EMIT self->AwaitsFirstDocumentChanged();
        }
    });
}

// Each controller is made after those it takes by reference: marks first, certificate signing
// last, because it needs marks, signatures and versions. The content controller's callback names
// m_forms one statement before it is set, which holds only while the callback is not run during
// construction.
void ReaderPageViewModel::InitMarks()
{
    m_marks = new marks::MarksController(*m_shared, this);
    m_notes = new marks::NotesController(*m_shared, *m_marks, this);
    // The selected content object or link is tried before a selected form field (the forms feature joins
    // the shared selection next).
    m_content = new content::ContentController(
        *m_shared, *m_marks, *m_navigation, [this] { m_forms->SetIsEditingFields(false); }, this);
    m_forms = new forms::FormsController(*m_shared, *m_marks, this);
    m_signatures = new signatures::SignaturesController(*m_shared, *m_marks, ToolDialogs(), this);
    m_certificateSigning = new signing::CertificateSigningController(
        *m_shared, *m_marks, *m_signatures, *m_versions, ToolDialogs(), this);
}

QCoro::Task<bool> ReaderPageViewModel::SaveMarksAsync(
    std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)
{
    return m_marks->SaveMarksAsync(std::move(edits), pageIndex, std::move(selectId));
}

// Looks up m_tools only when a dialog is shown, so the presenter can be given to controllers that
// are made before the tools controller.
reader::DialogPresenter ReaderPageViewModel::ToolDialogs()
{
    return [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); };
}

// Called from the initializer list, before m_tabs is set: the controllers may be used only inside
// the lambdas, which run later, not directly while the hooks are built.
exporting::ExportHooks ReaderPageViewModel::MakeExportHooks()
{
    return {
        .PresentDialog = ToolDialogs(),
        .Create = [this](quorin::pdfengine::creation::PdfCreateRequest request, QString name) -> QCoro::Task<> {
            (void)co_await m_tabs->CreateDocumentAsync(std::move(request), std::move(name));
        },
        .Repair
        = [this](PdfTabViewModel *tab) -> QCoro::Task<> { (void)co_await m_tools->RepairAsync(tab, std::nullopt); },
        .AcceptOutput = [this](const QString &path) { return AcceptOutput(path); },
    };
}

// Unlike the export hooks, this dereferences four controllers at once, so it may be called only
// after InitMarks.
tabs::TabsServices ReaderPageViewModel::MakeTabsServices()
{
    return {
        .Editing = *m_editing,
        .Versions = *m_versions,
        .Notes = *m_notes,
        .Signatures = *m_signatures,
        .ShowPage = [this] { ShowThisPage(); },
        .ShowProperties = [this] { m_panels->SetShowProperties(true); },
        .MoveToNewWindow =
            [this](PdfTabViewModel *tab) {
                ReaderPageViewModel *secondary = MoveToNewReader(tab);
                if (secondary != nullptr) {
                    Q_EMIT NewWindowRequested(secondary);
                }
                return secondary != nullptr;
            },
    };
}

void ReaderPageViewModel::ShowThisPage() const
{
    // A secondary reader is already its window's only page; a page without a view stays hidden.
    if (!m_isSecondary && ShowInNavigation() && Context().Shell() != nullptr) {
        Context().Shell()->Navigate(Id());
    }
}

ReaderPageViewModel *ReaderPageViewModel::MoveToNewReader(PdfTabViewModel *tab)
{
    // Refused for no tab, for a tab that is not open here, and while work is running that could
    // still be using the tab.
    if (tab == nullptr || IsBusy() || !IsOpen(tab)) {
        return nullptr;
    }
    // Detached, not closed: the same tab object moves over, and it leaves this reader before the
    // other one takes it.
    m_tabs->DetachTab(tab);
    // The new reader has this page as its QObject parent, so it is deleted with this page at the
    // latest. The true flag makes it secondary, which keeps it from navigating the shell or
    // waiting for the first screen.
    auto *secondary = new ReaderPageViewModel(Context(), m_shared->Client(), m_printing->Services(), true, this);
    // One history for the run: its snapshots stay in one queue, and a failure to keep them is told once.
    secondary->m_versions->ShareVersionHistory(m_versions->VersionHistory());
    // The tab keeps its document, history, unsaved changes and view.
    secondary->m_tabs->AddTab(tab);
    secondary->SetSelectedDocument(tab);
    return secondary;
}

QCoro::Task<bool> ReaderPageViewModel::HandleFilesDroppedAsync(QStringList paths)
{
    return m_tabs->HandleFilesDroppedAsync(std::move(paths));
}

QCoro::Task<bool> ReaderPageViewModel::CanCloseAsync()
{
    return m_tabs->CanCloseAsync();
}

std::vector<quorin::ui::commands::FeatureController *> ReaderPageViewModel::Features() const
{
    return {m_tabs, m_printing, m_versions, m_navigation, m_editing, m_ocr, m_marks, m_notes, m_forms, m_signatures,
        m_search, m_export, m_redaction, m_panels, m_tools, m_certificateSigning, m_content};
}

QList<PdfTabViewModel *> ReaderPageViewModel::Tabs() const
{
    return Documents()->Items();
}

PdfTabViewModel *ReaderPageViewModel::SelectedDocument() const
{
    return m_shared->SelectedTab();
}

QString ReaderPageViewModel::DocumentTitle() const
{
    return SelectedDocument() ? SelectedDocument()->Title() : QString();
}

bool ReaderPageViewModel::HasDocuments() const
{
    return Documents()->Count() > 0;
}

bool ReaderPageViewModel::IsOpen(const PdfTabViewModel *tab) const
{
    return m_shared->IsOpen(tab);
}

// Nothing is updated here: the context keeps the selection, and its signal leads to
// OnSelectedTabChanged, so a change made through the context by a controller takes the same path.
void ReaderPageViewModel::SetSelectedDocument(PdfTabViewModel *tab)
{
    m_shared->SelectTab(tab);
}

void ReaderPageViewModel::OnSelectedTabChanged()
{
    // m_shownTab still holds the previous tab, while SelectedDocument already gives the new one.
    // Without the disconnects, page changes in a hidden tab would go on signalling here, and a tab
    // shown a second time would signal twice.
    if (m_shownTab) {
        disconnect(m_shownTab, &PdfTabViewModel::CurrentPageChanged, this, &ReaderPageViewModel::TargetTextChanged);
        disconnect(m_shownTab, &PdfTabViewModel::IsModifiedChanged, this, &ReaderPageViewModel::DocumentTitleChanged);
        // Only the selected tab is on screen: the others keep no page images.
        m_shownTab->SetIsShown(false);
    }
    m_shownTab = SelectedDocument();
    if (m_shownTab) {
        connect(m_shownTab, &PdfTabViewModel::CurrentPageChanged, this, &ReaderPageViewModel::TargetTextChanged);
        // The tab's title carries the changed mark, so it changes with IsModified.
        connect(m_shownTab, &PdfTabViewModel::IsModifiedChanged, this, &ReaderPageViewModel::DocumentTitleChanged);
        m_shownTab->SetIsShown(true);
    }
    // File choosers start beside the document at hand.
    quorin::ui::services::ChooserFolders::SetDocumentFolder(SelectedDocument() && !SelectedDocument()->IsNew()
            ? QFileInfo(SelectedDocument()->Path()).absolutePath()
            : QString());
    m_tabs->SaveSession();
    // The page selection belonged to the previous tab. It is cleared before the signals, because a
    // view that reads TargetText again on them would otherwise get a text based on the old
    // selection.
    m_editing->SetSelectedPages({});
    Q_EMIT SelectedDocumentChanged();
    Q_EMIT DocumentTitleChanged();
    Q_EMIT TargetTextChanged();
    m_editing->RaiseEditState();
}

QString ReaderPageViewModel::TargetText() const
{
    if (!SelectedDocument()) {
        return {};
    }
    const std::vector<int> targets = m_editing->TargetPages(*SelectedDocument());
    const Localizer &texts = Localizer::Current();
    // Page indexes count from 0 and are shown from 1: a single target with index 4 gives the text
    // for page 5, while targets 0, 2 and 3 give the plural text with 3. An empty list takes the
    // plural text with 0.
    return targets.size() == 1 ? texts.Format(QStringLiteral("pdf.pages.target.one"), {targets.front() + 1})
                               : texts.Plural(QStringLiteral("pdf.pages.target.many"), qint64(targets.size()));
}

void ReaderPageViewModel::OnLanguageChanged()
{
    for (PdfTabViewModel *tab : Tabs()) {
        tab->RaiseTexts();
    }
    Q_EMIT TargetTextChanged();
    m_editing->RaiseTexts();
}

QObject *ReaderPageViewModel::Command(const char *name) const
{
    // The name is split at its first dot: "a.b" reads this page's property "a" and asks the
    // feature found there for its command "b". A name without a dot finds nothing.
    const QByteArray path(name);
    const qsizetype dot = path.indexOf('.');
    if (dot < 0) {
        return nullptr;
    }
    const auto *feature = qobject_cast<quorin::ui::commands::FeatureController *>(
        property(path.left(dot).constData()).value<QObject *>());
    // An unknown property, or one that holds no feature controller, leaves the cast null and gives
    // null. The command name is a view into path, which lives until the call returns.
    return feature == nullptr ? nullptr : feature->Command(QByteArrayView(path).sliced(dot + 1));
}

} // namespace lumivelle
