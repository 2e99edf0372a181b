/*
 * Loads and saves two JSON files in one folder. A load reads the bytes, hands them to the matching
 * WorkflowJson reader and falls back to defaults when either step gives nothing. A save first
 * tries to load what is already at the path, and that answer tells SaveAsync whether the old file
 * may be replaced or has to be moved aside before the write.
 */
#include "app/Batch/WorkflowStore.h"

#include "app/Batch/WorkflowJson.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/SetAside.h"
#include "platform/core/logging/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumivelle::batch {

namespace {

// The file's bytes; nothing when there is no file or it cannot be read.
std::optional<QByteArray> ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this check a cut-off file would pass
    // for the whole content.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// A missing file, a failed read and a text the reader rejects all end as nothing, so callers
// cannot tell them apart.
template<typename Record, typename Read>
std::optional<Record> Load(const QString &path, Read read)
{
    const std::optional<QByteArray> bytes = ReadFile(path);
    return bytes ? read(*bytes) : std::nullopt;
}

std::optional<std::vector<SavedWorkflow>> LoadWorkflowsFrom(const QString &path)
{
    return Load<std::vector<SavedWorkflow>>(path, WorkflowJson::ReadWorkflows);
}

std::optional<WatchSettings> LoadWatchFrom(const QString &path)
{
    return Load<WatchSettings>(path, WorkflowJson::ReadWatch);
}

} // namespace

WorkflowStore::WorkflowStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger)
    : m_folder(std::move(folder))
    , m_logger(std::move(logger))
{ }

QString WorkflowStore::WorkflowsPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(WorkflowsFileName));
}

QString WorkflowStore::WatchPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(WatchFileName));
}

std::vector<SavedWorkflow> WorkflowStore::LoadWorkflows() const
{
    return LoadWorkflowsFrom(WorkflowsPath()).value_or(std::vector<SavedWorkflow>());
}

WatchSettings WorkflowStore::LoadWatch() const
{
    return LoadWatchFrom(WatchPath()).value_or(WatchSettings());
}

QCoro::Task<> WorkflowStore::SaveWorkflowsAsync(std::vector<SavedWorkflow> workflows) const
{
    const QString path = WorkflowsPath();
    // A missing file also counts as not readable here; SaveAsync then finds no file to move and
    // goes on to write.
    co_await SaveAsync(path, WorkflowJson::WriteWorkflows(workflows), LoadWorkflowsFrom(path).has_value());
}

QCoro::Task<> WorkflowStore::SaveWatchAsync(WatchSettings settings) const
{
    const QString path = WatchPath();
    co_await SaveAsync(path, WorkflowJson::WriteWatch(settings), LoadWatchFrom(path).has_value());
}

// readable: the file now at path loads; a file that does not is the user's data and is moved aside first.
QCoro::Task<> WorkflowStore::SaveAsync(QString path, QByteArray content, bool readable) const
{
    // Only a file is the user's data; anything else in its place makes the save fail as it is.
    if (!readable && QFileInfo(path).isFile()) {
        QString aside;
        try {
            aside = quorin::core::filesystem::SetAside(path);
        } catch (const quorin::core::IOException &error) {
            m_logger->Warning(error, u"A batch file could not be read, nor moved aside from {Path}", path);
            // Leaves before the write below, so the file that could not be moved is not
            // overwritten.
            throw quorin::core::IOException(
                QStringLiteral("The saved file %1 could not be read, so it was not replaced.")
                    .arg(QFileInfo(path).fileName()));
        }
        m_logger->Warning(u"A batch file could not be read; it was moved to {Path}", aside);
    }
    // The folder may not exist at the first save, so it is made before the file is written.
    quorin::core::CreatePrivateFolder(m_folder);
    co_await quorin::core::filesystem::AtomicFileWriter::WriteAllTextAsync(path, QString::fromUtf8(content), true, {});
}

} // namespace lumivelle::batch
