pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A pop-up panel on the menu surface; a "wide" flyout may grow to 900 and never scrolls sideways.
B.Popup {
    id: root

    readonly property string styleKind: "FlyoutPresenter"
    property string classes: ""
    readonly property bool wide: Classes.has(classes, "wide")

    width: wide ? Math.min(implicitWidth, 900) : implicitWidth
    padding: Theme.tokens["Quorin.Space2"]

    background: Rectangle {
        objectName: "flyoutBackground"
        color: Theme.tokens["Quorin.MenuBrush"]
        border.width: 1
        border.color: Theme.tokens["Quorin.BorderBrush"]
        radius: Theme.tokens["Quorin.RadiusMedium"]
    }
}
