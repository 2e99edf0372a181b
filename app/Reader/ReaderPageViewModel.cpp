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

#include <QFileInfo>

#include <functional>
#include <variant>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::CommandKind;
using reader::Enabling;
using reader::PdfTabViewModel;

const QString fileKind = QString::fromLatin1(quorin::storage::RecentItemsStore::FileKind);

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
          [this](QString path) -> QCoro::Task<> { (void)co_await OpenPathAsync(std::move(path), std::nullopt, true); },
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
    CreateCommands();
    connect(Documents(), &reader::TabListModel::CountChanged, this, &ReaderPageViewModel::DocumentsChanged);
    // The open tabs reopen their documents by themselves on their next request; the line says why a
    // page may take a moment. The handler may run on any thread; the logger is thread-safe.
    m_shared->Client()->AddWorkerRestartedHandler(
        [logger = m_shared->Logger()] { logger->Warning(u"PDF worker restarted after it stopped unexpectedly"); });
    AwaitFirstScreen();
    if (!m_isSecondary) {
        // Posted, so that it runs once the pages exist and the shell is built.
        QMetaObject::invokeMethod(
            this,
            [this] { quorin::ui::StartAndReport(RestoreSessionAsync(), QStringLiteral("restoring the workspace")); },
            Qt::QueuedConnection);
    }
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
    m_notes = new marks::NotesController(*m_shared, *m_marks, this);
    // The selected content object or link is tried before a selected form field (the forms feature joins
    // the shared selection next).
    m_content = new content::ContentController(
        *m_shared, *m_marks, *m_navigation, [this] { m_forms->SetIsEditingFields(false); }, this);
    m_forms = new forms::FormsController(*m_shared, *m_marks, this);
    m_signatures = new signatures::SignaturesController(
        *m_shared, *m_marks,
        [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); }, this);
    m_certificateSigning = new signing::CertificateSigningController(
        *m_shared, *m_marks, *m_signatures, *m_versions,
        [this](QObject *model, const char *view) { return m_tools->PresentToolDialogAsync(model, view); }, this);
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
            (void)co_await CreateDocumentAsync(std::move(request), std::move(name));
        },
        .Repair
        = [this](PdfTabViewModel *tab) -> QCoro::Task<> { (void)co_await m_tools->RepairAsync(tab, std::nullopt); },
        .AcceptOutput = [this](const QString &path) { return AcceptOutput(path); },
    };
}

void ReaderPageViewModel::OrganizeCurrent()
{
    if (const PdfTabViewModel *tab = SelectedDocument()) {
        Q_EMIT OrganizeRequested(tab->WorkingPath(), QFileInfo(tab->Path()).fileName());
    }
}

quorin::ui::RelayCommand *ReaderPageViewModel::OrganizeCurrentCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("organizeCurrentCommand");
}

std::vector<quorin::ui::commands::FeatureController *> ReaderPageViewModel::Features() const
{
    return {m_printing, m_versions, m_navigation, m_editing, m_ocr, m_marks, m_notes, m_forms, m_signatures, m_search,
        m_export, m_redaction, m_panels, m_tools, m_certificateSigning, m_content};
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
    SaveSession();
    m_editing->SetSelectedPages({});
    Q_EMIT SelectedDocumentChanged();
    Q_EMIT DocumentTitleChanged();
    Q_EMIT TargetTextChanged();
    m_editing->RaiseEditState();
    RaiseCanExecute(Enabling::CanOpenInNewWindow);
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

std::vector<quorin::storage::RecentItem> ReaderPageViewModel::RecentFiles() const
{
    return Context().RecentItems().List(fileKind);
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
    case Enabling::CanOpenInNewWindow:
        return canOpenInNewWindow(nullptr);
    default:
        // The state these rules read belongs to operations that are not built yet, so no command of
        // theirs exists to ask.
        return false;
    }
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::OpenCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("openCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::OpenRecentCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("openRecentCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CloseCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("closeCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CloseCurrentCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("closeCurrentCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CloseAllCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("closeAllCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CloseOthersCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("closeOthersCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CloseToTheRightCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("closeToTheRightCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CopyTabPathCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("copyTabPathCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RevealTabCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("revealTabCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::TogglePinCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("togglePinCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::ShowTabPropertiesCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("showTabPropertiesCommand");
}

quorin::ui::RelayCommand *ReaderPageViewModel::OpenInNewWindowCommand() const
{
    return CommandAs<quorin::ui::RelayCommand>("openInNewWindowCommand");
}

// The tab strip.

void ReaderPageViewModel::AddTab(PdfTabViewModel *tab)
{
    tab->setParent(this);
    Documents()->Append(tab);
    SaveSession();
}

void ReaderPageViewModel::MoveTab(int from, int to)
{
    Documents()->Move(from, to);
    SaveSession();
}

void ReaderPageViewModel::DetachTab(PdfTabViewModel *tab)
{
    const bool moveSelection = SelectedDocument() == tab || !SelectedDocument();
    const int index = Documents()->IndexOf(tab);
    Documents()->RemoveAt(index);
    if (moveSelection) {
        const int count = Documents()->Count();
        SetSelectedDocument(count == 0 ? nullptr : Documents()->At(std::min(index, count - 1)));
    }
    SaveSession();
}

namespace {

template<typename Member>
AsyncOperation WithTab(Member member)
{
    return [member](ReaderPageViewModel &reader, QVariant parameter) -> QCoro::Task<> {
        co_await (reader.*member)(qobject_cast<PdfTabViewModel *>(parameter.value<QObject *>()));
    };
}

template<typename Member>
PlainOperation WithTabNow(Member member)
{
    return [member](ReaderPageViewModel &reader, const QVariant &parameter) {
        (reader.*member)(qobject_cast<PdfTabViewModel *>(parameter.value<QObject *>()));
    };
}

PlainOperation Now(void (ReaderPageViewModel::*member)())
{
    return [member](ReaderPageViewModel &reader, const QVariant &) { (reader.*member)(); };
}

std::vector<Operation> Operations()
{
    using R = ReaderPageViewModel;
    return {
        {"togglePinCommand", WithTabNow(&R::TogglePin)},
        {"showTabPropertiesCommand", WithTabNow(&R::ShowTabProperties)},
        {"openInNewWindowCommand", WithTabNow(&R::OpenInNewWindow)},
        {"openCommand", AsyncOperation([](R &reader, QVariant) { return reader.OpenAsync(); })},
        {"closeCurrentCommand", AsyncOperation([](R &reader, QVariant) { return reader.CloseCurrentAsync(); })},
        {"closeAllCommand", AsyncOperation([](R &reader, QVariant) { return reader.CloseAllAsync(); })},
        {"closeCommand", WithTab(&R::CloseAsync)},
        {"openRecentCommand",
            AsyncOperation([](R &reader, QVariant item) { return reader.OpenRecentAsync(std::move(item)); })},
        {"closeOthersCommand", WithTab(&R::CloseOthersAsync)},
        {"closeToTheRightCommand", WithTab(&R::CloseToTheRightAsync)},
        {"copyTabPathCommand", WithTab(&R::CopyTabPathAsync)},
        {"revealTabCommand", WithTab(&R::RevealTabAsync)},
        // Handing the document to the organizer.
        {"organizeCurrentCommand", Now(&R::OrganizeCurrent)},
    };
}

} // namespace

} // namespace lumivelle
