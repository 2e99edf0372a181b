#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/VirtualDesktop.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellix::testing::RunProgram;
using vellix::testing::RunUntil;
using vellix::testing::VellixEnvironment;
using vellix::testing::VellixLog;
using vellix::testing::VellixProgram;
using vellix::testing::VirtualDesktop;

namespace {

// The real program on that desktop: Ctrl+O, a typed full path and Enter open a document; Ctrl+S, a
// typed path without an extension and Enter save a copy of it.
TEST(DesktopChoosersTest, OpenAndSaveAsWithTheKeyboardThroughTheRealChoosers)
{
    const VirtualDesktop desktop(QStringLiteral("1366x768x24"), true);
    if (!desktop.Missing().isEmpty()) {
        GTEST_SKIP() << desktop.Missing().toStdString();
    }
    ASSERT_TRUE(desktop.Failure().isEmpty()) << desktop.Failure().toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString source = vellix::testing::FixtureThreePagePdf(root);
    const QString target = root.filePath(QStringLiteral("saved"));
    const QString dataRoot = root.filePath(QStringLiteral("data"));

    QProcess program;
    // Without a session bus there is no desktop portal: our own chooser.
    program.setProcessEnvironment(
        VellixEnvironment(dataRoot, root.filePath(QStringLiteral("desktop-data")), QStringLiteral("xcb")));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(VellixProgram(), {});
    ASSERT_TRUE(program.waitForStarted());
    const auto logText = [&dataRoot] { return VellixLog(dataRoot); };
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
