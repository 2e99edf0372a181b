/*
 * Keeps a list of job rows in step with the job queue and turns the user's actions on them into
 * queue calls. Queue updates enter through Apply, which changes or adds a row and then has the
 * page-wide commands re-check whether they can run. The per-row actions leave the rows alone and
 * just pass the job's id to the queue. Choosing a row starts a background read of its log, and the
 * result counts only if that row is still chosen when it arrives.
 */
#include "ui/Pages/JobsPageViewModel.h"

#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

namespace quorin::ui::pages {

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

} // namespace

// Commands and list model have this page as QObject parent, so the raw pointers need no delete.
JobsPageViewModel::JobsPageViewModel(hosting::QuorinContext &context, QObject *parent)
    : PageViewModel(QLatin1String(PageId), QStringLiteral("page.jobs"), QStringLiteral("Icon.Jobs"), parent)
    , m_context(context)
    , m_jobs(new JobListModel(this))
    , m_cancelCommand(new RelayCommand([this](const QVariant &row) { Cancel(RowOf(row)); }, this))
    , m_pauseResumeCommand(new RelayCommand([this](const QVariant &row) { PauseResume(RowOf(row)); }, this))
    , m_retryCommand(new RelayCommand([this](const QVariant &row) { Retry(RowOf(row)); }, this))
    , m_duplicateCommand(new RelayCommand([this](const QVariant &row) { Duplicate(RowOf(row)); }, this))
    // The page's own buttons are enabled only when they have a job to act on.
    , m_cancelAllCommand(new RelayCommand([this] { CancelAll(); },
          [this] { return AnyJob([](const JobItemViewModel &row) { return !row.Snapshot().IsFinished(); }); }, this))
    , m_clearFinishedCommand(new RelayCommand([this] { ClearFinished(); },
          [this] { return AnyJob([](const JobItemViewModel &row) { return row.Snapshot().IsFinished(); }); }, this))
{
    // The queue lists its jobs oldest first; the page shows the newest on top.
    for (const jobs::JobSnapshot &snapshot : m_context.Jobs()->Snapshot()) {
        // Inserting at 0 reverses the order: jobs A, B, C from the queue end up as C, B, A.
        m_jobs->Insert(0, std::make_unique<JobItemViewModel>(snapshot));
    }
}

// An empty QVariant and an object of another class both give null, which the row actions accept.
JobItemViewModel *JobsPageViewModel::RowOf(const QVariant &parameter)
{
    return qobject_cast<JobItemViewModel *>(parameter.value<QObject *>());
}

// Stops at the first match and is false for an empty list, which disables the command asking.
bool JobsPageViewModel::AnyJob(const std::function<bool(const JobItemViewModel &)> &matches) const
{
    for (int row = 0; row < m_jobs->Count(); ++row) {
        if (matches(*m_jobs->At(row))) {
            return true;
        }
    }
    return false;
}

// Both commands decide by reading the rows, so call this after the rows have changed, not before.
void JobsPageViewModel::RaiseListCommands()
{
    m_cancelAllCommand->RaiseCanExecuteChanged();
    m_clearFinishedCommand->RaiseCanExecuteChanged();
}

// Null means the job has no row yet; Apply then adds one.
JobItemViewModel *JobsPageViewModel::Find(const QUuid &id) const
{
    for (int row = 0; row < m_jobs->Count(); ++row) {
        if (m_jobs->At(row)->Id() == id) {
            return m_jobs->At(row);
        }
    }
    return nullptr;
}

void JobsPageViewModel::Apply(const jobs::JobSnapshot &snapshot)
{
    if (JobItemViewModel *row = Find(snapshot.Id)) {
        row->SetSnapshot(snapshot);
    } else {
        m_jobs->Insert(0, std::make_unique<JobItemViewModel>(snapshot));
        Q_EMIT IsEmptyChanged();
    }
    RaiseListCommands();
    // A log read while the job was still running may lack its last lines, so the finishing update
    // reads it again.
    if (m_selectedJob && m_selectedJob->Id() == snapshot.Id && snapshot.IsFinished()) {
        StartLoadingLog(snapshot.Id);
    }
}

