pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "CommandPath.js" as CommandPath

// A menu entry that runs the named command of the reader's view model with its parameter: shown while
// the view model has that command and onlyWhen holds, enabled while the command can run and
// enabledWhen holds. A command that is not built is not offered, so no entry does nothing.
ContextMenuItem {
    id: root

    required property QtObject viewModel
    property string commandName
    property var parameter: undefined
    property string iconKey
    property bool onlyWhen: true
    property bool enabledWhen: true
    readonly property QtObject command: viewModel ? CommandPath.resolve(viewModel, commandName) : null
    // Whether the entry is part of the menu; `visible` also says whether the menu is open.
    readonly property bool offered: command !== null && onlyWhen

    visible: offered
    enabled: command !== null && command.canExecute && enabledWhen
    iconGeometry: iconKey !== "" ? Theme.icon(iconKey) : null
    onTriggered: command.execute(parameter)
}
