#include "tests/app/kit/VirtualDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace vellix::testing {

VirtualDesktop::VirtualDesktop(const QString &screen, bool windowManager)
{
    QStringList needed{QStringLiteral("Xvfb")};
    if (windowManager) {
        needed << QStringLiteral("openbox") << QStringLiteral("xdotool");
    }
    for (const QString &tool : needed) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            m_missing = tool + QStringLiteral(" is not installed");
            return;
        }
    }
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForReadyRead(20000)) {
        m_failure = QStringLiteral("Xvfb did not start");
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_display.toLatin1());
    if (!windowManager) {
        return;
    }
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The window manager is ready once it answers the desktop questions of its standard.
    QElapsedTimer clock;
    clock.start();
    // Asked every 50 ms: a loop of xdotool runs with no pause would take the processor from openbox itself
    // on a machine of two cores.
    while (Xdotool({QStringLiteral("get_num_desktops")}).ExitCode != 0) {
        if (m_windowManager.state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("openbox ended at start: ") + QString::fromUtf8(m_windowManager.readAll());
            return;
        }
        if (clock.elapsed() > 60000) {
            m_failure = QStringLiteral("openbox did not start");
            return;
        }
        QThread::msleep(50);
    }
}

VirtualDesktop::~VirtualDesktop()
{
    for (QProcess *process : {&m_windowManager, &m_server}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    if (!m_display.isEmpty()) {
        qputenv("DISPLAY", m_previousDisplay);
    }
}

QImage VirtualDesktop::Screen() const
{
    QProcess grab;
    grab.start(QStringLiteral("import"),
        {QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!grab.waitForFinished(30000) || grab.exitCode() != 0) {
        return {};
    }
    return QImage::fromData(grab.readAllStandardOutput(), "PNG");
}

ProgramResult VirtualDesktop::Xdotool(const QStringList &arguments, int timeoutMs)
{
    return RunProgram(QStringLiteral("xdotool"), arguments, timeoutMs);
}

// xdotool's search fails now and then when another window goes while it walks the tree, so it is asked
// again; a window just mapped may not take the focus yet while the window manager adopts it. The waits poll
// without the event loop: nothing of the test's own needs to run meanwhile.
::testing::AssertionResult VirtualDesktop::Activate(const QString &title)
{
    QElapsedTimer clock;
    clock.start();
    ProgramResult last;
    QString window;
    while (window.isEmpty() && clock.elapsed() < 30000) {
        last = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
        window = last.ExitCode == 0 ? last.Output.section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    }
    while (!window.isEmpty() && clock.elapsed() < 40000) {
        last = Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        if (last.ExitCode == 0) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << title.toStdString() << " (window " << window.toStdString() << ") after "
                                         << clock.elapsed() << " ms: " << last.ExitCode << " " << last.Output.toStdString();
}

void VirtualDesktop::Type(const QString &text)
{
    EXPECT_EQ(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}).ExitCode, 0);
    EXPECT_EQ(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ExitCode, 0);
}

void VirtualDesktop::Press(const char *keys)
{
    EXPECT_EQ(Xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}).ExitCode, 0);
}

QString VellixProgram()
{
    return BinaryFolder() + QStringLiteral("/vellix");
}

QProcessEnvironment VellixEnvironment(const QString &dataRoot, const QString &desktopData, const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), dataRoot);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), desktopData);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // No session bus, and none started for it: without an address, the bus library would launch one through
    // the X display (dbus-launch), which hangs now and then when several programs do it at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(dataRoot));
    return environment;
}

QString VellixLog(const QString &dataRoot)
{
    QFile file(dataRoot + QStringLiteral("/lumi-velle/logs/lumi-velle.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace vellix::testing
