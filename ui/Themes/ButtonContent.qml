pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Classes.js" as Classes

// The content of every button kind: an icon and a label. A "ribbon-large" button stacks a 24-pixel icon
// over a label that wraps within 76 pixels; a "ribbon-small" one puts a 14-pixel icon beside its label and,
// inside a compact ribbon group, shows only the icon (its label stays its accessible name and tooltip);
// a drop-down button ends with a chevron.
Grid {
    id: root

    // The button whose text, classes and font this content shows.
    required property Item control
    required property color foreground
    // The label's colour, when it differs from the icon's.
    property color textColor: foreground
    property QtObject geometry: null
    property bool chevron: false
    // The icon's size when no ribbon class decides it.
    property real iconSize: 16
    // Text underlined while the pointer is over a link button.
    property bool underline: false

    readonly property string classes: control.classes
    readonly property bool large: Classes.has(classes, "ribbon-large")
    readonly property bool small: Classes.has(classes, "ribbon-small")
    readonly property bool compact: small && Classes.inside(control, "Border", ["ribbon-group", "compact"])
    readonly property bool showsLabel: control.text !== "" && !compact

    columns: large ? 1 : 3
    rowSpacing: 2
    columnSpacing: (geometry !== null ? 1 : 0) + (showsLabel ? 1 : 0) + (chevron ? 1 : 0) > 1 ? 6 : 0
    horizontalItemAlignment: large ? Grid.AlignHCenter : Grid.AlignLeft
    verticalItemAlignment: Grid.AlignVCenter

    PathIcon {
        objectName: "buttonIcon"
        geometry: root.geometry
        inheritedForeground: root.foreground
        width: root.large ? 24 : root.small ? 14 : root.iconSize
        height: width
        visible: root.geometry !== null
    }
    Text {
        objectName: "buttonLabel"
        width: root.large ? Math.min(implicitWidth, 76) : implicitWidth
        text: root.control.text
        textFormat: Text.PlainText
        font.family: root.control.font.family
        font.pixelSize: root.control.font.pixelSize
        font.weight: root.control.font.weight
        font.underline: root.underline
        color: root.textColor
        wrapMode: root.large ? Text.Wrap : Text.NoWrap
        horizontalAlignment: root.large ? Text.AlignHCenter : Text.AlignLeft
        visible: root.showsLabel
    }
    PathIcon {
        objectName: "chevron"
        geometry: Theme.icon("Icon.ChevronDown")
        inheritedForeground: root.foreground
        width: 10
        height: 10
        visible: root.chevron
    }
}
