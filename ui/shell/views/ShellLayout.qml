pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization
import Quorin.Shell

// What the main window shows: title bar, body (sidebar, page, notification centre and toasts), status bar,
// and the command palette over all of them. It is built into the window after the window's first frame.
// "shell" is the code behind the window (ShellWindow); its view model arrives with Attach, and until then
// every part shows its default.
Item {
    id: layout

    required property QtObject shell
    required property Window window
    readonly property QtObject vm: shell.vm

    anchors.fill: parent
    LayoutMirroring.enabled: layout.vm ? layout.vm.isRightToLeft : false
    LayoutMirroring.childrenInherit: true

    readonly property bool notificationCenterOpen: layout.vm ? layout.vm.isNotificationCenterOpen : false
    readonly property bool paletteOpen: layout.vm ? layout.vm.palette.isOpen : false

    // The notification centre and the command palette are built the first time they open, and then
    // kept: most starts never show them, and building them hidden would hold up the first frame.
    onNotificationCenterOpenChanged: {
        if (layout.notificationCenterOpen && notificationCenterLoader.status === Loader.Null)
            notificationCenterLoader.setSource("NotificationCenter.qml", {vm: layout.vm})
    }
    onPaletteOpenChanged: {
        if (layout.paletteOpen && paletteLoader.status === Loader.Null)
            paletteLoader.setSource("PaletteOverlay.qml", {shell: layout.shell})
    }

    // Files dropped anywhere that no page takes for itself go to the shell.
    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            drag.accepted = layout.shell.acceptsDrag(drag.urls)
            if (drag.accepted)
                drag.action = Qt.CopyAction
        }
        onDropped: drop => {
            layout.shell.dropFiles(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    TitleBar {
        id: titleBar

        width: parent.width
        height: 44
        shell: layout.shell
    }

    Item {
        id: body

        anchors.top: titleBar.bottom
        anchors.bottom: statusBar.top
        width: parent.width

        SidebarPanel {
            id: sidebar

            anchors.left: parent.left
            height: parent.height
            vm: layout.vm
        }

        Border {
            objectName: "SidebarResizer"
            classes: "resizer"
            // It straddles the sidebar's edge.
            anchors.right: sidebar.right
            anchors.rightMargin: -4
            width: 7
            height: parent.height
            z: 10
            visible: !sidebar.collapsed
            Accessible.role: Accessible.Separator
            Accessible.name: Tr.t("shell.sidebar.resize")
            B.ToolTip.visible: resizerHover.hovered
            B.ToolTip.text: Tr.t("shell.sidebar.resize")
            B.ToolTip.delay: 600

            HoverHandler {
                id: resizerHover
            }
        }

        Border {
            id: canvas

            objectName: "canvas"
            classes: "canvas"
            anchors.left: sidebar.right
            anchors.right: parent.right
            height: parent.height

            PageHost {
                objectName: "pageHost"
                anchors.fill: parent
                views: layout.shell.views
                page: layout.vm ? layout.vm.selectedPage : null
            }
        }

        ToastHost {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            vm: layout.vm
            visible: layout.vm ? !layout.vm.isNotificationCenterOpen : false
        }
    }

    StatusBar {
        id: statusBar

        anchors.bottom: parent.bottom
        width: parent.width
        height: 28
        vm: layout.vm
    }

    // The notification centre is a light panel: a press anywhere outside it, or Escape, closes it.
    MouseArea {
        objectName: "notificationDismissArea"
        anchors.fill: parent
        visible: layout.notificationCenterOpen
        onPressed: layout.vm.isNotificationCenterOpen = false
    }

    Loader {
        id: notificationCenterLoader

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.top: body.top
        anchors.topMargin: 8
        visible: layout.notificationCenterOpen
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: layout.notificationCenterOpen && !layout.paletteOpen
        onActivated: layout.vm.isNotificationCenterOpen = false
    }

    Loader {
        id: paletteLoader

        anchors.fill: parent
    }

    WindowEdges {
        anchors.fill: parent
        window: layout.window
    }
}
