pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A footer button of a tool dialog: runs its command and is disabled while the command cannot run.
Button {
    id: root

    property QtObject command: null

    enabled: command !== null && command.canExecute
    onClicked: command.execute()
    Accessible.name: text

    FocusRing {
        shown: root.visualFocus
    }
}
