#include "platform/core/filesystem/WorkFolder.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <set>

namespace quorin::core::filesystem {

namespace {

constexpr QLatin1String lockSuffix(".lock");

QString LockPathOf(const QString &parent, const QString &id)
{
    return QDir(parent).filePath(id + lockSuffix);
}

// A run's id: a GUID in 32 lower-case hexadecimal digits. Anything else in the parent is not ours.
bool IsRunId(const QString &name)
{
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
    return id.match(name).hasMatch();
}

// The ids named by the run folders and lock files in parent; links are never ours.
std::set<QString> RunIds(const QString &parent)
{
    std::set<QString> ids;
    const QFileInfoList entries = QDir(parent).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink()) {
            continue;
        }
        if (entry.isDir() && IsRunId(name)) {
            ids.insert(name);
        } else if (entry.isFile() && name.endsWith(lockSuffix) && IsRunId(name.chopped(lockSuffix.size()))) {
            ids.insert(name.chopped(lockSuffix.size()));
        }
    }
    return ids;
}

} // namespace

WorkFolder::WorkFolder(Key, const QString &parent, QString id, core::platform::InstanceLock lock)
    : m_id(std::move(id))
    , m_path(QDir(parent).filePath(m_id))
    , m_lockPath(LockPathOf(parent, m_id))
    , m_lock(std::move(lock))
{ }

WorkFolder::~WorkFolder() = default;

std::unique_ptr<WorkFolder> WorkFolder::Begin(const QString &parent)
{
    CreatePrivateFolder(parent);
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<WorkFolder> folder = Claim(parent, id);
    if (!folder) {
        throw IOException(QStringLiteral("Could not lock the work folder %1.").arg(QDir(parent).filePath(id)));
    }
    try {
        CreatePrivateFolder(folder->m_path);
    } catch (...) {
        folder->Remove();
        throw;
    }
    return folder;
}

std::vector<std::unique_ptr<WorkFolder>> WorkFolder::ClaimEnded(const QString &parent)
{
    std::vector<std::unique_ptr<WorkFolder>> kept;
    if (!QFileInfo(parent).isDir()) {
        return kept;
    }
    for (const QString &id : RunIds(parent)) {
        std::unique_ptr<WorkFolder> folder;
        try {
            folder = Claim(parent, id);
        } catch (const Exception &) {
            continue; // a lock file we may not open is someone else's business
        }
        if (!folder) {
            continue; // a live run
        }
        if (folder->Records().isEmpty()) {
            folder->Remove();
        } else {
            kept.push_back(std::move(folder));
        }
    }
    return kept;
}

std::unique_ptr<WorkFolder> WorkFolder::Claim(const QString &parent, const QString &id)
{
    const QString lockPath = LockPathOf(parent, id);
    std::optional<core::platform::InstanceLock> lock = core::platform::InstanceLock::TryAcquire(lockPath);
    // A run that ended normally deletes its lock file as it lets go: a lock taken meanwhile guards nothing.
    if (!lock || !lock->Holds(lockPath)) {
        return nullptr;
    }
    return std::make_unique<WorkFolder>(Key {}, parent, id, std::move(*lock));
}

QString WorkFolder::NewFilePath(const QString &extension) const
{
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return QDir(m_path).filePath(QUuid::createUuid().toString(QUuid::Id128) + suffix);
}

QStringList WorkFolder::Records() const
{
    QStringList records;
    const QFileInfoList entries = QDir(m_path).entryInfoList(
        {QLatin1Char('*') + QLatin1String(RecordSuffix)}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        records.append(entry.absoluteFilePath());
    }
    return records;
}

bool WorkFolder::Remove()
{
    if (!m_lock) {
        return true;
    }
    const QFileInfo folder(m_path);
    // A link in the folder's place is never followed: only the link goes.
    bool removed = folder.isSymLink() ? QFile::remove(m_path) : !folder.exists() || QDir(m_path).removeRecursively();
    if (removed && m_lock->Holds(m_lockPath)) {
        removed = QFile::remove(m_lockPath);
    }
    m_lock.reset();
    return removed;
}

} // namespace quorin::core::filesystem
