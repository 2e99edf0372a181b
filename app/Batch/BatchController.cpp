/*
 * Gathers files, one action's settings or a list of steps, and an output folder, and turns them
 * into a queued job. Setters store a value and announce it; where validity depends on it, they
 * also raise Problem and the commands' availability, so the page follows without polling.
 * StartAsync takes that state through the password check, PdfBatchSecrets and BuildPayload to the
 * job queue. Settings and workflow files are reached through stores created when needed, while
 * dialogs are awaited as coroutines. After such a wait the page's state may have changed, so it
 * has to be checked again.
 */
#include "app/Batch/BatchController.h"

#include "app/Batch/BatchFile.h"
#include "app/Batch/FolderWatcher.h"
#include "app/Batch/PdfBatchJob.h"
#include "app/Batch/PdfBatchSecrets.h"
#include "app/Batch/PdfFolder.h"
#include "app/Batch/WorkflowStep.h"
#include "app/Batch/WorkflowStore.h"
#include "app/Ocr/OcrLanguageOption.h"
#include "app/Ocr/OcrStore.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "engine/ocr/TesseractOcr.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "ui/OptionalNumber.h"
#include "ui/RelayCommand.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace lumivelle::batch {

namespace {

using quorin::localization::Localizer;
using quorin::ui::RelayCommand;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;

// The default text for page numbers. ApplyAction also compares the stamp text with it to tell an
// untouched default from a text the user typed.
const QString pageNumbersText = QStringLiteral("{n} / {total}");

Localizer &L()
{
    return Localizer::Current();
}

} // namespace

