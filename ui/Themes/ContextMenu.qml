pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A context menu on the menu surface. Its entries are ContextMenuItem, B.MenuSeparator and, for a
// submenu, another ContextMenu with a title; hidden entries take no space.
B.Menu {
    id: root

    readonly property string styleKind: "ContextMenu"

    padding: Theme.tokens["Quorin.Space1"]
    delegate: ContextMenuItem {}

    background: Rectangle {
        objectName: "menuBackground"
        implicitWidth: 280
        color: Theme.tokens["Quorin.MenuBrush"]
        border.width: 1
        border.color: Theme.tokens["Quorin.BorderBrush"]
        radius: Theme.tokens["Quorin.RadiusMedium"]
    }
}
