pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// The head of a tool dialog: its icon on an accent tile, the title and, when given, a caption under it.
RowLayout {
    id: root

    required property string iconKey
    required property string title
    property string caption: ""

    spacing: 12

    Rectangle {
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        radius: 10
        color: Theme.tokens["Quorin.AccentSubtleBrush"]

        PathIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            geometry: Theme.icon(root.iconKey)
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 0

        TextBlock {
            objectName: "dialogTitle"
            classes: "title"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.title
        }
        TextBlock {
            objectName: "dialogCaption"
            classes: "caption"
            visible: root.caption.length > 0
            text: root.caption
        }
    }
}
