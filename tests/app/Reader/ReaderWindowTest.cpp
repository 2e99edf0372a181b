#include "tests/app/kit/VirtualDesktop.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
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
        if (!m_desktop.Missing().isEmpty()) {
            GTEST_SKIP() << m_desktop.Missing().toStdString();
        }
        ASSERT_TRUE(m_desktop.Failure().isEmpty()) << m_desktop.Failure().toStdString();
        ASSERT_TRUE(m_root.isValid());
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000)) {
                m_app.kill();
                m_app.waitForFinished();
            }
        }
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

    const vellix::testing::VirtualDesktop m_desktop{QStringLiteral("1280x900x24"), false};
    QTemporaryDir m_root;
    QProcess m_app;
};

TEST_F(ReaderWindowTest, StartingWithAManualShowsItsPagesInTheWindow)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_root, QStringLiteral("bzip2/manual.pdf"));
    m_app.setProcessEnvironment(vellix::testing::VellixEnvironment(
        m_root.path(), m_root.filePath(QStringLiteral("desktop-data")), QStringLiteral("xcb")));
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(vellix::testing::VellixProgram(), {manual});
    ASSERT_TRUE(m_app.waitForStarted());

    // The first capture that shows the page decides; later ones may catch a page between two renders.
    QImage screen;
    bool shown = false;
    RunUntil(
        [&] {
            if (!shown) {
                screen = m_desktop.Screen();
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
