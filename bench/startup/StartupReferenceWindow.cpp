// The reference of the start-up benchmark: the smallest Qt Quick program that shows a window of the
// application's size with one item in it. It prints "first frame <ms>" (milliseconds since the process
// started, measured as the application measures its own start-up timeline) when its first frame is
// on screen, and "main <ms>" for its entry point, then ends.
#include "platform/core/diagnostics/StartupTimeline_p.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    using quorin::core::diagnostics::MillisecondsSinceProcessStart;
    const double atMain = MillisecondsSinceProcessStart();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1320; height: 840; visible: true\n"
                    "    Rectangle { anchors.fill: parent; anchors.margins: 20; color: \"steelblue\" } }\n");
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window == nullptr) {
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [atMain] {
            std::printf("main %.1f\nfirst frame %.1f\n", atMain, MillisecondsSinceProcessStart());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
