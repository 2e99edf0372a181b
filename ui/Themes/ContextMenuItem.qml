pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as B
import Quorin.Themes

// One entry of a context menu: an optional icon, the text and, at the right, its key as display text
// only (the key itself belongs to the command's owner). A hidden entry takes no space.
B.MenuItem {
    id: root

    readonly property string styleKind: "ContextMenuItem"
    // An icon object from Theme.icon("Icon.Name"), or null.
    property QtObject iconGeometry: null
    property string gestureText: ""

    height: visible ? implicitHeight : 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 10
        opacity: root.enabled ? 1 : 0.45

        PathIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            geometry: root.iconGeometry
        }
        TextBlock {
            Layout.fillWidth: true
            text: root.text
        }
        TextBlock {
            classes: "tertiary"
            visible: root.gestureText !== ""
            text: root.gestureText
        }
        PathIcon {
            visible: root.subMenu !== null
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            geometry: Theme.icon("Icon.ChevronRight")
            inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
        }
    }

    arrow: null
    indicator: null

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 30
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.highlighted && root.enabled ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
    }
}
