#include "platform/core/filesystem/PathGuard.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace quorin::core::filesystem::PathGuard {

namespace {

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

// The real location of a path that may not exist yet: its deepest existing ancestor resolved through
// every link, with the missing rest appended.
QString RealLocation(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            return path;
        }
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical + rest;
}

} // namespace

QString FullPath(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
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
    if (!full.startsWith(prefix)) {
        throw escapes();
    }
    // A link inside the root may point anywhere; judge where the path really leads.
    const QString realRoot = RealLocation(FullPath(root));
    const QString realPrefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    if (!RealLocation(full).startsWith(realPrefix)) {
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
    return RealLocation(FullPath(first)) == RealLocation(FullPath(second));
}

} // namespace quorin::core::filesystem::PathGuard
