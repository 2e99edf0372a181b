#include <gtest/gtest.h>

#ifdef VELLIX_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

QtMessageHandler printMessage = nullptr;

// Warnings of the QML engine name the view and line at fault ("qrc:/…/View.qml:12: TypeError: …"), or
// come in one of its own categories.
bool IsQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return false;
    }
    static const QRegularExpression viewLine(QStringLiteral(R"(\.qml:\d+)"));
    const QLatin1String category(context.category ? context.category : "");
    return category == QLatin1String("qml") || category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"))
        || message.contains(viewLine);
}

// A QML warning during a test fails that test: a broken binding or view must not pass unseen. The
// message is still printed.
void FailTestsOnQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    printMessage(type, context, message);
    if (IsQmlWarning(type, context, message) && ::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    }
}

} // namespace

// One Qt application per test program: coroutines, timers and queued signals need its event loop.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Tests never need a display; this also covers CTest's test discovery, which runs without the
    // environment the test command sets.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The user's own desktop files (registered applications, default applications) are not the tests':
    // each program reads and writes a desktop of its own, the same on every machine.
    const QTemporaryDir desktop;
    qputenv("XDG_DATA_HOME", desktop.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", desktop.filePath(QStringLiteral("config")).toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    printMessage = qInstallMessageHandler(&FailTestsOnQmlWarnings);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
