#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellix::testing {

// A session bus of one test's own: a dbus-daemon in a private folder that offers no activatable
// services, so that no portal of the desktop answers, nor is started, while the test runs. The
// connections made through Connect are closed when it ends.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_folder.isValid() || !WriteConfiguration()) {
            return;
        }
        m_daemon.start(daemon,
            {QStringLiteral("--config-file=") + ConfigurationPath(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(5000)) {
            return;
        }
        m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_connections)) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // False when no dbus-daemon could be started.
    [[nodiscard]] bool IsRunning() const { return !m_address.isEmpty(); }

    // A connection under name (one name per role in the test: "application", "portal"); the same name
    // gives the same connection.
    [[nodiscard]] QDBusConnection Connect(const QString &name)
    {
        if (!m_connections.contains(name)) {
            m_connections.append(name);
        }
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Ends the daemon at once, as when the desktop session's bus goes away under its clients.
    void Kill()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

private:
    [[nodiscard]] QString ConfigurationPath() const { return m_folder.filePath(QStringLiteral("bus.conf")); }

    [[nodiscard]] bool WriteConfiguration() const
    {
        QFile file(ConfigurationPath());
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        // No service folders: a name nobody owns stays unowned instead of starting a program.
        const QString configuration = QStringLiteral("<busconfig>\n"
                                                     "  <type>session</type>\n"
                                                     "  <listen>unix:dir=%1</listen>\n"
                                                     "  <auth>EXTERNAL</auth>\n"
                                                     "  <policy context=\"default\">\n"
                                                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                                     "    <allow eavesdrop=\"true\"/>\n"
                                                     "    <allow own=\"*\"/>\n"
                                                     "  </policy>\n"
                                                     "</busconfig>\n")
                                          .arg(m_folder.path());
        return file.write(configuration.toUtf8()) > 0;
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace vellix::testing
