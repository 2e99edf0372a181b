pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A check box that stands for a flag of the reader, both ways: checking it writes the flag, and a change
// of the flag made elsewhere shows at once. Offered while the reader has the flag.
CheckBox {
    id: root

    required property QtObject reader
    required property string flagName
    readonly property bool offered: reader !== null && reader[flagName] !== undefined

    visible: offered
    checked: offered && reader[flagName] === true
    onToggled: {
        reader[flagName] = checked
        checked = Qt.binding(() => root.offered && root.reader[root.flagName] === true)
    }
}
