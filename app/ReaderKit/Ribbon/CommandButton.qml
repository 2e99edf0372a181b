pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import "../CommandPath.js" as CommandPath

// A ribbon button that runs one command of the reader. It is offered, and so shown, only while the
// reader has that command; it is enabled while the command can run and enabledWhen holds. A large button
// stacks its icon over its label, a small one sets them side by side. Its label is its accessible name.
Button {
    id: root

    required property QtObject reader
    required property string commandName
    property var parameter: undefined
    property bool large: false
    property string labelKey
    property string tipKey
    property string iconKey
    property bool enabledWhen: true
    readonly property QtObject command: reader ? CommandPath.resolve(reader, commandName) : null
    readonly property bool offered: command !== null

    classes: large ? "tool ribbon-large" : "tool ribbon-small"
    text: Tr.t(labelKey)
    toolTip: Tr.t(tipKey)
    iconGeometry: Theme.icon(iconKey)
    visible: offered
    enabled: offered && command.canExecute && enabledWhen
    onClicked: command.execute(parameter)
}
