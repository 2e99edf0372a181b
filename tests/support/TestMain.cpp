#include <gtest/gtest.h>

#ifdef VELLIX_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <csignal>

// One Qt application per test program: coroutines, timers and queued signals need its event loop.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Tests never need a display; this also covers CTest's test discovery, which runs without the
    // environment the test command sets.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
