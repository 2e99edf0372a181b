#include "platform/core/filesystem/AtomicFileWriter.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorin::core::filesystem {

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

QString AlreadyExists(const QString &path)
{
    return QStringLiteral("The file already exists: %1").arg(path);
}

// Folder entries (a rename) are durable only once the folder itself is flushed; best effort.
void SyncFolderOf(const QString &path)
{
    const QByteArray folder = Native(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A replaced file keeps who may read it: the new content gets the old file's mode and, where the
// process may set it, its owner and group.
void CopyAccess(const QString &existing, int fd)
{
    struct stat old {
    };
    if (::stat(Native(existing).constData(), &old) != 0) {
        return; // nothing to replace
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not keep the permissions of %1:").arg(existing));
    }
    (void)::fchown(fd, old.st_uid, old.st_gid); // only the owner's own group or root may succeed; best effort
}

// The temporary file of one atomic write. Deletes itself unless it was moved into place.
class PartialFile
{
public:
    PartialFile(const QString &targetPath, bool overwrite)
    {
        // Through a symbolic link, the file the link names is replaced and the link stays.
        m_target = PathGuard::RealPath(PathGuard::FullPath(targetPath));
        const QFileInfo info(m_target);
        if (m_target == QLatin1String("/") || info.fileName().isEmpty()) {
            throw IOException(QStringLiteral("Invalid destination path."));
        }
        CreatePrivateFolder(info.absolutePath());
        if (!overwrite && QFileInfo::exists(m_target)) {
            throw IOException(AlreadyExists(m_target));
        }
        const QString name = QStringLiteral(".%1.%2%3")
                                 .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128),
                                     QString::fromLatin1(AtomicFileWriter::PartialSuffix));
        m_file.setFileName(info.absoluteDir().filePath(name));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw IOException(
                QStringLiteral("Could not create the file %1: %2").arg(m_file.fileName(), m_file.errorString()));
        }
        if (overwrite) {
            CopyAccess(m_target, m_file.handle());
        }
    }

    ~PartialFile()
    {
        m_file.close();
        if (!m_committed) {
            ::unlink(Native(m_file.fileName()).constData());
        }
    }

    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    [[nodiscard]] QIODevice &Device() { return m_file; }

    void Commit(bool overwrite, const std::stop_token &stop)
    {
        if (!m_file.flush() || ::fsync(m_file.handle()) != 0) {
            throw IOException(QStringLiteral("Could not write the file %1.").arg(m_target));
        }
        m_file.close();
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
        if (overwrite) {
            MoveReplace(m_file.fileName(), m_target);
        } else {
            MoveNoReplace(m_file.fileName(), m_target);
        }
        m_committed = true;
    }

private:
    QString m_target;
    QFile m_file;
    bool m_committed = false;
};

void WriteUtf8(QIODevice &output, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (output.write(bytes) != bytes.size()) {
        throw IOException(QStringLiteral("Could not write the file: %1").arg(output.errorString()));
    }
}

} // namespace

void MoveNoReplace(const QString &source, const QString &target)
{
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            throw IOException(AlreadyExists(target));
        }
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP) {
            ThrowForErrno(error, QStringLiteral("Could not move the file to %1:").arg(target));
        }
        // The file system cannot rename without replacing: a hard link fails just as atomically when
        // the target exists.
        if (::link(from.constData(), to.constData()) != 0) {
            const int linkError = errno;
            if (linkError == EEXIST) {
                throw IOException(AlreadyExists(target));
            }
            ThrowForErrno(linkError, QStringLiteral("Could not move the file to %1:").arg(target));
        }
        ::unlink(from.constData());
    }
    SyncFolderOf(target);
}

void MoveReplace(const QString &source, const QString &target)
{
    if (::rename(Native(source).constData(), Native(target).constData()) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not move the file to %1:").arg(target));
    }
    SyncFolderOf(target);
}

void AtomicFileWriter::Write(
    const QString &targetPath, const ContentWriter &writeContent, bool overwrite, std::stop_token stop)
{
    if (!writeContent) {
        throw ArgumentNullException(QStringLiteral("writeContent"));
    }
    PartialFile partial(targetPath, overwrite);
    writeContent(partial.Device(), stop);
    partial.Commit(overwrite, stop);
}

void AtomicFileWriter::WriteAllText(
    const QString &targetPath, const QString &text, bool overwrite, std::stop_token stop)
{
    Write(
        targetPath, [&text](QIODevice &output, std::stop_token) { WriteUtf8(output, text); }, overwrite, stop);
}

QCoro::Task<> AtomicFileWriter::WriteAsync(
    QString targetPath, AsyncContentWriter writeContent, bool overwrite, std::stop_token stop)
{
    if (!writeContent) {
        throw ArgumentNullException(QStringLiteral("writeContent"));
    }
    PartialFile partial(targetPath, overwrite);
    co_await writeContent(partial.Device(), stop);
    partial.Commit(overwrite, stop);
}

QCoro::Task<> AtomicFileWriter::WriteAllTextAsync(
    QString targetPath, QString text, bool overwrite, std::stop_token stop)
{
    co_await RunOnPool([targetPath, text, overwrite, stop] { WriteAllText(targetPath, text, overwrite, stop); });
}

} // namespace quorin::core::filesystem
