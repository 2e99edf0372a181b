pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// The foot of a tool dialog under a hairline: a note at the left, the buttons at the right.
Item {
    id: root

    required property string note
    property real noteWidth: 250
    default property alias buttons: buttonRow.data

    implicitHeight: row.implicitHeight + 24

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.tokens["Quorin.BorderBrush"]
    }
    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 26
        anchors.rightMargin: 26
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        TextBlock {
            objectName: "footerNote"
            classes: "caption"
            Layout.maximumWidth: root.noteWidth
            Layout.alignment: Qt.AlignVCenter
            wrapMode: Text.Wrap
            text: root.note
        }
        Item {
            Layout.fillWidth: true
        }
        RowLayout {
            id: buttonRow

            spacing: 8
        }
    }
}
