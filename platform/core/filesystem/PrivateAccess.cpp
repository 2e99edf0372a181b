#include "platform/core/filesystem/PrivateAccess.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace quorin::core::filesystem::PrivateAccess {

namespace {

constexpr mode_t othersBits = S_IRWXG | S_IRWXO;

// nftw has no context argument; TightenTree runs on one thread at a time per process in practice, and
// a thread_local keeps concurrent walks apart anyway.
thread_local int tightened = 0;

// A default access list that gives the owner everything and the group and others nothing: the kernel
// then creates every file in the folder 0600 and every folder 0700 (which inherits the list), whatever
// the creating process's umask, the worker's and the libraries' files included. The format is the
// kernel's "system.posix_acl_default" attribute: a version, then (tag, permissions, id) entries in tag
// order, all little-endian.
void SetPrivateDefault(const char *folder)
{
    constexpr quint32 version = 2;
    constexpr quint32 undefinedId = 0xFFFFFFFF;
    struct Entry {
        quint16 Tag;
        quint16 Permissions;
    };
    constexpr Entry entries[] = {{0x01, 07}, {0x04, 0}, {0x20, 0}}; // owner rwx, group none, others none
    QByteArray value;
    const auto append = [&value](auto number) {
        const auto little = qToLittleEndian(number);
        value.append(reinterpret_cast<const char *>(&little), sizeof little);
    };
    append(version);
    for (const Entry &entry : entries) {
        append(entry.Tag);
        append(entry.Permissions);
        append(undefinedId);
    }
    // A file system without access lists keeps the umask's modes; the start-up walk tightens them.
    (void)::setxattr(folder, "system.posix_acl_default", value.constData(), static_cast<size_t>(value.size()), 0);
}

int TightenEntry(const char *path, const struct stat *info, int kind, struct FTW *)
{
    const bool folder = kind == FTW_D || kind == FTW_DNR;
    if ((kind != FTW_F && !folder) || info->st_uid != ::geteuid()) {
        return 0;
    }
    if (folder) {
        SetPrivateDefault(path);
    }
    if ((info->st_mode & othersBits) != 0 && ::chmod(path, info->st_mode & 07777 & ~othersBits) == 0) {
        ++tightened;
    }
    return 0; // go on: one entry that cannot be changed must not leave the rest open
}

} // namespace

void EnsurePrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        ThrowForErrno(errno, QStringLiteral("Could not create the file %1:").arg(path));
    }
    struct stat info {
    };
    const bool tightenedOk
        = ::fstat(fd, &info) == 0 && ((info.st_mode & othersBits) == 0 || ::fchmod(fd, info.st_mode & 0700) == 0);
    const int error = errno;
    ::close(fd);
    if (!tightenedOk) {
        ThrowForErrno(error, QStringLiteral("Could not make the file %1 private:").arg(path));
    }
}

void MakePrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {
    };
    if (::lstat(native.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        ThrowForErrno(errno, QStringLiteral("Could not inspect %1:").arg(path));
    }
    if (S_ISLNK(info.st_mode) || (info.st_mode & othersBits) == 0) {
        return;
    }
    if (::chmod(native.constData(), info.st_mode & 07777 & ~othersBits) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not make %1 private:").arg(path));
    }
}

int TightenTree(const QString &root)
{
    tightened = 0;
    constexpr int openFolders = 16;
    (void)::nftw(QFile::encodeName(root).constData(), &TightenEntry, openFolders, FTW_PHYS);
    return tightened;
}

} // namespace quorin::core::filesystem::PrivateAccess
