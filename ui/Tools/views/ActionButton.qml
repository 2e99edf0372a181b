pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A button of a mode's action bar: accent-filled for the mode's primary action, quiet for the others.
Button {
    id: root

    required property QtObject item

    objectName: "action." + item.label
    classes: item.isPrimary ? "accent" : "secondary"
    text: item.label
    iconGeometry: item.hasIcon ? Theme.icon(item.iconKey) : null
    width: Math.max(96, implicitWidth)
    enabled: item.command.canExecute
    Accessible.name: item.label
    onClicked: item.command.execute()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
