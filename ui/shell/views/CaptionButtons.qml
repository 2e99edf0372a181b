pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// Minimise, maximise or restore, and close, at the window's far edge. The window has no system frame,
// so these are its only caption buttons.
Item {
    id: root

    required property QtObject shell
    readonly property Window window: Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    component Caption: B.Button {
        id: caption

        property bool danger: false

        width: 46
        height: root.height
        hoverEnabled: true
        // Reached with Tab; a click leaves the focus where the user's work is.
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        B.ToolTip.visible: hovered
        B.ToolTip.text: text
        B.ToolTip.delay: 600

        background: Rectangle {
            color: caption.danger && caption.hovered ? Theme.tokens["Quorin.ErrorBrush"]
                 : caption.down ? Theme.tokens["Quorin.PressedBrush"]
                 : caption.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"

            // Inside the button: at the window's edge a ring outside it would be cut off.
            FocusRing {
                anchors.margins: 3
                shown: caption.visualFocus
            }
        }
    }

    Row {
        anchors.right: parent.right
        height: parent.height

        Caption {
            objectName: "minimizeButton"
            text: Tr.t("shell.caption.minimize")
            onClicked: root.shell.minimize()
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 1
                    color: Theme.tokens["Quorin.TextPrimaryBrush"]
                }
            }
        }
        Caption {
            objectName: "maximizeButton"
            text: Tr.t(root.maximized ? "shell.caption.restore" : "shell.caption.maximize")
            onClicked: root.shell.titleBarDoubleTapped()
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: root.maximized ? -1 : 0
                    anchors.verticalCenterOffset: root.maximized ? 1 : 0
                    width: root.maximized ? 8 : 10
                    height: width
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.tokens["Quorin.TextPrimaryBrush"]
                }
                Rectangle {
                    // The second frame of the restore glyph.
                    visible: root.maximized
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1
                    anchors.verticalCenterOffset: -1
                    width: 8
                    height: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.tokens["Quorin.TextPrimaryBrush"]
                    z: -1
                }
            }
        }
        Caption {
            id: closeButton

            objectName: "closeButton"
            danger: true
            text: Tr.t("shell.caption.close")
            onClicked: root.shell.close()
            contentItem: Item {
                PathIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    inheritedForeground: closeButton.hovered ? Theme.tokens["Quorin.OnAccentBrush"] : Theme.tokens["Quorin.TextPrimaryBrush"]
                    geometry: Theme.icon("Icon.Close")
                }
            }
        }
    }
}
