#pragma once

#include "ui/ObjectListModel.h"
#include "ui/Pages/JobItemViewModel.h"
#include "ui/shell/PageViewModel.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorin::jobs {
struct JobSnapshot;
}
namespace quorin::ui {
class RelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::pages {

using JobListModel = ObjectListModel<JobItemViewModel>;

// The jobs page: one row per job the queue holds, newest first, with per-row and page-wide actions and
// the stored log of the selected job. The shell hands it every queue update through Apply; the page acts
// on the queue only through the queue's operations and sees their effect in a later update. UI thread
// only.
class JobsPageViewModel : public shell::PageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    Q_PROPERTY(QAbstractListModel *jobs READ JobsList CONSTANT)
    Q_PROPERTY(QStringList logLines READ LogLines NOTIFY LogLinesChanged)
    Q_PROPERTY(QObject *selectedJob READ SelectedJobObject WRITE SetSelectedJobObject NOTIFY SelectedJobChanged)
    Q_PROPERTY(bool hasSelectedJob READ HasSelectedJob NOTIFY SelectedJobChanged)
    Q_PROPERTY(bool isEmpty READ IsEmpty NOTIFY IsEmptyChanged)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelCommand READ CancelCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *pauseResumeCommand READ PauseResumeCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *retryCommand READ RetryCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *duplicateCommand READ DuplicateCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *cancelAllCommand READ CancelAllCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *clearFinishedCommand READ ClearFinishedCommand CONSTANT)
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    static constexpr const char *PageId = "jobs";

    explicit JobsPageViewModel(hosting::QuorinContext &context, QObject *parent = nullptr);

    [[nodiscard]] JobListModel *Jobs() const { return m_jobs; }
    [[nodiscard]] const QStringList &LogLines() const { return m_logLines; }
    [[nodiscard]] JobItemViewModel *SelectedJob() const { return m_selectedJob; }
    // Clears the log and, for a row, reads that job's stored log in the background.
    void SetSelectedJob(JobItemViewModel *row);
    [[nodiscard]] bool HasSelectedJob() const { return m_selectedJob != nullptr; }
    [[nodiscard]] bool IsEmpty() const { return m_jobs->Count() == 0; }

    // The commands that take a row expect a JobItemViewModel as parameter and do nothing without one.
    [[nodiscard]] RelayCommand *CancelCommand() const { return m_cancelCommand; }
    [[nodiscard]] RelayCommand *PauseResumeCommand() const { return m_pauseResumeCommand; }
    [[nodiscard]] RelayCommand *RetryCommand() const { return m_retryCommand; }
    [[nodiscard]] RelayCommand *DuplicateCommand() const { return m_duplicateCommand; }
    [[nodiscard]] RelayCommand *CancelAllCommand() const { return m_cancelAllCommand; }
    [[nodiscard]] RelayCommand *ClearFinishedCommand() const { return m_clearFinishedCommand; }

    // One queue update: the job's row takes the snapshot, or a new row goes on top. A selected job that
    // arrives finished has its log read again.
    void Apply(const jobs::JobSnapshot &snapshot);

    void Cancel(JobItemViewModel *row);
    // Resumes a paused job; pauses any other, with a notice when the queue refuses.
    void PauseResume(JobItemViewModel *row);
    void Retry(JobItemViewModel *row);
    void Duplicate(JobItemViewModel *row);
    void CancelAll();
    // The queue forgets its finished jobs and their rows go; queued, running, paused and interrupted
    // rows stay.
    void ClearFinished();

    // Reads the job's log on the thread pool; the result is shown only while that job is still selected.
    // A failed read leaves the log as it is.
    [[nodiscard]] QCoro::Task<> LoadLogAsync(QUuid jobId);

Q_SIGNALS:
    void LogLinesChanged();
    void SelectedJobChanged();
    void IsEmptyChanged();

protected:
    void OnLanguageChanged() override;

private:
    [[nodiscard]] QAbstractListModel *JobsList() const { return m_jobs; }
    [[nodiscard]] bool AnyJob(const std::function<bool(const JobItemViewModel &)> &matches) const;
    void RaiseListCommands();
    [[nodiscard]] QObject *SelectedJobObject() const { return m_selectedJob; }
    void SetSelectedJobObject(QObject *row) { SetSelectedJob(qobject_cast<JobItemViewModel *>(row)); }
    [[nodiscard]] JobItemViewModel *Find(const QUuid &id) const;
    void StartLoadingLog(const QUuid &id);
    void SetLogLines(QStringList lines);
    [[nodiscard]] static JobItemViewModel *RowOf(const QVariant &parameter);

    hosting::QuorinContext &m_context;
    JobListModel *m_jobs;
    QStringList m_logLines;
    // The row is owned by the list; a row that leaves the list leaves the selection with it.
    QPointer<JobItemViewModel> m_selectedJob;
    RelayCommand *m_cancelCommand;
    RelayCommand *m_pauseResumeCommand;
    RelayCommand *m_retryCommand;
    RelayCommand *m_duplicateCommand;
    RelayCommand *m_cancelAllCommand;
    RelayCommand *m_clearFinishedCommand;
};

} // namespace quorin::ui::pages