// The selection is set before the read starts because LoadLogAsync compares against it. The old
// lines go at once, so they never stand under another job.
void JobsPageViewModel::SetSelectedJob(JobItemViewModel *row)
{
    if (m_selectedJob == row) {
        return;
    }
    m_selectedJob = row;
    SetLogLines({});
    if (row != nullptr) {
        StartLoadingLog(row->Id());
    }
    Q_EMIT SelectedJobChanged();
}

void JobsPageViewModel::StartLoadingLog(const QUuid &id)
{
    StartAndReport(LoadLogAsync(id), QStringLiteral("reading a job's log"));
}

// The id is taken by value because the caller's reference may be gone when the coroutine resumes.
QCoro::Task<> JobsPageViewModel::LoadLogAsync(QUuid jobId)
{
    QPointer self(this);
    // This copy keeps the queue alive during the wait, even if the page goes away.
    const std::shared_ptr<jobs::JobQueue> queue = m_context.Jobs();
    QStringList lines;
    try {
        lines = co_await queue->LogAsync(jobId);
    } catch (const std::exception &) {
        co_return; // the log stays as it was; the page has nothing better to show
    }
    // If A is selected and then B before A's read ends, A's lines are dropped here.
    if (self && self->m_selectedJob && self->m_selectedJob->Id() == jobId) {
        self->SetLogLines(std::move(lines));
    }
}

void JobsPageViewModel::SetLogLines(QStringList lines)
{
    if (m_logLines == lines) {
        return;
    }
    m_logLines = std::move(lines);
    Q_EMIT LogLinesChanged();
}

void JobsPageViewModel::Cancel(JobItemViewModel *row)
{
    if (row != nullptr) {
        m_context.Jobs()->Cancel(row->Id());
    }
}

void JobsPageViewModel::PauseResume(JobItemViewModel *row)
{
    if (row == nullptr) {
        return;
    }
    if (row->IsPaused()) {
        m_context.Jobs()->Resume(row->Id());
        return;
    }
    // Pause returns false when refused; without a shell the refusal passes without a notice.
    if (!m_context.Jobs()->Pause(row->Id()) && m_context.Shell() != nullptr) {
        m_context.Shell()->Notify(shell::NotificationSeverity::Info,
            L().Get(QStringLiteral("jobs.pause.unsupported.title")),
            L().Get(QStringLiteral("jobs.pause.unsupported.message")));
    }
}

void JobsPageViewModel::Retry(JobItemViewModel *row)
{
    if (row != nullptr) {
        m_context.Jobs()->Retry(row->Id());
    }
}

void JobsPageViewModel::Duplicate(JobItemViewModel *row)
{
    if (row != nullptr) {
        m_context.Jobs()->Duplicate(row->Id());
    }
}

void JobsPageViewModel::CancelAll()
{
    m_context.Jobs()->CancelAll();
}

void JobsPageViewModel::ClearFinished()
{
    m_context.Jobs()->ClearFinished();
    // Rows are collected first because removal shifts indexes: with rows 1 and 2 finished,
    // removing 1 moves the other into its place and a forward loop would skip it.
    std::vector<JobItemViewModel *> finished;
    for (int row = 0; row < m_jobs->Count(); ++row) {
        if (m_jobs->At(row)->Snapshot().IsFinished()) {
            finished.push_back(m_jobs->At(row));
        }
    }
    for (JobItemViewModel *row : finished) {
        if (row == m_selectedJob) {
            SetSelectedJob(nullptr); // the list deletes the row, so it cannot stay selected
        }
        m_jobs->RemoveAt(m_jobs->IndexOf(row));
    }
    Q_EMIT IsEmptyChanged();
    RaiseListCommands();
}

void JobsPageViewModel::OnLanguageChanged()
{
    for (int row = 0; row < m_jobs->Count(); ++row) {
        m_jobs->At(row)->RefreshText();
    }
}

} // namespace quorin::ui::pages
