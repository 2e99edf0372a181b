pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Themes
import Quorin.Localization

// The window's own title bar: the product mark and name, the command-palette button, the notification
// bell and the caption buttons. A press on its free space moves the window; a double click maximises or
// restores it.
Border {
    id: root

    required property QtObject shell
    readonly property QtObject vm: shell.vm

    objectName: "TitleBar"
    classes: "chrome"

    // Free space only: the buttons above take their own presses. The move starts once the pointer
    // drags, so that a double click still reaches the window instead of the window system's move.
    Item {
        objectName: "titleBarGrip"
        anchors.fill: parent

        DragHandler {
            target: null
            acceptedButtons: Qt.LeftButton
            grabPermissions: PointerHandler.TakeOverForbidden
            onActiveChanged: {
                if (active)
                    root.shell.titleBarDragStarted(centroid.scenePressPosition)
                else
                    root.shell.titleBarDragEnded()
            }
            onCentroidChanged: {
                if (active)
                    root.shell.titleBarDragged(centroid.scenePosition)
            }
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onDoubleTapped: root.shell.titleBarDoubleTapped()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.leftMargin: 14
            Layout.alignment: Qt.AlignVCenter
            spacing: 10
            // Presses fall through to the title bar and move the window.
            enabled: false

            Border {
                classes: "appmark"
                anchors.verticalCenter: parent.verticalCenter

                PathIcon {
                    anchors.centerIn: parent
                    geometry: root.vm ? Theme.icon(root.vm.productIcon) : null
                }
            }
            TextBlock {
                objectName: "productName"
                anchors.verticalCenter: parent.verticalCenter
                text: root.vm ? root.vm.productName : ""
                font.weight: Font.DemiBold
            }
            TextBlock {
                objectName: "tagline"
                classes: "secondary"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: -4
                visible: root.vm ? root.vm.hasTagline : false
                text: root.vm ? "- " + root.vm.tagline : ""
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Button {
                id: search

                objectName: "searchButton"
                classes: "search"
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 16)
                height: 30
                leftPadding: 10
                rightPadding: 10
                topPadding: 0
                bottomPadding: 0
                Accessible.name: Tr.t("cmd.palette")
                B.ToolTip.visible: hovered
                B.ToolTip.text: Tr.t("cmd.palette")
                B.ToolTip.delay: 600
                onClicked: root.vm?.palette.openCommand.execute()

                contentItem: Item {
                    PathIcon {
                        id: searchIcon

                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                        geometry: Theme.icon("Icon.Search")
                    }
                    TextBlock {
                        classes: "tertiary"
                        anchors.left: searchIcon.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("palette.search")
                    }
                    Border {
                        classes: "kbd"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: gesture.text !== ""

                        TextBlock {
                            id: gesture

                            text: root.vm ? root.vm.paletteGestureText : ""
                        }
                    }
                }
            }
        }

        Button {
            id: bell

            objectName: "bellButton"
            classes: "icon"
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 4
            Accessible.name: Tr.t("shell.notifications")
            B.ToolTip.visible: hovered
            B.ToolTip.text: Tr.t("shell.notifications")
            B.ToolTip.delay: 600
            onClicked: root.vm?.toggleNotificationCenterCommand.execute()

            contentItem: Item {
                PathIcon {
                    anchors.centerIn: parent
                    geometry: Theme.icon("Icon.Bell")
                }
                Rectangle {
                    objectName: "unreadBadge"
                    readonly property int count: root.vm ? root.vm.unreadNotifications : 0

                    visible: count !== 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: 2
                    anchors.topMargin: 3
                    height: 14
                    width: Math.max(14, badgeText.implicitWidth + 6)
                    radius: 7
                    color: Theme.tokens["Quorin.AccentBrush"]

                    Text {
                        id: badgeText

                        objectName: "unreadText"
                        anchors.centerIn: parent
                        text: parent.count
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        color: Theme.tokens["Quorin.OnAccentBrush"]
                    }
                }
            }
        }

        CaptionButtons {
            Layout.preferredWidth: 150
            Layout.fillHeight: true
            shell: root.shell
        }
    }
}
