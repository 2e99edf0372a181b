pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// One notification in the notification centre: severity icon, title with its time, message, severity and
// the notice's own actions.
Item {
    id: root

    required property QtObject notification

    implicitHeight: text.implicitHeight + 12

    SeverityIcon {
        id: icon

        x: 8
        y: 8
        notification: root.notification
    }
    Column {
        id: text

        x: icon.x + icon.width + 10
        y: 6
        width: root.width - x - 8
        spacing: 2

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, time.implicitHeight)

            TextBlock {
                id: time

                classes: "caption"
                anchors.right: parent.right
                text: root.notification.timeText
            }
            TextBlock {
                id: title

                width: parent.width - time.width - 8
                text: root.notification.title
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        TextBlock {
            width: parent.width
            classes: "caption"
            visible: text !== ""
            text: root.notification.message
            wrapMode: Text.Wrap
        }
        TextBlock {
            classes: "caption"
            font.pixelSize: 11
            text: root.notification.severityText
        }
        NoticeActions {
            notification: root.notification
            namePrefix: "noticeAction:"
        }
    }
}
