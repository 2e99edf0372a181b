/*
 * Looks up a MIME type's default application directly in the mimeapps.list files. SearchFiles
 * builds the candidate paths from the XDG variables, in order of precedence; DefaultFor reads them
 * one by one, has DefaultsIn extract the ids listed for the type, and returns the first id that
 * PackageIdentity finds installed. The variables and files are read again on each call.
 */
#include "platform/core/integration/MimeAppsList.h"

#include "platform/core/integration/CurrentDesktop.h"
#include "platform/core/integration/PackageIdentity.h"

#include <QDir>
#include <QFile>

namespace quorin::core::platform::MimeAppsList {

namespace {

constexpr QStringView defaultsGroup = u"[Default Applications]";

QStringList FolderList(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString FolderOrDefault(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

// "ubuntu:GNOME" gives "ubuntu-mimeapps.list" and "gnome-mimeapps.list" before "mimeapps.list".
QStringList ListNames()
{
    QStringList names;
    for (const QString &desktop : CurrentDesktops()) {
        // The names in the variable may hold capitals, but the file names are lower case, and file
        // names are case-sensitive on Linux.
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    }
    names.append(QStringLiteral("mimeapps.list"));
    return names;
}

} // namespace

QStringList SearchFiles()
{
    const QString home = QDir::homePath();
    QStringList folders{FolderOrDefault("XDG_CONFIG_HOME", home + QStringLiteral("/.config"))};
    folders += FolderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList dataFolders{FolderOrDefault("XDG_DATA_HOME", home + QStringLiteral("/.local/share"))};
    dataFolders += FolderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &data : dataFolders) {
        folders.append(QDir(data).filePath(QStringLiteral("applications")));
    }
    const QStringList names = ListNames();
    QStringList files;
    // The folder outranks the name: even the plain mimeapps.list in the user's config folder comes
    // before a desktop's own list in /etc/xdg.
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            files.append(QDir(folder).filePath(name));
        }
    }
    return files;
}

QStringList DefaultsIn(const QString &fileText, const QString &mimeType)
{
    bool inDefaults = false;
    for (QStringView line : QStringView(fileText).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off again, so a line for the same type under
            // "[Added Associations]" is not taken for a default.
            inDefaults = line == defaultsGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Requiring a position above 0 skips lines without "=" and lines with nothing before it.
        if (inDefaults && equals > 0 && line.left(equals).trimmed() == mimeType) {
            QStringList ids;
            // One key may list several ids in order of preference: "a.desktop;b.desktop;" gives
            // two, the empty part after the last semicolon being dropped.
            for (QStringView id : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                ids.append(id.trimmed().toString());
            }
            return ids;
        }
    }
    return {};
}

std::optional<QString> DefaultFor(const QString &mimeType)
{
    for (const QString &path : SearchFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Many of the candidates normally do not exist, so a file that cannot be opened just
            // passes the search to the next.
            continue;
        }
        for (const QString &id : DefaultsIn(QString::fromUtf8(file.readAll()), mimeType)) {
            // An id left behind by a removed application is skipped, and the search goes on with
            // the next id, then with the next file.
            if (PackageIdentity::FindInstalled(id)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

} // namespace quorin::core::platform::MimeAppsList
