/*
 * Turns a naming template into a file name and decides what to do when the wanted output path is
 * taken. ExpandTemplate substitutes the tokens and then sanitizes the whole result, so text from
 * tokens and literal text obey the same rules. Resolve works on a full path: it first compares it
 * with the source, then asks the existence test, and lets the collision policy choose between
 * writing, skipping, renaming and failing. The two steps share no state, and joining the expanded
 * name to a folder is left to the caller.
 */
#include "platform/core/filesystem/OutputPathResolver.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QDir>
#include <QFileInfo>

namespace quorin::core::filesystem::OutputPathResolver {

namespace {

// Bounds the search in NextFreeName, so an existence test that keeps answering true ends in an
// exception instead of an endless loop.
constexpr int MaxRenameAttempts = 99999;

bool IsInvalidFileNameChar(QChar c)
{
    static const QString invalid = QStringLiteral("<>:\"/\\|?*");
    const char16_t code = c.unicode();
    // Refuses the control characters 0 to 31 and 127 to 159 besides the listed punctuation. Both
    // slashes are in the list, so a sanitized name cannot contain a path separator.
    return code < 32 || (code >= 127 && code <= 159) || invalid.contains(c);
}

// Token names match ignoring case but are not trimmed, so "{name}" works and "{ NAME }" is
// unknown. Only COUNTER and DATE use the format; the other tokens ignore it.
QString TokenValue(const QString &name, const QString &format, bool hasFormat, const QString &sourcePath,
    const QString &extension, int counter, const QDateTime &date)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("NAME")) {
        // Only the last suffix is dropped: "/in/report.v2.docx" gives "report.v2".
        return QFileInfo(sourcePath).completeBaseName();
    }
    if (upper == QLatin1String("EXT")) {
        QString ext = extension;
        // Leading dots are removed, so ".pdf" and "pdf" both give "pdf" and the template supplies
        // the dot itself, as in "{NAME}.{EXT}".
        while (ext.startsWith(QLatin1Char('.'))) {
            ext.remove(0, 1);
        }
        return ext;
    }
    if (upper == QLatin1String("PARENT")) {
        return QFileInfo(PathGuard::FullPath(sourcePath)).dir().dirName();
    }
    if (upper == QLatin1String("COUNTER")) {
        return Format::Integer(counter, hasFormat ? format : QStringLiteral("0"));
    }
    if (upper == QLatin1String("DATE")) {
        // An empty format, as in "{DATE:}", falls back to the default just like a missing one.
        return Format::DateTime(date, hasFormat && !format.isEmpty() ? format : QStringLiteral("yyyy-MM-dd"));
    }
    throw FormatException(QStringLiteral("Unknown naming template token '{%1}'.").arg(name));
}

QString NextFreeName(const QString &wanted, const ExistenceTest &exists)
{
    const QFileInfo info(wanted);
    const QString folder = info.absolutePath();
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start an extension: "report.pdf" splits into "report" and
    // ".pdf", while ".profile" stays whole and is numbered at its end.
    const QString stem = dot <= 0 ? fileName : fileName.left(dot);
    const QString extension = dot <= 0 ? QString() : fileName.mid(dot);
    for (int i = 1; i <= MaxRenameAttempts; ++i) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(extension));
        if (!exists(candidate)) {
            return candidate;
        }
    }
    throw IOException(QStringLiteral("Could not find a free output file name."));
}

} // namespace

QString SanitizeFileName(const QString &fileName)
{
    if (fileName.isNull()) {
        throw ArgumentNullException(QStringLiteral("fileName"));
    }
    QString clean = fileName;
    for (QChar &c : clean) {
        if (IsInvalidFileNameChar(c)) {
            c = QLatin1Char('_');
        }
    }
    // Runs after the replacement and strips any mix of trailing dots and spaces: "a:b. ." becomes
    // "a_b". A name made of nothing else ends up empty, which ExpandTemplate refuses.
    while (clean.endsWith(QLatin1Char('.')) || clean.endsWith(QLatin1Char(' '))) {
        clean.chop(1);
    }
    return clean;
}

QString ExpandTemplate(const QString &nameTemplate, const QString &sourcePath, const QString &targetExtension,
    int counter, const QDateTime &date)
{
    if (nameTemplate.trimmed().isEmpty()) {
        throw ArgumentException(QStringLiteral("The naming template must not be empty."), QStringLiteral("template"));
    }
    if (sourcePath.isNull()) {
        throw ArgumentNullException(QStringLiteral("sourcePath"));
    }
    if (targetExtension.isNull()) {
        throw ArgumentNullException(QStringLiteral("targetExtension"));
    }
    QString out;
    for (qsizetype i = 0; i < nameTemplate.size(); ++i) {
        if (nameTemplate[i] != QLatin1Char('{')) {
            out += nameTemplate[i];
            continue;
        }
        const qsizetype close = nameTemplate.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            throw FormatException(QStringLiteral("Unclosed token in naming template at position %1.").arg(i));
        }
        const QString token = nameTemplate.mid(i + 1, close - i - 1);
        // Splitting at the first colon lets a format contain colons itself: "{DATE:HH:mm}" has the
        // format "HH:mm". A colon that reaches the output is turned into an underscore by the
        // sanitizing below.
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? token : token.left(colon);
        const QString format = colon < 0 ? QString() : token.mid(colon + 1);
        out += TokenValue(name, format, colon >= 0, sourcePath, targetExtension, counter, date);
        // Continue at the closing brace; the loop's increment then steps past it. A closing brace
        // outside a token is copied as plain text.
        i = close;
    }
    const QString clean = SanitizeFileName(out);
    if (clean.trimmed().isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")) {
        throw FormatException(QStringLiteral("Naming template produced an empty file name."));
    }
    return clean;
}

ResolvedOutput Resolve(const QString &wantedPath, CollisionPolicy policy, const std::optional<QString> &sourcePath,
    const ExistenceTest &exists)
{
    const ExistenceTest fileExists = exists ? exists : [](const QString &path) { return QFileInfo(path).isFile(); };
    const QString wanted = PathGuard::FullPath(wantedPath);
    // Checked before the existence test and apart from it, so that the source is protected even
    // under Overwrite, and whatever a caller's own test answers. Overwrite and Fail both end in
    // the exception here.
    if (sourcePath && PathGuard::IsSameFile(wanted, *sourcePath)) {
        switch (policy) {
        case CollisionPolicy::AutoRename:
            return {OutputResolution::Write, NextFreeName(wanted, fileExists), false};
        case CollisionPolicy::Skip:
            return {OutputResolution::Skip, wanted, false};
        default:
            throw IOException(QStringLiteral(
                "The output path is the same as the source file. Overwriting source files is not allowed."));
        }
    }
    if (!fileExists(wanted)) {
        return {OutputResolution::Write, wanted, false};
    }
    switch (policy) {
    case CollisionPolicy::Skip:
        return {OutputResolution::Skip, wanted, false};
    case CollisionPolicy::Overwrite:
        // The last field is true only here, the one outcome in which the path to write was found
        // to exist.
        return {OutputResolution::Write, wanted, true};
    case CollisionPolicy::Fail:
        throw IOException(QStringLiteral("The output file already exists: %1").arg(wanted));
    default:
        return {OutputResolution::Write, NextFreeName(wanted, fileExists), false};
    }
}

} // namespace quorin::core::filesystem::OutputPathResolver
