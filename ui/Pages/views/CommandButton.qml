pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A themed button bound to a view-model command: enabled while the command can run, and run with its
// parameter on click, Return or Enter.
Button {
    id: root

    property QtObject command: null
    property var parameter: undefined

    enabled: command !== null && command.canExecute
    onClicked: parameter === undefined ? command.execute() : command.execute(parameter)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
