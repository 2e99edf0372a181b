// The batch page's workflow steps, saved workflows and watched folder.

#include "app/Batch/BatchController.h"

#include "app/Batch/FolderWatcher.h"
#include "app/Batch/PdfBatchJob.h"
#include "app/Batch/WorkflowStep.h"
#include "app/Batch/WorkflowStore.h"
#include "platform/core/Errors.h"
#include "platform/core/logging/Logging.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace lumivelle::batch {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::WhileAlive;
using quorin::ui::shell::NotificationSeverity;

Localizer &L()
{
    return Localizer::Current();
}

bool IsFinal(const WorkflowStep &step)
{
    return PdfBatchPayload::IsFinal(step.Settings().Action);
}

// A folder's full path without trailing separators, for comparing two folders.
QString FullFolder(const QString &folder)
{
    QString path = QFileInfo(folder).absoluteFilePath();
    // The length check keeps the root folder: "/" stays "/", while "/data/in//" is cut to
    // "/data/in".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return QDir::cleanPath(path);
}

} // namespace

// A step can be added while the current settings have no problem and the list does not already end
// in a final step. Looking at the last step is enough because a final step never leaves the end of
// the list.
bool BatchController::CanAddStep() const
{
    if (!Problem().isEmpty()) {
        return false;
    }
    if (HasSteps() && IsFinal(*m_steps->At(m_steps->Count() - 1))) {
        return false;
    }
    // Removing a password is allowed only as the first step, so with one or more steps listed it
    // is refused.
    return !IsRemovePassword() || !HasSteps();
}

void BatchController::AddStep()
{
    if (CanAddStep()) {
        m_steps->Append(std::make_unique<WorkflowStep>(BuildPayload({}, {}, {}, std::nullopt)));
    }
}

void BatchController::RemoveStep(const WorkflowStep *step)
{
    const int row = step == nullptr ? -1 : m_steps->IndexOf(step);
    if (row >= 0) {
        m_steps->RemoveAt(row);
    }
}

void BatchController::MoveStepUp(const WorkflowStep *step)
{
    const int row = step == nullptr ? -1 : m_steps->IndexOf(step);
    // Row 0 has nothing above it and -1 means the step is not in the list. A final step must stay
    // last, which CanAddStep counts on.
    if (row <= 0 || IsFinal(*step)) {
        return;
    }
    m_steps->Move(row, row - 1);
    Q_EMIT StepsChanged();
    RaiseProblem();
}

void BatchController::ClearSteps()
{
    m_steps->Clear();
    // Index -1 loads nothing, so the list stays empty; it also lets the same workflow be picked
    // again and reloaded.
    SetSelectedWorkflowIndex(-1);
}

// The names keep the order of m_workflows, so a row in this list is the index that
// SetSelectedWorkflowIndex takes.
QStringList BatchController::WorkflowNames() const
{
    QStringList names;
    for (const SavedWorkflow &workflow : m_workflows) {
        names.push_back(workflow.Name);
    }
    return names;
}

// Selecting a workflow replaces the steps and suffix with the saved ones; -1 leaves both as they
// are. An index outside the list counts as -1: with three workflows, 3 becomes -1. Selecting the
// current index again returns early without reloading, so a caller that needs a reload must reset
// m_selectedWorkflow first.
void BatchController::SetSelectedWorkflowIndex(int value)
{
    if (value < -1 || value >= int(m_workflows.size())) {
        value = -1;
    }
    if (m_selectedWorkflow == value) {
        return;
    }
    m_selectedWorkflow = value;
    if (value >= 0) {
        const SavedWorkflow &workflow = m_workflows.at(size_t(value));
        std::vector<std::unique_ptr<WorkflowStep>> steps;
        for (const PdfBatchPayload &settings : workflow.Steps) {
            steps.push_back(std::make_unique<WorkflowStep>(settings));
        }
        m_steps->Reset(std::move(steps));
        Q_EMIT StepsChanged();
        RaiseProblem();
        SetSuffix(workflow.Suffix);
    }
    Q_EMIT SelectedWorkflowChanged();
}

QCoro::Task<> BatchController::SaveWorkflowAsync()
{
    const QString current = m_selectedWorkflow >= 0 ? m_workflows.at(size_t(m_selectedWorkflow)).Name : QString();
    const std::optional<QString> answer = co_await WhileAlive(this, m_context.Dialogs().PromptAsync(
        L().Get(QStringLiteral("pdf.workflow.save")), L().Get(QStringLiteral("pdf.workflow.save.message")), current));
    // A cancelled prompt and a blank name both end here with nothing saved.
    if (!answer || answer->trimmed().isEmpty()) {
        co_return;
    }
    co_await SaveWorkflowAsAsync(answer->trimmed());
}

