pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// One command in the palette: its title, and its shortcut in a key cap when it has one.
B.ItemDelegate {
    id: root

    required property QtObject command
    property bool selected: false

    signal chosen()

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    Accessible.name: command.title
    onPressed: chosen()

    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.selected ? Theme.tokens["Quorin.AccentSubtleBrush"]
                             : root.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
    }
    contentItem: Item {
        implicitHeight: Math.max(title.implicitHeight, key.implicitHeight)

        TextBlock {
            id: title

            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (key.visible ? key.width + 8 : 0)
            elide: Text.ElideRight
            text: root.command.title
        }
        Border {
            id: key

            classes: "kbd"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.command.gestureText !== ""

            TextBlock {
                text: root.command.gestureText
            }
        }
    }
}
