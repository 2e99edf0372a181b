#include "app/Reader/ReaderPageViewModel.h"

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

#include <functional>
#include <variant>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::CommandKind;
using reader::Enabling;
using reader::PdfTabViewModel;

using PlainOperation = std::function<void(ReaderPageViewModel &reader, const QVariant &parameter)>;
using AsyncOperation = std::function<QCoro::Task<>(ReaderPageViewModel &reader, QVariant parameter)>;

struct Operation {
    const char *Name;
    std::variant<PlainOperation, AsyncOperation> Run;
};

// The operations built so far, by command property name; the command table says how each runs and when
// it is enabled. A command whose operation is not here is not offered anywhere.
std::vector<Operation> Operations();

} // namespace

ReaderPageViewModel::ReaderPageViewModel(quorin::ui::hosting::QuorinContext &context,
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, bool isSecondary, QObject *parent)
    : ReaderPageViewModel(
        context, std::move(client), reader::ReaderPrintServices::Application(context), isSecondary, parent)
{ }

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
    , m_ocr(new OcrController(
          *m_shared, [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); },
          this))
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
    InitMarks();
    m_panels = new panels::PanelsController(*m_shared, *m_notes,
        {
            .Load = [this] { return m_state->LoadRibbon(); },
            .Save = [this](const reader::RibbonState &state) { m_state->SaveRibbon(state); },
        },
        this);
    m_tabs = new tabs::TabsController(*m_shared, MakeTabsServices(), m_isSecondary, this);
    CreateCommands();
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
    m_awaitsFirstDocument = true;
    FirstScreen::AfterShown(QStringLiteral("showing the reader's empty state"), [self = QPointer(this)] {
        if (self) {
            self->m_awaitsFirstDocument = false;
            Q_EMIT self->AwaitsFirstDocumentChanged();
        }
    });
}

void ReaderPageViewModel::InitMarks()
{
    m_marks = new marks::MarksController(*m_shared, this);
    connect(m_marks, &marks::MarksController::ToolChanged, this, &ReaderPageViewModel::ToolChanged);
    m_notes = new marks::NotesController(*m_shared, *m_marks, this);
    using Change = reader::SelectableItems::Change;
    // A selected content object or link is tried before a selected form field (the forms feature adds its
    // own next).
    m_shared->AddSelectables({
        [this] { return HasSelectedContent() || HasSelectedLink(); },
        [this] { ClearContentSelection(); },
        [this] { ShowContentFrame(); },
        [this](double dx, double dy) -> Change {
            return m_selectedContent ? Change(MoveSelectedContentAsync(dx, dy)) : std::nullopt;
        },
        [](reader::MarkFrame) -> Change { return std::nullopt; },
        [this]() -> Change {
            return m_selectedContent || m_selectedLink ? Change(DeleteSelectedContentAsync()) : std::nullopt;
        },
        [this](reader::PdfPageViewModel *page, reader::MarkTool tool, std::vector<QPointF> points) -> Change {
            return tool == reader::MarkTool::Link ? Change(AddLinkAsync(page, std::move(points), std::nullopt))
                                                  : std::nullopt;
        },
    });
    m_forms = new forms::FormsController(*m_shared, *m_marks, this);
    m_signatures = new signatures::SignaturesController(
        *m_shared, *m_marks,
        [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); }, this);
    // A signature or a stamp waiting for its click replaces a certificate that waited.
    connect(m_signatures, &signatures::SignaturesController::PlacingBegins, this,
        &ReaderPageViewModel::ReleasePendingCertificate);
}

QCoro::Task<bool> ReaderPageViewModel::SaveMarksAsync(
    std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)
{
    return m_marks->SaveMarksAsync(std::move(edits), pageIndex, std::move(selectId));
}

