#pragma once

#include "app/Batch/SavedWorkflow.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace quorin::core {
class ILogger;
}

namespace lumivelle::batch {

// Keeps the saved workflows in workflows.json and the watched-folder set-up in watch.json, in one folder
// (the "pdf" folder of the data root), in WorkflowJson's form. It caches nothing: every load reads the file
// again and every save writes the whole file. Loads block briefly (small files) and run on the caller's
// thread.
class WorkflowStore
{
public:
    static constexpr const char *WorkflowsFileName = "workflows.json";
    static constexpr const char *WatchFileName = "watch.json";

    // Touches no file. The logger hears where a damaged file was moved.
    WorkflowStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger);

    // The saved workflows; an empty list when the file is missing, cannot be read or is not in the form
    // (the file is left as it is until the next save).
    [[nodiscard]] std::vector<SavedWorkflow> LoadWorkflows() const;
    // The watch set-up; the defaults in the same cases.
    [[nodiscard]] WatchSettings LoadWatch() const;

    // Replace the file atomically, creating the folder (private to the user) when it is missing: on failure
    // the task fails and the old file stays as it was. A file there that cannot be read or is not in the
    // form is first moved aside to "<name>.unreadable-<time>" with a warning in the log, so that what the
    // user had is never lost; when it cannot be moved, nothing is written and the task fails with
    // IOException.
    [[nodiscard]] QCoro::Task<> SaveWorkflowsAsync(std::vector<SavedWorkflow> workflows) const;
    [[nodiscard]] QCoro::Task<> SaveWatchAsync(WatchSettings settings) const;

    [[nodiscard]] QString WorkflowsPath() const;
    [[nodiscard]] QString WatchPath() const;

private:
    [[nodiscard]] QCoro::Task<> SaveAsync(QString path, QByteArray content, bool readable) const;

    QString m_folder;
    std::shared_ptr<quorin::core::ILogger> m_logger;
};

} // namespace lumivelle::batch
