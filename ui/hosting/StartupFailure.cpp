/*
 * Turns a start-up exception into a sentence and shows it in a small window with a QML engine and
 * event loop of its own. The message goes to standard error before anything else is tried, so it
 * is still reported when no window can be made.
 */
#include "ui/hosting/StartupFailure.h"

#include "platform/core/Errors.h"
#include "ui/QmlEngineSetup.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QTextStream>

#include <memory>

namespace quorin::ui::hosting {

namespace {

// Built without the theme: the failure may be in the very services the theme needs.
constexpr const char *messageBoxLayout = R"QML(
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window

Window {
    id: root

    required property string message

    objectName: "StartupFailureWindow"
    title: "Vellix"
    flags: Qt.Dialog
    width: Math.min(560, text.implicitWidth + 48)
    height: column.implicitHeight + 48
    visible: true

    Column {
        id: column

        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        Text {
            id: text

            width: Math.min(implicitWidth, 512)
            wrapMode: Text.Wrap
            text: root.message
        }
        Button {
            objectName: "StartupFailureClose"
            anchors.right: parent.right
            text: "OK"
            focus: true
            onClicked: root.close()
            Keys.onReturnPressed: root.close()
            Keys.onEscapePressed: root.close()
        }
    }
}
)QML";

} // namespace

QString StartupFailure::Describe(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind the pointer is found. The pointer must not be null, since
    // rethrowing a null one is undefined behaviour.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QStringLiteral("Vellix could not start: %1").arg(core::ExceptionMessage(error));
    } catch (...) {
        return QStringLiteral("Vellix could not start because of an unexpected error.");
    }
}

bool StartupFailure::CanReachUser()
{
    // The cast gives null both without an application object and with a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void StartupFailure::Show(const QString &message, bool showMessageBox)
{
    // The temporary stream flushes when this statement ends, so the text is out before the window
    // blocks.
    QTextStream(stderr) << message << "\n";
    if (!showMessageBox || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return;
    }
    // Declared before the component and the window so that it is destroyed after them.
    QQmlEngine engine;
    ConfigureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(messageBoxLayout, QUrl(QStringLiteral("qrc:/Quorin/Hosting/StartupFailure.qml")));
    // The layout marks message as required, so it has to be supplied during creation and not
    // assigned afterwards.
    const std::unique_ptr<QObject> window(CreateWithProperties(component, {{QStringLiteral("message"), message}}));
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    if (!quickWindow) {
        return; // standard error already has the message
    }
    // Start-up failed before the application's own loop began, so this short loop is the only one.
    QEventLoop loop;
    // The button, the keys and the window frame all close the window, which hides it and so ends
    // the loop.
    QObject::connect(quickWindow, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible) {
            loop.quit();
        }
    });
    loop.exec();
}

} // namespace quorin::ui::hosting