// Saves the current steps and suffix under the name, replacing a workflow whose name differs at
// most by letter case: saving "invoices" over "Invoices" keeps its row but takes the new spelling.
// The name is passed by value because it is still used after the coroutine has been suspended.
QCoro::Task<> BatchController::SaveWorkflowAsAsync(QString name)
{
    SavedWorkflow workflow {name, m_suffix, StepPayloads()};
    const auto same = std::find_if(m_workflows.begin(), m_workflows.end(),
        [&name](const SavedWorkflow &saved) { return saved.Name.compare(name, Qt::CaseInsensitive) == 0; });
    // Worked out before push_back, which may invalidate the iterator. A new workflow gets the old
    // size as its row: with three saved, it becomes row 3.
    const int row = same == m_workflows.end() ? int(m_workflows.size()) : int(same - m_workflows.begin());
    if (same == m_workflows.end()) {
        m_workflows.push_back(workflow);
    } else {
        *same = workflow;
    }
    // The list changed under the selection: it is set again below, which reloads the steps.
    m_selectedWorkflow = -1;
    Q_EMIT WorkflowsChanged();
    Q_EMIT SelectedWorkflowChanged();
    // If saving throws, the lines below do not run: nothing is selected and no success message
    // appears.
    co_await WhileAlive(this, Store()->SaveWorkflowsAsync(m_workflows));
    SetSelectedWorkflowIndex(row);
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(NotificationSeverity::Success,
            L().Format(QStringLiteral("pdf.workflow.savedName"), {name}),
            L().Plural(QStringLiteral("pdf.workflow.steps"), qint64(workflow.Steps.size())));
    }
}

QCoro::Task<> BatchController::DeleteWorkflowAsync()
{
    if (m_selectedWorkflow < 0) {
        co_return;
    }
    m_workflows.erase(m_workflows.begin() + m_selectedWorkflow);
    // Cleared before the signals, since the old index would now mean the following workflow or lie
    // past the end. The steps on the page stay.
    m_selectedWorkflow = -1;
    Q_EMIT WorkflowsChanged();
    Q_EMIT SelectedWorkflowChanged();
    co_await Store()->SaveWorkflowsAsync(m_workflows);
}

void BatchController::SetWatchFolder(const QString &value)
{
    if (Set(m_watchFolder, value, &BatchController::WatchFolderChanged, false)) {
        // CanStartWatching depends on the folder, so commands must be checked again when it
        // changes.
        RaiseCanExecute();
    }
}

void BatchController::SetIntervalMinutes(int value)
{
    // The value is not limited here; StartWatchingAsync and ResumeWatching clamp it before it
    // reaches the watcher.
    Set(m_intervalMinutes, value, &BatchController::IntervalMinutesChanged, false);
}

void BatchController::SetIsWatching(bool value)
{
    if (Set(m_isWatching, value, &BatchController::IsWatchingChanged, false)) {
        RaiseCanExecute();
    }
}

QString BatchController::WatchStatus() const
{
    if (!m_isWatching) {
        return L().Get(QStringLiteral("pdf.watch.off"));
    }
    return L().Format(QStringLiteral("pdf.watch.on"), {m_watchFolder, m_intervalMinutes});
}

// Listed steps are enough to start; without them the page's current settings are used as the
// single step, so those must have no problem.
bool BatchController::CanStartWatching() const
{
    return !m_isWatching && !m_watchFolder.isEmpty() && (HasSteps() || Problem().isEmpty());
}

QCoro::Task<> BatchController::ChooseWatchFolderAsync()
{
    const std::optional<QString> folder =
        co_await WhileAlive(this, m_context.Dialogs().OpenFolderAsync(L().Get(QStringLiteral("pdf.watch.choose"))));
    if (folder) {
        SetWatchFolder(*folder);
    }
}

// Checks the steps and folders, stores the settings and only then starts the watcher. Each failed
// check warns and returns before anything is stored, so earlier stored settings stay untouched.
QCoro::Task<> BatchController::StartWatchingAsync()
{
    std::vector<PdfBatchPayload> steps = StepPayloads();
    if (steps.empty()) {
        steps.push_back(BuildPayload({}, {}, {}, std::nullopt));
    }
    const QString title = QStringLiteral("pdf.watch.title");
    if (NeedPasswords(steps)) {
        Warn(title, QStringLiteral("pdf.watch.noPasswords"));
        co_return;
    }
    if (!QFileInfo(m_watchFolder).isDir()) {
        Warn(title, QStringLiteral("pdf.watch.missing"));
        co_return;
    }
    const QString typed = m_outputFolder.trimmed();
    // With no output folder typed, results go to a subfolder of the watched folder. The watcher
    // does not see files there, because an inotify watch covers only the folder's direct entries.
    const QString output =
        typed.isEmpty() ? QDir(m_watchFolder).filePath(L().Get(QStringLiteral("pdf.batch.outputName"))) : typed;
    // Linux names differ by letter case: two folders are the same only when their paths are.
    if (FullFolder(output) == FullFolder(m_watchFolder)) {
        // Results written into the watched folder could be picked up as new PDFs and processed
        // again.
        Warn(title, QStringLiteral("pdf.watch.sameFolder"));
        co_return;
    }
    const QString name = m_selectedWorkflow >= 0 ? m_workflows.at(size_t(m_selectedWorkflow)).Name : QString();
    const WatchSettings settings {true, m_watchFolder, output,
        std::clamp(m_intervalMinutes, MinIntervalMinutes, MaxIntervalMinutes), SavedWorkflow {name, m_suffix, steps}};
    // Stored as enabled before watching begins, so that ResumeWatching can pick it up later; if
    // storing throws, Watch is not called.
    co_await WhileAlive(this, Store()->SaveWatchAsync(settings));
    Watch(settings);
}

