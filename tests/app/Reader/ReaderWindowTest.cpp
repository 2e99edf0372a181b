#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellix::testing::RunUntil;

namespace {

// The real application in a real X window (an Xvfb server of the test's own), started with a manual
// the way `scripts/run manual.pdf` starts it: the reader opens the file and shows its pages, and the
// program quits cleanly when asked to. Skipped on a machine without Xvfb.
class ReaderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            GTEST_SKIP() << "no Xvfb on this machine";
        }
        ASSERT_TRUE(m_root.isValid());
        // The server writes its display number to the descriptor it is given once it accepts clients.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(m_server.waitForStarted());
        ASSERT_TRUE(RunUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }));
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
        ASSERT_GT(m_display.size(), 1);
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_app, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    }

    // The whole screen as the X server shows it.
    [[nodiscard]] QImage Screen() const
    {
        QProcess grab;
        grab.start(QStringLiteral("import"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"),
                QStringLiteral("png:-")});
        if (!grab.waitForFinished(30000) || grab.exitCode() != 0) {
            return {};
        }
        return QImage::fromData(grab.readAllStandardOutput(), "PNG");
    }

    // Whether the screen shows a page at fit width: many rows that hold a long run of paper white, and
    // dark type on that paper. Paper is pure white, which the window's own background is not, and the
    // start page's white cards are neither so tall nor so wide.
    [[nodiscard]] static bool ShowsPage(const QImage &screen)
    {
        if (screen.isNull()) {
            return false;
        }
        int paperRows = 0;
        int ink = 0;
        for (int y = 0; y < screen.height(); ++y) {
            int run = 0;
            int longest = 0;
            for (int x = 0; x < screen.width(); ++x) {
                const int grey = qGray(screen.pixel(x, y));
                run = grey == 255 ? run + 1 : 0;
                longest = std::max(longest, run);
                ink += grey < 80 && run == 0 && longest > 200 ? 1 : 0;
            }
            paperRows += longest >= screen.width() / 2 ? 1 : 0;
        }
        return paperRows >= screen.height() / 2 && ink > 500;
    }

    QTemporaryDir m_root;
    QProcess m_server;
    QProcess m_app;
    QString m_display;
};

TEST_F(ReaderWindowTest, StartingWithAManualShowsItsPagesInTheWindow)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_root, QStringLiteral("bzip2/manual.pdf"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), m_root.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("desktop-data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_app.setProcessEnvironment(environment);
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(vellix::testing::BinaryFolder() + QStringLiteral("/vellix"), {manual});
    ASSERT_TRUE(m_app.waitForStarted());

    // The first capture that shows the page decides; later ones may catch a page between two renders.
    QImage screen;
    bool shown = false;
    RunUntil(
        [&] {
            if (!shown) {
                screen = Screen();
                shown = ShowsPage(screen);
            }
            return shown || m_app.state() == QProcess::NotRunning;
        },
        60000);
    const QString folder = QDir(vellix::testing::BinaryFolder()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    screen.save(folder + QStringLiteral("/reader-window-xvfb.png"));
    ASSERT_EQ(m_app.state(), QProcess::Running);
    EXPECT_TRUE(shown) << "the window never showed a page; see reader-window-xvfb.png";

    // A termination request is a request to quit: the program closes its tabs and its worker and ends
    // normally.
    m_app.terminate();
    ASSERT_TRUE(m_app.waitForFinished(30000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
}

} // namespace
