/*
 * Finds and starts a program in which the user can change default applications. CommandFor takes
 * the desktop names in order and asks DesktopPage for the first table row whose program is
 * installed; when no name yields one, it falls back to xdg-open on the config folder. Open passes
 * in the running desktop's names and starts the result detached.
 */
#include "platform/core/integration/DefaultAppSettings.h"

#include "platform/core/integration/CurrentDesktop.h"

#include <QProcess>
#include <QStandardPaths>

#include <array>

namespace quorin::core::platform::DefaultAppSettings {

namespace {

struct KnownPage {
    QStringView Desktop;
    QStringView Program;
    QStringView Argument; // empty: none
};

// Desktops and the programs that open their default-applications settings, in order of preference.
constexpr std::array knownPages{
    KnownPage{u"GNOME", u"gnome-control-center", u"default-apps"},
    KnownPage{u"KDE", u"systemsettings", u"kcm_componentchooser"},
    KnownPage{u"KDE", u"systemsettings5", u"kcm_componentchooser"},
    KnownPage{u"XFCE", u"xfce4-mime-settings", u""},
    KnownPage{u"X-Cinnamon", u"cinnamon-settings", u"default"},
    KnownPage{u"MATE", u"mate-default-applications-properties", u""},
    KnownPage{u"LXQt", u"lxqt-config-file-associations", u""},
};

QString Find(QStringView program, const QStringList &searchPath)
{
    return QStandardPaths::findExecutable(program.toString(), searchPath);
}

std::optional<LaunchCommand> DesktopPage(const QString &desktop, const QStringList &searchPath)
{
    for (const KnownPage &page : knownPages) {
        if (desktop.compare(page.Desktop, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // A row whose program is missing is passed over and the loop goes on, so "KDE" with only
        // systemsettings5 installed gets the second KDE row.
        const QString program = Find(page.Program, searchPath);
        if (!program.isEmpty()) {
            QStringList arguments;
            // An empty string in the list would reach the program as a real, empty argument, so
            // nothing is added for it.
            if (!page.Argument.isEmpty()) {
                arguments.append(page.Argument.toString());
            }
            return LaunchCommand{program, arguments};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LaunchCommand> CommandFor(const QStringList &desktops, const QStringList &searchPath)
{
    // A name without a usable row is no failure: for "ubuntu", "GNOME" the first matches no row
    // and the second decides.
    for (const QString &desktop : desktops) {
        if (std::optional<LaunchCommand> command = DesktopPage(desktop, searchPath)) {
            return command;
        }
    }
    const QString opener = Find(u"xdg-open", searchPath);
    if (opener.isEmpty()) {
        return std::nullopt;
    }
    // The user's mimeapps.list lives in the config folder; it may not exist yet, the folder does.
    return LaunchCommand{opener, {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)}};
}

bool Open()
{
    const std::optional<LaunchCommand> command = CommandFor(CurrentDesktops());
    return command && QProcess::startDetached(command->Program, command->Arguments);
}

} // namespace quorin::core::platform::DefaultAppSettings
