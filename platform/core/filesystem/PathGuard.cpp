/*
 * Brings paths into comparable absolute forms and answers questions of containment and identity
 * from them. Two forms are in play: the lexical one, cleaned without looking at the disk, and the
 * real one, which RealPath finds by walking the links. CombineContained tests the lexical form
 * first and the real one second, IsInside compares lexical forms alone, and IsSameFile asks for
 * inodes before it falls back to real paths.
 */
#include "platform/core/filesystem/PathGuard.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace quorin::core::filesystem::PathGuard {

namespace {

// The link's own text; empty when it cannot be read.
QString ReadLink(const QString &link)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), buffer.data(), buffer.size());
    // readlink writes no terminating zero, so only the returned length marks the end of the text.
    return length < 0 ? QString() : QFile::decodeName(buffer.left(length));
}

// The final separator makes a prefix test stop at a folder boundary: "/a/data/" is no prefix of
// "/a/data2/x". The root "/" already ends with one and must not become "//".
QString WithTrailingSeparator(const QString &folder)
{
    QString prefix = FullPath(folder);
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    return prefix;
}

bool IsRooted(const QString &path)
{
    const bool driveLetter = path.size() >= 2 && path[0].isLetter() && path[1] == QLatin1Char(':');
    return path.startsWith(QLatin1Char('/')) || driveLetter;
}

} // namespace

QString RealPath(const QString &path)
{
    constexpr int maxLinks = 40;
    // The parts form a stack with the next one at the end: "/a/b/c" is held as c, b, a. A link's
    // target is pushed on top and so is walked before the rest.
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::reverse(pending.begin(), pending.end());
    QString resolved = QStringLiteral("/");
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeLast();
        if (part == QLatin1String(".")) {
            continue;
        }
        // By now resolved holds no links, so ".." leads to the parent of a link's target, not of
        // the link itself.
        if (part == QLatin1String("..")) {
            resolved = QFileInfo(resolved).path();
            continue;
        }
        const QString next = resolved.endsWith(QLatin1Char('/')) ? resolved + part : resolved + QLatin1Char('/') + part;
        const QFileInfo info(next);
        if (!info.isSymLink()) {
            resolved = next;
            continue;
        }
        // Links are counted over the whole walk, so a link that points to itself ends here instead
        // of looping.
        if (++links > maxLinks) {
            return path;
        }
        const QString target = ReadLink(next);
        // A relative target starts from the folder that holds the link, which resolved still
        // names: "/a/b" pointing to "../c" goes from "/a" to "/" and then "/c".
        if (target.startsWith(QLatin1Char('/'))) {
            resolved = QStringLiteral("/");
        }
        QStringList targetParts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        std::reverse(targetParts.begin(), targetParts.end());
        pending.append(targetParts);
    }
    return resolved;
}

QString FullPath(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString UserWorkingFolder()
{
    const QString logical = qEnvironmentVariable("PWD");
    struct stat named {
    };
    struct stat current {
    };
    // PWD is a mere environment string and may be stale, so it counts only when it names the same
    // inode as ".".
    const bool same = QDir::isAbsolutePath(logical) && ::stat(QFile::encodeName(logical).constData(), &named) == 0
        && ::stat(".", &current) == 0 && named.st_dev == current.st_dev && named.st_ino == current.st_ino;
    return same ? QDir::cleanPath(logical) : QDir::currentPath();
}

QString FullPathAsTyped(const QString &path)
{
    return QDir::cleanPath(QDir(UserWorkingFolder()).absoluteFilePath(path));
}

QString CombineContained(const QString &root, const QString &untrustedRelative)
{
    if (root.isEmpty()) {
        throw ArgumentException(QStringLiteral("The root folder must not be empty."), QStringLiteral("root"));
    }
    if (untrustedRelative.isNull()) {
        throw ArgumentNullException(QStringLiteral("untrustedRelative"));
    }
    QString relative = untrustedRelative;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (IsRooted(relative)) {
        throw UnauthorizedAccessException(QStringLiteral("Absolute paths are not allowed here."));
    }
    const QString prefix = WithTrailingSeparator(root);
    const QString full = QDir::cleanPath(prefix + relative);
    const auto escapes
        = [] { return UnauthorizedAccessException(QStringLiteral("The path escapes the permitted folder.")); };
    // With root "/srv/data", "a/../../x" cleans to "/srv/x" and is refused; so is ".", which
    // cleans to the root without its separator.
    if (!full.startsWith(prefix)) {
        throw escapes();
    }
    // A link inside the root may point anywhere; judge where the path really leads.
    const QString realRoot = RealPath(FullPath(root));
    // The root may itself lie behind a link, so both sides must be resolved before they are
    // compared.
    const QString realPrefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    if (!RealPath(full).startsWith(realPrefix)) {
        throw escapes();
    }
    return full;
}

bool IsInside(const QString &root, const QString &path)
{
    return FullPath(path).startsWith(WithTrailingSeparator(root));
}

bool IsSameFile(const QString &first, const QString &second)
{
    struct stat a {
    };
    struct stat b {
    };
    if (::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    return RealPath(FullPath(first)) == RealPath(FullPath(second));
}

} // namespace quorin::core::filesystem::PathGuard
