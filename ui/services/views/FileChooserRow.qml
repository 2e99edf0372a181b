pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// One entry of the chooser's folder listing: its kind, name, size and date. Names are shown as plain text,
// whatever characters a file name holds.
Rectangle {
    id: root

    required property int index
    required property string name
    required property bool isFolder
    required property string sizeText
    required property string modifiedText
    required property bool selected
    required property bool current

    signal picked(int modifiers)
    signal activated()

    implicitHeight: 30
    radius: Theme.tokens["Quorin.RadiusSmall"]
    color: selected ? Theme.tokens["Quorin.SelectionBrush"] : pointer.containsMouse ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
    border.width: current ? 1 : 0
    border.color: Theme.tokens["Quorin.FocusBrush"]
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.selected: selected

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        PathIcon {
            geometry: Theme.icon(root.isFolder ? "Icon.Folder" : "Icon.File")
        }
        TextBlock {
            Layout.fillWidth: true
            text: root.name
            elide: Text.ElideMiddle
        }
        TextBlock {
            Layout.preferredWidth: 90
            classes: "secondary"
            horizontalAlignment: Text.AlignRight
            text: root.sizeText
        }
        TextBlock {
            Layout.preferredWidth: 150
            classes: "secondary"
            text: root.modifiedText
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        onClicked: mouse => root.picked(mouse.modifiers)
        onDoubleClicked: root.activated()
    }
}
