pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// The list of past notices, opened from the bell: a header with Clear and Dismiss, the empty state, and
// the notices, newest first.
Border {
    id: root

    required property QtObject vm
    readonly property int count: vm ? vm.notifications.count : 0

    objectName: "notificationCenter"
    classes: "card elevated"
    width: 400
    height: header.height + (count === 0 ? empty.height + 48 : list.height + 8)

    // Cards pad their content; this one lays out its parts from its own edges.
    Item {
        x: -root.padding.left
        y: -root.padding.top
        width: root.width
        height: root.height

        // A press inside the panel never reaches the area behind it that closes it.
        MouseArea {
            anchors.fill: parent
        }

        Item {
            id: header

            width: parent.width
            height: 48

            TextBlock {
                classes: "subtitle"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("shell.notifications")
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Button {
                    objectName: "clearNotifications"
                    classes: "tool"
                    text: Tr.t("common.clear")
                    onClicked: root.vm.clearNotificationsCommand.execute()
                }
                Button {
                    objectName: "closeNotifications"
                    classes: "icon"
                    Accessible.name: Tr.t("common.dismiss")
                    onClicked: root.vm.toggleNotificationCenterCommand.execute()
                    contentItem: Item {
                        PathIcon {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            geometry: Theme.icon("Icon.Close")
                        }
                    }
                }
            }
        }

        Column {
            id: empty

            objectName: "notificationsEmpty"
            anchors.horizontalCenter: parent.horizontalCenter
            y: header.height + 24
            spacing: 6
            visible: root.count === 0

            PathIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                geometry: Theme.icon("Icon.Bell")
            }
            TextBlock {
                classes: "secondary"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Tr.t("shell.notifications.empty")
            }
        }

        // The notices are few (the shell keeps at most a hundred), so all are built and the card sizes
        // itself from the list's full height.
        Flickable {
            id: list

            objectName: "notificationList"
            anchors.top: header.bottom
            x: 8
            width: parent.width - 16
            height: Math.min(rows.implicitHeight, 520 - header.height - 8)
            clip: true
            contentHeight: rows.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar { policy: B.ScrollBar.AsNeeded }

            Column {
                id: rows

                width: list.width

                Repeater {
                    model: root.vm ? root.vm.notifications : null
                    delegate: NotificationRow {
                        required property QtObject item

                        notification: item
                        width: rows.width
                    }
                }
            }
        }
    }
}
