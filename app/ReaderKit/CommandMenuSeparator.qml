import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A separator of a reader menu. `shown` says whether the groups around it are shown; a menu that
// tidies its separators marks the ones that would open or close it, or follow another, as redundant.
B.MenuSeparator {
    property bool shown: true
    property bool redundant: false
    readonly property bool separatorShown: shown && !redundant

    visible: separatorShown
    height: visible ? implicitHeight : 0
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.tokens["Quorin.BorderBrush"]
    }
}