QCoro::Task<> BatchController::StopWatchingAsync()
{
    // Destroying the watcher waits for its thread to end, so no further file is reported after
    // this line.
    m_watcher.reset();
    SetIsWatching(false);
    const std::unique_ptr<WorkflowStore> store = Store();
    WatchSettings stored = store->LoadWatch();
    // Only the flag changes: the folder, interval and steps stay stored, and ResumeWatching still
    // restores the first two to the page.
    stored.Enabled = false;
    co_await store->SaveWatchAsync(stored);
}

void BatchController::ResumeWatching()
{
    const WatchSettings stored = Store()->LoadWatch();
    m_watchFolder = stored.Folder;
    m_intervalMinutes = std::clamp(stored.IntervalMinutes, MinIntervalMinutes, MaxIntervalMinutes);
    // The folder and interval are restored above even when watching was off, the folder is gone or
    // no steps were stored.
    if (!stored.Enabled || !QFileInfo(stored.Folder).isDir() || stored.Workflow.Steps.empty()) {
        return;
    }
    try {
        Watch(stored);
    } catch (const quorin::core::IOException &error) {
        // The page opens all the same; starting to watch again reports the reason.
        m_context.CreateLogger(QStringLiteral("Batch"))->Warning(error, u"The watched folder {Folder} could not be watched again", stored.Folder);
    }
}

// Replaces any running watcher. The settings are captured by value, so later edits on the page do
// not affect files found by this watcher; they apply once watching is started again.
void BatchController::Watch(const WatchSettings &settings)
{
    m_watcher.reset();
    SetWatchFolder(settings.Folder);
    SetIntervalMinutes(settings.IntervalMinutes);
    // The watcher calls back on its own thread and only posts the file here; it is disposed (waiting for
    // a call in flight) before this page goes, and a post that arrives after the page went is dropped.
    BatchController *page = this;
    m_watcher = std::make_unique<FolderWatcher>(settings.Folder, std::chrono::minutes(settings.IntervalMinutes),
        [page, settings](const QString &path) {
            QMetaObject::invokeMethod(
                page,
                [page, settings, path] {
                    quorin::ui::Guarded(
                        QStringLiteral("a file of the watched folder"), [&] { page->Enqueue(settings, path); });
                },
                Qt::QueuedConnection);
        },
        true);
    // Reached only when the watcher was built; its constructor throws if the folder cannot be
    // watched.
    SetIsWatching(true);
}

void BatchController::Enqueue(const WatchSettings &settings, const QString &file)
{
    const std::vector<PdfBatchPayload> &steps = settings.Workflow.Steps;
    if (steps.empty()) {
        return;
    }
    // The last step's settings form the job's base, and the file, output folder and suffix are
    // filled in here. With one step that payload is the whole job; with three, it carries the
    // third step's settings plus all three in Steps.
    PdfBatchPayload payload = steps.back();
    payload.Inputs = QStringList {file};
    payload.OutputFolder = settings.OutputFolder;
    payload.Suffix = settings.Workflow.Suffix;
    // A new watcher reports the PDFs already in the folder, including ones an earlier watcher
    // handed over, so results may exist from before.
    payload.Existing = PdfBatchExisting::Skip;
    payload.SecretKey.clear();
    payload.Steps = steps.size() >= 2 ? std::optional(steps) : std::nullopt;
    const QString fileName = QFileInfo(file).fileName();
    (void)m_context.Jobs()->Enqueue(
        PdfBatchJob::Define(payload, L().Format(QStringLiteral("pdf.watch.jobName"), {fileName})));
    // The newest entry goes on top, so the trimming below drops the oldest ones.
    m_watchLog.prepend(L().FormatCulture().toString(QTime::currentTime(), QLocale::ShortFormat) + QStringLiteral("  ")
        + fileName);
    while (m_watchLog.size() > MaxWatchLogLines) {
        m_watchLog.removeLast();
    }
    Q_EMIT WatchLogChanged();
}

} // namespace lumivelle::batch
