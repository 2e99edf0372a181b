pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A small button beside a field's label: an icon and a short text, bound to one of the field's commands.
Button {
    id: root

    property QtObject command: null
    property string iconKey: ""
    property real iconSide: 12

    classes: "tool"
    leftPadding: 6
    rightPadding: 6
    topPadding: 2
    bottomPadding: 2
    enabled: command !== null && command.canExecute
    Accessible.name: text
    onClicked: command.execute()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: RowLayout {
        spacing: 5

        PathIcon {
            geometry: Theme.icon(root.iconKey)
            Layout.preferredWidth: root.iconSide
            Layout.preferredHeight: root.iconSide
        }
        TextBlock {
            text: root.text
            font.pixelSize: 12
        }
    }
}
