#include "platform/core/integration/DesktopEntry.h"

#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace quorin::core::platform {

namespace {

// One Exec argument: quoted when it holds a reserved character, with the characters that stay special
// inside quotes escaped; then every backslash doubled again, because the whole value is a string value.
QString QuoteExecArgument(const QString &argument)
{
    static const QRegularExpression reserved(QStringLiteral(R"([\s"'\\><~|&;$*?#()`=])"));
    QString quoted = argument;
    if (argument.contains(reserved)) {
        quoted.clear();
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                quoted.append(u'\\');
            }
            quoted.append(c);
        }
        quoted = u'"' + quoted + u'"';
    }
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

// TryExec is a plain string value: only the backslash is special there.
QString EscapeStringValue(const QString &value)
{
    return QString(value).replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

bool WriteIfDifferent(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) {
        return false;
    }
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    filesystem::AtomicFileWriter::Write(
        path, [&content](QIODevice &output, std::stop_token) { output.write(content); }, true);
    return true;
}

} // namespace

std::optional<QByteArray> DesktopEntry::ForProgram(const QByteArray &templateText, const QString &program)
{
    if (!QFileInfo(program).isAbsolute() || program.contains(u'\n') || program.contains(u'\r')) {
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(templateText).split(u'\n');
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("Exec="))) {
            const QString arguments = line.mid(5).section(u' ', 1);
            line = QStringLiteral("Exec=") + QuoteExecArgument(program)
                + (arguments.isEmpty() ? QString() : u' ' + arguments);
        } else if (line.startsWith(QLatin1String("TryExec="))) {
            line = QStringLiteral("TryExec=") + EscapeStringValue(program);
        }
    }
    return lines.join(u'\n').toUtf8();
}

QString DesktopEntry::UserDataHome()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QFileInfo(configured).isAbsolute()) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool DesktopEntry::IsInstalledSystemWide(const QString &desktopFileId)
{
    QString folders = qEnvironmentVariable("XDG_DATA_DIRS");
    if (folders.isEmpty()) {
        folders = QStringLiteral("/usr/local/share:/usr/share");
    }
    const QStringList list = folders.split(u':', Qt::SkipEmptyParts);
    return std::any_of(list.begin(), list.end(), [&desktopFileId](const QString &folder) {
        return QFileInfo(QDir(folder).filePath(QStringLiteral("applications/") + desktopFileId)).isFile();
    });
}

bool DesktopEntry::InstallForUser(const QString &dataHome, const QString &desktopFileId, const QByteArray &desktopFile,
    const std::vector<IconFile> &icons)
{
    const QString applications = QDir(dataHome).filePath(QStringLiteral("applications"));
    bool changed = false;
    for (const IconFile &icon : icons) {
        changed |= WriteIfDifferent(
            QDir(dataHome).filePath(QStringLiteral("icons/hicolor/%1/apps/%2").arg(icon.SizeFolder, icon.FileName)),
            icon.Content);
    }
    // No MIME cache is written beside the file: a cache in the user's folder is read before the system's, so it
    // would make this program the answer for every type it declares where the system named another program.
    // Desktops read the desktop files themselves to offer the program.
    changed |= WriteIfDifferent(QDir(applications).filePath(desktopFileId), desktopFile);
    return changed;
}

} // namespace quorin::core::platform
