#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::RunUntil;

namespace {

// A virtual X display with a window manager (openbox), whose keyboard xdotool types on as a user would
// (XTEST). DISPLAY names it for the child processes of the test while it lives.
class VirtualDesktop
{
public:
    VirtualDesktop()
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                Missing = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
                return;
            }
        }
        // -displayfd: the server picks a free display and writes its number once it accepts clients.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForReadyRead(20000)) {
            Missing = QStringLiteral("Xvfb did not start");
            return;
        }
        m_previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + m_server.readLine().trimmed());
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The window manager is ready once it answers the desktop questions of its standard.
        if (!RunUntil([] { return Xdotool({QStringLiteral("get_num_desktops")}).ExitCode == 0; }, 20000)) {
            Missing = QStringLiteral("openbox did not start");
        }
    }
    ~VirtualDesktop()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            process->waitForFinished(5000);
        }
        qputenv("DISPLAY", m_previousDisplay);
    }
    VirtualDesktop(const VirtualDesktop &) = delete;
    VirtualDesktop &operator=(const VirtualDesktop &) = delete;

    static ProgramResult Xdotool(const QStringList &arguments, int timeoutMs = 20000)
    {
        return RunProgram(QStringLiteral("xdotool"), arguments, timeoutMs);
    }

    // Waits for a visible window whose title matches and gives it the keyboard; says what went wrong when
    // none comes. xdotool's search fails now and then when another window goes while it walks the tree, so
    // it is asked again; a window just mapped may not take the focus yet while the window manager adopts it.
    static ::testing::AssertionResult Activate(const QString &title)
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

    static void Type(const QString &text)
    {
        EXPECT_EQ(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}).ExitCode, 0);
        EXPECT_EQ(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ExitCode, 0);
    }

    static void Press(const char *keys)
    {
        EXPECT_EQ(Xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}).ExitCode, 0);
    }

    QString Missing; // why the desktop could not be made; empty when it runs

private:
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_previousDisplay;
};

// The real program on that desktop: Ctrl+O, a typed full path and Enter open a document; Ctrl+S, a
// typed path without an extension and Enter save a copy of it.
TEST(DesktopChoosersTest, OpenAndSaveAsWithTheKeyboardThroughTheRealChoosers)
{
    VirtualDesktop desktop;
    if (!desktop.Missing.isEmpty()) {
        GTEST_SKIP() << desktop.Missing.toStdString();
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString source = vellix::testing::FixtureThreePagePdf(root);
    const QString target = root.filePath(QStringLiteral("saved"));
    const QString log = root.filePath(QStringLiteral("data/lumi-velle/logs/lumi-velle.log"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("desktop-data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no desktop portal: our own chooser
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(vellix::testing::BinaryFolder() + QStringLiteral("/vellix"), {});
    ASSERT_TRUE(program.waitForStarted());
    const auto logText = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(RunUntil([&] { return logText().contains(QStringLiteral("Startup timeline: ")); }, 60000));

    ASSERT_TRUE(VirtualDesktop::Activate(QStringLiteral("^Vellix")));
    VirtualDesktop::Press("ctrl+o");
    ASSERT_TRUE(VirtualDesktop::Activate(QStringLiteral("^Open PDF files$"))) << logText().toStdString();
    VirtualDesktop::Type(source);

    // Save As has a document to save once the tab is open: until then Ctrl+S shows nothing.
    const auto saveChooserShown = [] {
        return VirtualDesktop::Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("^Save the PDF$")})
                   .ExitCode
            == 0;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 pressedAt = -1000;
    while (!saveChooserShown() && clock.elapsed() < 30000) {
        if (clock.elapsed() - pressedAt >= 1000) { // pressed again each second
            VirtualDesktop::Press("ctrl+s");
            pressedAt = clock.elapsed();
        }
    }
    ASSERT_TRUE(VirtualDesktop::Activate(QStringLiteral("^Save the PDF$")));
    VirtualDesktop::Type(target); // the proposed name is selected up to its extension, which stays

    const QString saved = target + QStringLiteral(".pdf");
    ASSERT_TRUE(RunUntil([&] { return QFileInfo(saved).size() > 0; }, 30000)) << logText().toStdString();
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).ExitCode, 0);
    EXPECT_TRUE(RunProgram(QStringLiteral("pdfinfo"), {saved}).Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
}

} // namespace
