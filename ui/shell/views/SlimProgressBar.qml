pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// The "slim" progress bar: a 4-pixel bar with rounded ends in the theme's progress colours, the accent
// over a border-coloured track that stays visible on the chrome.
B.ProgressBar {
    id: root

    readonly property string styleKind: "ProgressBar"
    property string classes: "slim"

    implicitHeight: 4
    height: 4
    padding: 0

    background: Rectangle {
        implicitHeight: 4
        radius: 2
        color: Theme.tokens["Quorin.BorderBrush"]
    }

    contentItem: Item {
        implicitHeight: 4

        Rectangle {
            objectName: "indicator"
            width: root.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.tokens["Quorin.AccentBrush"]
        }
    }
}
