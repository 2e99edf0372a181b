#include "platform/core/filesystem/AtomicFileWriter.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/CheckedFileDevice.h"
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
#include <memory>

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
        m_path = info.absoluteDir().filePath(name);
        m_file = std::make_unique<CheckedFileDevice>(m_path, m_target);
        if (overwrite) {
            try {
                CopyAccess(m_target, m_file->Handle());
            } catch (...) {
                // The destructor does not run for an object that was never made.
                m_file.reset();
                ::unlink(Native(m_path).constData());
                throw;
            }
        }
    }

    ~PartialFile() { Discard(); }

    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    [[nodiscard]] QIODevice &Device() { return *m_file; }
    [[nodiscard]] const QString &Path() const { return m_path; }

    // The failure of the content writer that is running, replaced by the file's own failure when a write
    // failed: the disk's refusal is the cause, whatever the writer made of it.
    [[noreturn]] void RethrowWriterFailure() const
    {
        m_file->ThrowIfFailed();
        throw;
    }

    // Flushes the content to the disk and closes the file, every step checked; a cancellation after
    // that still leaves the target untouched.
    void Finish(const std::stop_token &stop)
    {
        m_file->Finish();
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
    }

    // Closes and deletes the file unless it was moved into place; nothing the second time.
    void Discard() noexcept
    {
        m_file.reset();
        if (!m_released) {
            m_released = true;
            ::unlink(Native(m_path).constData());
        }
    }

    void MoveIntoPlace(bool overwrite)
    {
        if (overwrite) {
            MoveReplace(m_path, m_target);
        } else {
            MoveNoReplace(m_path, m_target);
        }
        m_released = true;
    }

private:
    QString m_target;
    QString m_path;
    std::unique_ptr<CheckedFileDevice> m_file;
    bool m_released = false; // moved into place or deleted: nothing of ours is at m_path any more
};

void WriteBytes(QIODevice &output, const QByteArray &bytes)
{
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
            ThrowForWriteErrno(error, target, QStringLiteral("Could not move the file to %1:").arg(target));
        }
        // The file system cannot rename without replacing: a hard link fails just as atomically when
        // the target exists.
        if (::link(from.constData(), to.constData()) != 0) {
            const int linkError = errno;
            if (linkError == EEXIST) {
                throw IOException(AlreadyExists(target));
            }
            ThrowForWriteErrno(linkError, target, QStringLiteral("Could not move the file to %1:").arg(target));
        }
        ::unlink(from.constData());
    }
    SyncFolderOf(target);
}

void MoveReplace(const QString &source, const QString &target)
{
    if (::rename(Native(source).constData(), Native(target).constData()) != 0) {
        ThrowForWriteErrno(errno, target, QStringLiteral("Could not move the file to %1:").arg(target));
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
    try {
        writeContent(partial.Device(), stop);
    } catch (...) {
        partial.RethrowWriterFailure();
    }
    partial.Finish(stop);
    partial.MoveIntoPlace(overwrite);
}

void AtomicFileWriter::WriteAllText(
    const QString &targetPath, const QString &text, bool overwrite, std::stop_token stop)
{
    WriteAllBytes(targetPath, text.toUtf8(), overwrite, stop);
}

void AtomicFileWriter::WriteAllBytes(
    const QString &targetPath, const QByteArray &bytes, bool overwrite, std::stop_token stop)
{
    Write(
        targetPath, [&bytes](QIODevice &output, std::stop_token) { WriteBytes(output, bytes); }, overwrite, stop);
}

QCoro::Task<> AtomicFileWriter::WriteAsync(
    QString targetPath, AsyncContentWriter writeContent, bool overwrite, std::stop_token stop, Verifier verify)
{
    if (!writeContent) {
        throw ArgumentNullException(QStringLiteral("writeContent"));
    }
    // Shared with the pool work below, which flushes to the disk off the caller's thread; the pool may
    // release its share a moment after the work, so a failure discards the file here and now.
    const auto partial = std::make_shared<PartialFile>(targetPath, overwrite);
    try {
        try {
            co_await writeContent(partial->Device(), stop);
        } catch (...) {
            partial->RethrowWriterFailure();
        }
        co_await RunOnPool([partial, stop] { partial->Finish(stop); });
        if (verify) {
            co_await verify(partial->Path());
        }
        co_await RunOnPool([partial, overwrite] { partial->MoveIntoPlace(overwrite); });
    } catch (...) {
        partial->Discard();
        throw;
    }
}

QCoro::Task<> AtomicFileWriter::WriteAllTextAsync(
    QString targetPath, QString text, bool overwrite, std::stop_token stop)
{
    co_await RunOnPool([targetPath, text, overwrite, stop] { WriteAllText(targetPath, text, overwrite, stop); });
}

} // namespace quorin::core::filesystem
