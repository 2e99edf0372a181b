pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Quorin.Localization

// A notice shown for a while at the bottom right: severity stripe and icon, title, message, and either
// the severity or the notice's own actions (the first one is the primary), and a dismiss button.
Border {
    id: root

    required property QtObject notification
    readonly property string severityClass: notification.isError ? "error"
                                          : notification.isWarning ? "warning"
                                          : notification.isSuccess ? "success" : ""

    // The dismiss button: the host takes this card out of its list.
    signal dismissRequested()

    classes: "card elevated"
    implicitHeight: Math.max(body.implicitHeight + 24, 56)

    // Cards pad their content; this one lays out its parts from its own edges.
    Item {
        x: -root.padding.left
        y: -root.padding.top
        width: root.width
        height: root.height

        Border {
            objectName: "stripe"
            classes: "stripe " + root.severityClass
            x: 6
            y: 8
            height: parent.height - 16
        }
        SeverityIcon {
            id: icon

            x: 21
            y: 14
            notification: root.notification
        }
        Column {
            id: body

            x: icon.x + icon.width + 10
            y: 12
            width: root.width - x - dismiss.width - 12
            spacing: 3

            TextBlock {
                width: parent.width
                text: root.notification.title
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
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
                visible: !root.notification.hasActions
                text: root.notification.severityText
            }
            NoticeActions {
                objectName: "toastActions"
                notification: root.notification
                namePrefix: "toastAction:"
            }
        }
        Button {
            id: dismiss

            objectName: "dismissToast"
            classes: "icon"
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 8
            width: 28
            height: 28
            Accessible.name: Tr.t("common.dismiss")
            onClicked: root.dismissRequested()
            contentItem: Item {
                PathIcon {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    geometry: Theme.icon("Icon.Close")
                }
            }
        }
    }
}
