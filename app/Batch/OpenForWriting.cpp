/*
 * Walks the numeric entries of /proc and looks through each process's descriptors for one that
 * refers to the target's device and inode. A match alone is not enough: its fdinfo flags must show
 * write access, since readers hold the same file too. The first writer found ends the walk.
 * Entries that cannot be opened or read count as not writing, so false means that no writer was
 * found.
 */
#include "app/Batch/OpenForWriting.h"

#include <QFile>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivelle::batch {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// Passes process and descriptor numbers only; ".", ".." and named entries such as "self" are
// turned away, as is an empty name.
bool IsNumber(const char *name)
{
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (std::isdigit(static_cast<unsigned char>(*name)) == 0) {
            return false;
        }
    }
    return true;
}

// The open flags of one descriptor, from the "flags:" line of its fdinfo file (octal); -1 when unreadable.
long DescriptorFlags(int fdinfoDir, const char *fd)
{
    const int handle = openat(fdinfoDir, fd, O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return -1;
    }
    char text[512];
    // One byte is kept free for the terminator that strstr and strtol rely on.
    const ssize_t length = read(handle, text, sizeof text - 1);
    close(handle);
    if (length <= 0) {
        return -1;
    }
    text[length] = '\0';
    const char *flags = std::strstr(text, "flags:");
    if (flags == nullptr) {
        return -1;
    }
    char *end = nullptr;
    // Base 8 matters: "0100001" has access bits 1, which is O_WRONLY. strtol skips the tab before
    // the digits.
    const long value = std::strtol(flags + 6, &end, 8);
    return end == flags + 6 ? -1 : value;
}

// Whether the process in procDir has the file (device, inode) open with write access.
bool ProcessWrites(int procDir, const struct stat &target)
{
    const int fdDir = openat(procDir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) {
        return false; // another user's process, or it has ended
    }
    // From here the DIR owns fdDir, so it is closed by hand only when fdopendir fails.
    Dir descriptors(fdopendir(fdDir));
    if (!descriptors) {
        close(fdDir);
        return false;
    }
    const int fdinfoDir = openat(procDir, "fdinfo", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool writes = false;
    while (const dirent *entry = readdir(descriptors.get())) {
        struct stat opened {};
        // The fd links resolve to the open file itself, also when it was renamed since.
        if (!IsNumber(entry->d_name) || fstatat(fdDir, entry->d_name, &opened, 0) != 0
            || opened.st_dev != target.st_dev || opened.st_ino != target.st_ino) {
            continue;
        }
        const long flags = fdinfoDir < 0 ? -1 : DescriptorFlags(fdinfoDir, entry->d_name);
        // The sign is tested first because -1 masked with O_ACCMODE gives 3, which would pass for
        // write access.
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
            writes = true;
            break;
        }
    }
    if (fdinfoDir >= 0) {
        close(fdinfoDir);
    }
    return writes;
}

} // namespace

bool IsOpenForWriting(const QString &path)
{
    struct stat target {};
    if (stat(QFile::encodeName(path).constData(), &target) != 0) {
        return false;
    }
    Dir processes(opendir("/proc"));
    if (!processes) {
        return false;
    }
    while (const dirent *entry = readdir(processes.get())) {
        if (!IsNumber(entry->d_name)) {
            continue;
        }
        // Holding the directory open ties both lookups in ProcessWrites to this process, even if
        // it ends and its number is reused.
        const int procDir = openat(dirfd(processes.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (procDir < 0) {
            continue;
        }
        const bool writes = ProcessWrites(procDir, target);
        close(procDir);
        if (writes) {
            return true;
        }
    }
    return false;
}

} // namespace lumivelle::batch