exporting::ExportHooks ReaderPageViewModel::MakeExportHooks()
{
    return {
        .PresentDialog
        = [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); },
        .Create = [this](quorin::pdfengine::creation::PdfCreateRequest request, QString name) -> QCoro::Task<> {
            (void)co_await m_tabs->CreateDocumentAsync(std::move(request), std::move(name));
        },
        .Repair = [this](PdfTabViewModel *tab) -> QCoro::Task<> {
            (void)co_await m_tools->RepairAsync(tab, std::nullopt);
        },
        .AcceptOutput = [this](const QString &path) { return AcceptOutput(path); },
    };
}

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
    if (tab == nullptr || IsBusy() || !IsOpen(tab)) {
        return nullptr;
    }
    m_tabs->DetachTab(tab);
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
        m_search, m_export, m_redaction, m_panels, m_tools};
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

void ReaderPageViewModel::SetSelectedDocument(PdfTabViewModel *tab)
{
    m_shared->SelectTab(tab);
}

void ReaderPageViewModel::OnSelectedTabChanged()
{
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

// The commands.

QObject *ReaderPageViewModel::Command(const char *name) const
{
    const QByteArray path(name);
    const qsizetype dot = path.indexOf('.');
    if (dot < 0) {
        return m_commands.value(path);
    }
    const auto *feature = qobject_cast<quorin::ui::commands::FeatureController *>(
        property(path.left(dot).constData()).value<QObject *>());
    return feature == nullptr ? nullptr : feature->Command(QByteArrayView(path).sliced(dot + 1));
}

void ReaderPageViewModel::CreateCommands()
{
    for (const Operation &operation : Operations()) {
        const std::optional<reader::CommandRow> row = reader::ReaderCommandTable::Find(operation.Name);
        Q_ASSERT(row.has_value());
        const Enabling rule = row->Enabled;
        auto enabled = [this, rule] { return IsEnabled(rule); };
        QObject *command = nullptr;
        if (const auto *plain = std::get_if<PlainOperation>(&operation.Run)) {
            Q_ASSERT(row->Kind == CommandKind::Plain || row->Kind == CommandKind::PlainWithParameter);
            command = new quorin::ui::RelayCommand(
                [this, run = *plain](const QVariant &parameter) { run(*this, parameter); }, enabled, this);
        } else {
            Q_ASSERT(row->Kind == CommandKind::Async || row->Kind == CommandKind::AsyncWithParameter);
            command = new quorin::ui::AsyncRelayCommand(
                [this, run = std::get<AsyncOperation>(operation.Run)](
                    QVariant parameter, std::stop_token) { return run(*this, std::move(parameter)); },
                enabled, this);
        }
        command->setObjectName(QString::fromLatin1(row->Name));
        m_commands.insert(QByteArray(row->Name), command);
    }
}

void ReaderPageViewModel::RaiseCanExecute(Enabling rule) const
{
    for (const reader::CommandRow &row : reader::ReaderCommandTable::Rows()) {
        if (row.Enabled != rule) {
            continue;
        }
        QObject *command = Command(row.Name);
        if (auto *plain = qobject_cast<quorin::ui::RelayCommand *>(command)) {
            plain->RaiseCanExecuteChanged();
        } else if (auto *async = qobject_cast<quorin::ui::AsyncRelayCommand *>(command)) {
            async->RaiseCanExecuteChanged();
        }
    }
}

bool ReaderPageViewModel::IsEnabled(Enabling rule) const
{
    switch (rule) {
    case Enabling::Always:
        return true;
    // The content-editing area.
    case Enabling::ContentTextSelected:
        return IsTextContentSelected();
    case Enabling::ContentImageSelected:
        return IsImageContentSelected();
    default:
        // The state these rules read belongs to operations that are not built yet, so no command of
        // theirs exists to ask.
        return false;
    }
}

namespace {

AsyncOperation Later(QCoro::Task<> (ReaderPageViewModel::*member)())
{
    return [member](ReaderPageViewModel &reader, QVariant) { return (reader.*member)(); };
}

std::vector<Operation> Operations()
{
    using R = ReaderPageViewModel;
    return {
        // The content-editing area.
        {"editContentTextCommand", Later(&R::EditContentTextAsync)},
        {"replaceContentImageCommand", Later(&R::ReplaceContentImageAsync)},
        // The certificate-signing area.
        {"signWithCertificateCommand", Later(&R::SignWithCertificateAsync)},
    };
}

} // namespace

} // namespace lumivelle
