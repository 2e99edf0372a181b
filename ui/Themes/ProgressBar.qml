pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A progress bar. "statbar" is an 8-pixel accent bar with round ends on a quiet track and no minimum
// width; "slim" a 4-pixel one with round ends. The view gives it its accessible name.
B.ProgressBar {
    id: root

    readonly property string styleKind: "ProgressBar"
    property string classes: ""

    readonly property bool statbar: Classes.has(classes, "statbar")
    readonly property bool slim: Classes.has(classes, "slim")
    readonly property real barHeight: slim ? 4 : statbar ? 8 : 6

    padding: 0
    implicitWidth: statbar ? 0 : 120
    implicitHeight: barHeight
    Accessible.role: Accessible.ProgressBar

    background: Rectangle {
        objectName: "track"
        implicitHeight: root.barHeight
        radius: root.barHeight / 2
        color: Theme.tokens[root.statbar ? "Quorin.SurfaceAltBrush" : "Quorin.BorderBrush"]
    }

    contentItem: Item {
        implicitHeight: root.barHeight

        Rectangle {
            objectName: "indicator"
            width: root.indeterminate ? parent.width / 3 : root.visualPosition * parent.width
            height: parent.height
            radius: root.barHeight / 2
            color: Theme.tokens["Quorin.AccentBrush"]
        }
    }
}