BatchController::BatchController(quorin::ui::hosting::QuorinContext &context, QObject *parent)
    : FeatureController(this, parent)
    , m_context(context)
    , m_files(new quorin::ui::ObjectListModel<BatchFile>(this))
    , m_stampText(pageNumbersText)
    , m_ocrLanguages(new quorin::ui::ObjectListModel<OcrLanguageOption>(this))
    , m_steps(new quorin::ui::ObjectListModel<WorkflowStep>(this))
{
    using namespace quorin::ui::commands;
    // The view passes a step as a QObject pointer inside a QVariant. A parameter of another type
    // gives null here, so RemoveStep and MoveStepUp can be called with null.
    const auto step = [](const QVariant &parameter) { return qobject_cast<WorkflowStep *>(parameter.value<QObject *>()); };
    // The page's commands are its own: none is offered in the palette or bound to keys.
    Declare({
        {"addFilesFromDialogCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return AddFilesFromDialogAsync(); })},
        {"addFolderCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return AddFolderAsync(); })},
        {"removeCommand", nullptr, nullptr, nullptr, nullptr, [this] { return m_selectedFile != nullptr; },
            Plain([this] { RemoveSelectedFile(); })},
        {"clearCommand", nullptr, nullptr, nullptr, nullptr, {}, Plain([this] { m_files->Clear(); })},
        {"chooseFolderCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return ChooseFolderAsync(); })},
        {"openOutputCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return OpenOutputAsync(); })},
        {"chooseTesseractCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return ChooseTesseractAsync(); })},
        {"startCommand", nullptr, nullptr, nullptr, nullptr, [this] { return CanStart(); }, Async([this] { return StartAsync(); })},
        {"addStepCommand", nullptr, nullptr, nullptr, nullptr, [this] { return CanAddStep(); }, Plain([this] { AddStep(); })},
        {"removeStepCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this, step](const QVariant &parameter) { RemoveStep(step(parameter)); })},
        {"moveStepUpCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this, step](const QVariant &parameter) { MoveStepUp(step(parameter)); })},
        {"clearStepsCommand", nullptr, nullptr, nullptr, nullptr, {}, Plain([this] { ClearSteps(); })},
        {"saveWorkflowCommand", nullptr, nullptr, nullptr, nullptr, [this] { return HasSteps(); },
            Async([this] { return SaveWorkflowAsync(); })},
        {"deleteWorkflowCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return DeleteWorkflowAsync(); })},
        {"chooseWatchFolderCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return ChooseWatchFolderAsync(); })},
        {"startWatchingCommand", nullptr, nullptr, nullptr, nullptr, [this] { return CanStartWatching(); },
            Async([this] { return StartWatchingAsync(); })},
        {"stopWatchingCommand", nullptr, nullptr, nullptr, nullptr, {}, Async([this] { return StopWatchingAsync(); })},
    });
    // The selection is dropped before the change is announced, so that selectedFile and
    // removeCommand no longer refer to an entry that has left the list. The commands are refreshed
    // because startCommand needs at least one file.
    connect(m_files, &quorin::ui::ObjectListModelBase::CountChanged, this, [this] {
        if (m_selectedFile != nullptr && m_files->IndexOf(m_selectedFile) < 0) {
            SetSelectedFile(nullptr);
        }
        Q_EMIT FilesChanged();
        RaiseCanExecute();
    });
    // The first step added, or the last one removed, also switches CanStart between checking the
    // output folder alone and checking all settings, so the commands are refreshed too.
    connect(m_steps, &quorin::ui::ObjectListModelBase::CountChanged, this, [this] {
        Q_EMIT StepsChanged();
        RaiseProblem();
    });
    // The texts made here (count, note, problem, watch status) follow a new language at once; the texts
    // already stored (suffix, stamp text, folders) stay as they are.
    connect(&L(), &Localizer::TextsChanged, this, [this] {
        Q_EMIT FilesChanged();
        Q_EMIT ActionIndexChanged();
        Q_EMIT ProblemChanged();
        Q_EMIT IsWatchingChanged();
    });
    // Suffix 0 belongs to the initial action index 0. ApplyAction runs only when the index
    // changes, so the first suffix has to be set here.
    m_suffix = L().Get(QStringLiteral("pdf.batch.suffix.0"));
    m_workflows = Store()->LoadWorkflows();
    ResumeWatching();
}

// Defaulted here and not in the header, because destroying the unique_ptr to FolderWatcher needs
// the complete type, which the header only declares.
BatchController::~BatchController() = default;

// Problem is computed on each read and never stored, so this signal is what makes the view ask
// again. The OCR language options are connected to it as well, since ticking one can make the
// settings valid.
void BatchController::RaiseProblem()
{
    Q_EMIT ProblemChanged();
    RaiseCanExecute();
}

void BatchController::SetSelectedFile(BatchFile *value)
{
    if (value != nullptr && m_files->IndexOf(value) < 0) {
        value = nullptr; // only a listed file can be selected
    }
    // Problem does not depend on the selection, hence the false, but removeCommand does, so the
    // commands are refreshed directly.
    if (Set(m_selectedFile, value, &BatchController::SelectedFileChanged, false)) {
        RaiseCanExecute();
    }
}

QString BatchController::Summary() const
{
    return L().Format(QStringLiteral("pdf.batch.count"), {m_files->Count()});
}

void BatchController::AddFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!IsPdfName(path) || !QFileInfo(path).isFile()) {
            continue;
        }
        // Each accepted file is appended before the next path is checked, so a path that occurs
        // twice in the same call is also listed once.
        bool listed = false;
        for (int row = 0; row < m_files->Count() && !listed; ++row) {
            listed = m_files->At(row)->Path() == path; // Linux names differ by letter case
        }
        if (!listed) {
            m_files->Append(std::make_unique<BatchFile>(path));
        }
    }
    // Only an empty folder is filled in, so a chosen one survives later additions. The folder
    // comes from the first listed file, not the first new one: with /a/x.pdf listed first it is /a
    // plus the localized output name. HasFiles guards At(0) when no path was accepted.
    if (m_outputFolder.isEmpty() && HasFiles()) {
        SetOutputFolder(
            QDir(m_files->At(0)->Folder()).filePath(L().Get(QStringLiteral("pdf.batch.outputName"))));
    }
}

void BatchController::RemoveSelectedFile()
{
    // The selection is a listed file or null, so the index is valid. The count handler set up in
    // the constructor then clears the selection.
    if (m_selectedFile != nullptr) {
        m_files->RemoveAt(m_files->IndexOf(m_selectedFile));
    }
}

void BatchController::AddDropped(const QStringList &paths)
{
    // Folders are expanded in place, keeping the order of the drop. Single files are passed on
    // unchecked, because AddFiles filters out other names, missing files and duplicates.
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            files.append(PdfsIn(path));
        } else {
            files.push_back(path);
        }
    }
    AddFiles(files);
}

QCoro::Task<> BatchController::AddFilesFromDialogAsync()
{
    AddFiles(co_await WhileAlive(this, m_context.Dialogs().OpenFilesAsync(
        L().Get(QStringLiteral("pdf.batch.add")), true, quorin::ui::services::PdfFilter())));
}

QCoro::Task<> BatchController::AddFolderAsync()
{
    const std::optional<QString> folder =
        co_await WhileAlive(this, m_context.Dialogs().OpenFolderAsync(L().Get(QStringLiteral("pdf.batch.addFolder"))));
    if (!folder) {
        co_return;
    }
    // Sorted without regard to letter case, so b.pdf comes before C.pdf; comparing by character
    // code would put the capital first. The list keeps this order, and the job receives its inputs
    // in it.
    QStringList paths = PdfsIn(*folder);
    std::sort(paths.begin(), paths.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    AddFiles(paths);
}

PdfBatchAction BatchController::Action() const
{
    // An index outside 0 to 9 is moved to the nearest end, so -1 gives action 0 and 12 gives
    // action 9. The cast relies on the enum's values running in the same order as the indexes.
    return static_cast<PdfBatchAction>(std::clamp(m_actionIndex, 0, ActionCount - 1));
}

// Does not go through Set, because ApplyAction has to run between storing the index and announcing
// it. Listeners to ActionIndexChanged then already find the new suffix, stamp text and OCR
// languages. Problem comes last, as its checks depend on the action.
void BatchController::SetActionIndex(int value)
{
    if (m_actionIndex == value) {
        return;
    }
    m_actionIndex = value;
    ApplyAction();
    Q_EMIT ActionIndexChanged();
    RaiseProblem();
}

// What a new action brings with it, before its change is announced.
void BatchController::ApplyAction()
{
    SetSuffix(L().Get(QStringLiteral("pdf.batch.suffix.%1").arg(m_actionIndex)));
    if (IsOcr()) {
        LoadOcr();
    }
    // A text the user typed is kept. Switching to the watermark with "{n} / {total}" still in
    // place puts in the watermark default, while "Draft" would stay. Page numbers get their
    // pattern only when the text is empty.
    if (IsWatermark() && m_stampText == pageNumbersText) {
        SetStampText(L().Get(QStringLiteral("pdf.batch.watermark.default")));
    } else if (Action() == PdfBatchAction::PageNumbers && m_stampText.isEmpty()) {
        SetStampText(pageNumbersText);
    }
}

QString BatchController::ActionNote() const
{
    return L().Get(QStringLiteral("pdf.batch.note.%1").arg(m_actionIndex));
}

// In this and the following setters, the last argument of Set tells whether Problem can depend on
// the value. A new setting that Problem reads must pass true, or the message and startCommand
// would stay out of date.
void BatchController::SetLevel(int value)
{
    Set(m_level, value, &BatchController::LevelChanged, false);
}

void BatchController::SetRemoveMetadata(bool value)
{
    Set(m_removeMetadata, value, &BatchController::RemoveMetadataChanged, false);
}

void BatchController::SetOpenPassword(const QString &value)
{
    Set(m_protect.OpenPassword, value, &BatchController::OpenPasswordChanged, true);
}

void BatchController::SetPermissionsPassword(const QString &value)
{
    Set(m_protect.PermissionsPassword, value, &BatchController::PermissionsPasswordChanged, true);
}

void BatchController::SetPrintIndex(int value)
{
    Set(m_protect.PrintIndex, value, &BatchController::PrintIndexChanged, true);
}

void BatchController::SetAllowCopy(bool value)
{
    Set(m_protect.AllowCopy, value, &BatchController::AllowCopyChanged, true);
}

void BatchController::SetAllowEdit(bool value)
{
    Set(m_protect.AllowEdit, value, &BatchController::AllowEditChanged, true);
}

// An empty input password is valid, so Problem does not look at it. A password given here makes
// StartAsync keep a secret for the job even when the action itself needs none.
void BatchController::SetInputPassword(const QString &value)
{
    Set(m_inputPassword, value, &BatchController::InputPasswordChanged, false);
}

void BatchController::SetImageFormat(int value)
{
    Set(m_imageFormat, value, &BatchController::ImageFormatChanged, false);
}

void BatchController::SetResolutionIndex(int value)
{
    Set(m_resolutionIndex, value, &BatchController::ResolutionIndexChanged, false);
}

void BatchController::SetStampText(const QString &value)
{
    Set(m_stampText, value, &BatchController::StampTextChanged, true);
}

void BatchController::SetPositionIndex(int value)
{
    Set(m_positionIndex, value, &BatchController::PositionIndexChanged, false);
}

void BatchController::SetFontSize(std::optional<double> value)
{
    Set(m_fontSize, value, &BatchController::FontSizeChanged, false);
}

QVariant BatchController::FontSizeValue() const
{
    return quorin::ui::OptionalNumber::ToVariant(m_fontSize);
}

// An empty box is stored as no value and not as the default, so the box can stay empty.
// BuildPayload puts in DefaultFontSize when the job is made.
void BatchController::SetFontSizeValue(const QVariant &value)
{
    SetFontSize(quorin::ui::OptionalNumber::FromVariant(value));
}

void BatchController::SetOutputFolder(const QString &value)
{
    Set(m_outputFolder, value, &BatchController::OutputFolderChanged, true);
}

void BatchController::SetSuffix(const QString &value)
{
    Set(m_suffix, value, &BatchController::SuffixChanged, false);
}

void BatchController::SetExistingIndex(int value)
{
    Set(m_existingIndex, value, &BatchController::ExistingIndexChanged, false);
}

QCoro::Task<> BatchController::ChooseFolderAsync()
{
    const std::optional<QString> folder =
        co_await WhileAlive(this, m_context.Dialogs().OpenFolderAsync(L().Get(QStringLiteral("pdf.batch.output"))));
    if (folder) {
        SetOutputFolder(*folder);
    }
}

QCoro::Task<> BatchController::OpenOutputAsync()
{
    // Does nothing when the folder does not exist.
    if (!m_outputFolder.isEmpty() && QFileInfo(m_outputFolder).isDir()) {
        co_await m_context.Dialogs().OpenFolderInSystemAsync(m_outputFolder);
    }
}

// The output folder must be given with its full path: a relative one would land wherever the program
// happened to be started.
QString BatchController::OutputProblem() const
{
    // Trimmed in the same way as in StartAsync, so the path checked here is the path the job gets:
    // " /out " is accepted and used as "/out".
    const QString folder = m_outputFolder.trimmed();
    if (folder.isEmpty()) {
        return L().Get(QStringLiteral("pdf.batch.needFolder"));
    }
    if (QDir::isRelativePath(folder)) {
        return L().Get(QStringLiteral("pdf.batch.needFullFolder"));
    }
    return {};
}

// Reports one problem at a time, and the order of the checks decides which. The output folder
// comes first because it matters for all actions, and CanStart checks it alone when there are
// steps.
QString BatchController::Problem() const
{
    const QString output = OutputProblem();
    if (!output.isEmpty()) {
        return output;
    }
    const PdfBatchAction action = Action();
    if (action == PdfBatchAction::Protect && m_protect.LacksPasswords()) {
        return L().Get(QStringLiteral("pdf.protect.needPassword"));
    }
    // An open password alone satisfies the check above, but a limit on printing, copying or
    // editing also needs the permissions password. With an open password, a limit chosen and no
    // permissions password, this message appears.
    if (action == PdfBatchAction::Protect && m_protect.ChoosesLimit() && m_protect.PermissionsPassword.isEmpty()) {
        return L().Get(QStringLiteral("pdf.protect.needOwner"));
    }
    if (action == PdfBatchAction::RemovePassword && m_protect.PermissionsPassword.isEmpty()) {
        return L().Get(QStringLiteral("pdf.batch.needPermissions"));
    }
    if (action == PdfBatchAction::Ocr && !m_ocrExecutable) {
        return L().Get(QStringLiteral("pdf.ocr.missing.short"));
    }
    // The program was found, so what remains is to have at least one language ticked. An empty
    // list of languages counts as none ticked.
    if (action == PdfBatchAction::Ocr) {
        bool selected = false;
        for (int row = 0; row < m_ocrLanguages->Count() && !selected; ++row) {
            selected = m_ocrLanguages->At(row)->IsSelected();
        }
        if (!selected) {
            return L().Get(QStringLiteral("pdf.ocr.chooseLanguage"));
        }
    }
    const bool stamp = action == PdfBatchAction::PageNumbers || action == PdfBatchAction::Watermark;
    if (stamp && m_stampText.trimmed().isEmpty()) {
        return L().Get(QStringLiteral("pdf.batch.needText"));
    }
    return {};
}

PdfBatchPayload BatchController::BuildPayload(const QStringList &inputs, const QString &outputFolder,
    const QString &secret, std::optional<std::vector<PdfBatchPayload>> steps) const
{
    // The payload carries the settings of all actions, not just the current one. Passwords are
    // left out on purpose: protecting adds only the print, copy and edit choices, and secret is
    // the key under which PdfBatchSecrets holds the passwords.
    const bool watermark = IsWatermark();
    const auto &resolutions = tooldialogs::ExportImagesViewModel::Resolutions;
    PdfBatchPayload payload(Action(), inputs, outputFolder, m_suffix,
        static_cast<PdfBatchExisting>(std::clamp(m_existingIndex, 0, 2)));
    payload.Level = m_level;
    payload.RemoveMetadata = m_removeMetadata;
    payload.ImageFormat = m_imageFormat;
    // Clamped because at() throws for an index outside the table; -1 takes the first resolution
    // and an index past the end takes the last.
    payload.Dpi = resolutions.at(static_cast<size_t>(std::clamp(m_resolutionIndex, 0, int(resolutions.size()) - 1)));
    payload.Quality = 90;
    payload.Text = m_stampText;
    payload.Position = m_positionIndex;
    payload.FontSize = m_fontSize.value_or(DefaultFontSize);
    // The page offers no choice for these looks. A watermark is light grey, 35 % opaque and turned
    // by 45 degrees so that the text under it stays readable; other stamps are dark grey, opaque
    // and upright.
    payload.Color = watermark ? 0xB0B0B0 : 0x444444;
    payload.Opacity = watermark ? 0.35 : 1.0;
    payload.Rotation = watermark ? 45 : 0;
    payload.PrintIndex = m_protect.PrintIndex;
    payload.AllowCopy = m_protect.AllowCopy;
    payload.AllowEdit = m_protect.AllowEdit;
    payload.SecretKey = secret;
    // Codes are collected in list order, which LoadOcr arranges with the languages wanted at that
    // time first.
    QStringList languages;
    for (int row = 0; row < m_ocrLanguages->Count(); ++row) {
        if (m_ocrLanguages->At(row)->IsSelected()) {
            languages.push_back(m_ocrLanguages->At(row)->Code());
        }
    }
    payload.Languages = languages;
    // Empty until LoadOcr has found the program, which is normal for other actions. For OCR,
    // Problem reports the missing program and so prevents the start.
    payload.Tesseract = m_ocrExecutable.value_or(QString());
    payload.ModelFolder = Ocr()->ModelFolder();
    payload.OcrDpi = 300;
    payload.Steps = std::move(steps);
    return payload;
}

std::vector<PdfBatchPayload> BatchController::StepPayloads() const
{
    std::vector<PdfBatchPayload> steps;
    for (int row = 0; row < m_steps->Count(); ++row) {
        steps.push_back(m_steps->At(row)->Settings());
    }
    return steps;
}

// With steps, the steps' own settings are used, but the output folder always counts.
bool BatchController::CanStart() const
{
    return HasFiles() && (HasSteps() ? OutputProblem().isEmpty() : Problem().isEmpty());
}

QCoro::Task<> BatchController::StartAsync()
{
    // Taken before the password prompts, so the workflow that runs is the one on the page when
    // Start was pressed, even if steps change while a prompt is open.
    const std::vector<PdfBatchPayload> steps = StepPayloads();
    const std::optional<Passwords> passwords = co_await PasswordsForStartAsync(steps);
    // CanStart is asked again because the prompts may have stayed open for a while; the files
    // could have been removed or the output folder cleared in the meantime.
    if (!passwords || !CanStart()) {
        co_return;
    }
    // Passwords are kept in memory only when something will use them; otherwise the payload gets
    // an empty key.
    const bool needsKey = IsProtect() || IsRemovePassword() || !passwords->Input.isEmpty() || NeedPasswords(steps);
    const QString key =
        needsKey ? PdfBatchSecrets::Keep(passwords->Input, passwords->Open, passwords->Permissions) : QString();
    QStringList inputs;
    for (int row = 0; row < m_files->Count(); ++row) {
        inputs.push_back(m_files->At(row)->Path());
    }
    PdfBatchPayload payload = BuildPayload(inputs, m_outputFolder.trimmed(), key, std::nullopt);
    QString actionName = L().Get(QStringLiteral("pdf.batch.action.%1").arg(m_actionIndex));
    // A workflow's job takes the last step's settings as its outer payload, with the page's files,
    // output folder, policy for existing results, suffix and key put over them. Steps still holds
    // the whole list: for Compress then Watermark, the outer action is Watermark and Steps
    // contains both.
    if (!steps.empty()) {
        PdfBatchPayload last = steps.back();
        last.Inputs = payload.Inputs;
        last.OutputFolder = payload.OutputFolder;
        last.Existing = payload.Existing;
        last.Suffix = m_suffix;
        last.SecretKey = key;
        last.Steps = steps;
        payload = std::move(last);
        // The index must be tested first: -1 converted to size_t is a huge number, and at() would
        // throw. A workflow without a usable name is shown by its number of steps.
        const bool named = m_selectedWorkflow >= 0 && !m_workflows.at(size_t(m_selectedWorkflow)).Name.isEmpty();
        actionName = named ? m_workflows.at(size_t(m_selectedWorkflow)).Name
                           : L().Plural(QStringLiteral("pdf.workflow.steps"), qint64(steps.size()));
    }
    const QString jobName = L().Format(QStringLiteral("pdf.batch.jobName"),
        {actionName, L().FormatCulture().toString(m_files->Count())});
    (void)m_context.Jobs()->Enqueue(PdfBatchJob::Define(payload, jobName));
    // The job is already queued at this point; without a shell, only the notice is left out.
    quorin::ui::shell::ShellViewModel *shell = m_context.Shell();
    if (shell == nullptr) {
        co_return;
    }
    // Captures the shell and not this page, because the notice can still be clicked after the page
    // is gone.
    auto *showJobs = new RelayCommand([shell] { shell->Navigate(QStringLiteral("jobs")); });
    quorin::ui::shell::NotificationItem *notice = shell->Notify(NotificationSeverity::Info,
        L().Get(QStringLiteral("pdf.batch.started.title")), jobName,
        {quorin::ui::shell::NotificationAction {
            .Text = L().Get(QStringLiteral("pdf.batch.showJobs")), .Command = showJobs, .IsPrimary = true}});
    showJobs->setParent(notice); // the notice keeps its action for as long as it is listed
}

QCoro::Task<std::optional<BatchController::Passwords>> BatchController::PasswordsForStartAsync(
    std::vector<PdfBatchPayload> steps)
{
    // Starts from what the page holds and asks only for what is missing. Without steps the checks
    // below are all false, so the page's passwords are returned as they are; Problem has already
    // checked them. The steps are taken by value so that they outlive the waits in this coroutine.
    Passwords passwords {m_inputPassword, m_protect.OpenPassword, m_protect.PermissionsPassword};
    const bool protects = std::any_of(
        steps.begin(), steps.end(), [](const PdfBatchPayload &step) { return step.Action == PdfBatchAction::Protect; });
    const bool removes = std::any_of(steps.begin(), steps.end(),
        [](const PdfBatchPayload &step) { return step.Action == PdfBatchAction::RemovePassword; });
    // One of the two passwords is enough for protecting, so this asks only when both are missing.
    // An empty answer is not a cancel: it leads on to the question for the permissions password.
    if (protects && passwords.Open.isEmpty() && passwords.Permissions.isEmpty()) {
        const std::optional<QString> open = co_await AskPasswordAsync(QStringLiteral("pdf.batch.passwords.open"));
        if (!open) {
            co_return std::nullopt;
        }
        passwords.Open = *open;
    }
    const auto limits = [](const PdfBatchPayload &step) {
        return step.Action == PdfBatchAction::Protect && step.ProtectChoices().ChoosesLimit();
    };
    const bool limited = std::any_of(steps.begin(), steps.end(), limits);
    // Evaluated after the first prompt, as it depends on that answer. For a protect step without
    // limits, answering "abc" ends the questions, while an empty answer makes the permissions
    // password necessary.
    const bool needsOwner = removes || limited || (protects && passwords.Open.isEmpty());
    if (needsOwner && passwords.Permissions.isEmpty()) {
        const std::optional<QString> owner = co_await AskPasswordAsync(QStringLiteral("pdf.batch.passwords.owner"));
        if (!owner) {
            co_return std::nullopt;
        }
        passwords.Permissions = *owner;
    }
    // The question was answered with nothing. The warning names the strictest need first: removing
    // a password, then a chosen limit, then protecting without any password at all.
    if (needsOwner && passwords.Permissions.isEmpty()) {
        const QString problem = removes ? QStringLiteral("pdf.batch.needPermissions")
            : limited                   ? QStringLiteral("pdf.protect.needOwner")
                                        : QStringLiteral("pdf.protect.needPassword");
        Warn(QStringLiteral("pdf.batch.passwords.title"), problem);
        co_return std::nullopt;
    }
    co_return passwords;
}

// A masked prompt for one password of the workflow; nothing when cancelled.
QCoro::Task<std::optional<QString>> BatchController::AskPasswordAsync(QString messageKey)
{
    co_return co_await WhileAlive(this, m_context.Dialogs().PromptPasswordAsync(
        L().Get(QStringLiteral("pdf.batch.passwords.title")), L().Get(messageKey)));
}

bool BatchController::NeedPasswords(const std::vector<PdfBatchPayload> &steps)
{
    return std::any_of(steps.begin(), steps.end(), [](const PdfBatchPayload &step) {
        return step.Action == PdfBatchAction::Protect || step.Action == PdfBatchAction::RemovePassword;
    });
}

void BatchController::LoadOcr()
{
    const std::unique_ptr<OcrStore> store = Ocr();
    const OcrSettings settings = store->Load();
    const std::optional<QString> executable = OcrStore::Locate(settings);
    // Announced only on a change, as this runs each time OCR is chosen and again after a new
    // folder is picked.
    if (m_ocrExecutable != executable) {
        m_ocrExecutable = executable;
        Q_EMIT OcrExecutableChanged();
    }
    // The ticks are read before Reset replaces the options below, so choices made on the page
    // survive a reload.
    QStringList wanted;
    for (int row = 0; row < m_ocrLanguages->Count(); ++row) {
        if (m_ocrLanguages->At(row)->IsSelected()) {
            wanted.push_back(m_ocrLanguages->At(row)->Code());
        }
    }
    // The saved languages count only while the list is empty. If options exist but none is ticked,
    // the saved ones are not brought back and "eng" is used instead.
    if (m_ocrLanguages->Count() == 0) {
        wanted = settings.Languages.value_or(QStringList());
    }
    if (wanted.isEmpty()) {
        wanted.push_back(QStringLiteral("eng"));
    }
    QStringList codes = quorin::pdfengine::ocr::TesseractOcr::AvailableLanguages(m_ocrExecutable, store->ModelFolder());
    QCollator collator(L().FormatCulture());
    // Wanted languages come first, and within each group the display names are sorted by the rules
    // of the current culture. With "fra" wanted, French precedes English and German although its
    // name sorts between them.
    std::stable_sort(codes.begin(), codes.end(), [&](const QString &a, const QString &b) {
        if (wanted.contains(a) != wanted.contains(b)) {
            return wanted.contains(a);
        }
        return collator.compare(OcrLanguageOption::NameOf(a), OcrLanguageOption::NameOf(b)) < 0;
    });
    // A wanted language that is not installed gets no option. If "eng" is the only one wanted and
    // is missing, nothing is ticked and Problem asks for a language.
    std::vector<std::unique_ptr<OcrLanguageOption>> options;
    for (const QString &code : codes) {
        auto option = std::make_unique<OcrLanguageOption>(code, OcrLanguageOption::NameOf(code));
        // Set before the signal is connected, so filling the list does not raise Problem for each
        // ticked language; one call after Reset covers them all.
        option->SetIsSelected(wanted.contains(code));
        connect(option.get(), &OcrLanguageOption::IsSelectedChanged, this, &BatchController::RaiseProblem);
        options.push_back(std::move(option));
    }
    m_ocrLanguages->Reset(std::move(options));
    RaiseProblem();
}

QCoro::Task<> BatchController::ChooseTesseractAsync()
{
    const std::optional<QString> folder =
        co_await WhileAlive(this, m_context.Dialogs().OpenFolderAsync(L().Get(QStringLiteral("pdf.ocr.chooseFolder"))));
    if (!folder) {
        co_return;
    }
    // Checked before anything is saved, so a folder without Tesseract leaves the stored path as it
    // was.
    if (!quorin::pdfengine::ocr::TesseractOcr::Locate(*folder)) {
        Warn(QStringLiteral("pdf.ocr.missing.title"), QStringLiteral("pdf.ocr.notInFolder"));
        co_return;
    }
    // The stored settings are loaded and only the path is changed, which keeps the saved
    // languages. LoadOcr reads the settings from the store again, so it has to wait until the save
    // is done.
    const std::unique_ptr<OcrStore> store = Ocr();
    OcrSettings settings = store->Load();
    settings.TesseractPath = *folder;
    co_await WhileAlive(this, store->SaveAsync(settings));
    LoadOcr();
}

// Takes text keys, not finished texts. Without a shell the warning is dropped, so callers must
// stop by themselves and not rely on it being seen.
void BatchController::Warn(const QString &titleKey, const QString &messageKey) const
{
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(NotificationSeverity::Warning, L().Get(titleKey), L().Get(messageKey));
    }
}

// Creates a new store on each call, owned by the caller; the page keeps the loaded workflows in
// m_workflows, not the store.
std::unique_ptr<WorkflowStore> BatchController::Store() const
{
    return std::make_unique<WorkflowStore>(
        QDir(m_context.Paths().Data()).filePath(QStringLiteral("pdf")), m_context.CreateLogger(QStringLiteral("Batch")));
}

// Uses a subfolder of the workflow store's folder. LoadOcr keeps one instance for its whole run,
// so the settings and the model folder come from the same store.
std::unique_ptr<OcrStore> BatchController::Ocr() const
{
    return std::make_unique<OcrStore>(QDir(m_context.Paths().Data()).filePath(QStringLiteral("pdf/ocr")),
        m_context.CreateLogger(QStringLiteral("Batch")));
}

} // namespace lumivelle::batch
