pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A button that stays pressed. The "tool" toggle is chromeless: the pointer shows the hover fill, and
// a checked toggle shows the subtle accent with accent-coloured content, pointer or not. A ribbon toggle
// ("ribbon-large", "ribbon-small") takes the ribbon's sizes and has no fill or border at rest, "tool" or
// not. A disabled tool toggle is drawn faded on nothing. A checked toggle's icon takes the accent while
// its label keeps the primary text colour, which stays readable on the subtle accent.
B.Button {
    id: root

    readonly property string styleKind: "ToggleButton"
    property string classes: ""

    property QtObject iconGeometry: null
    property string toolTip: ""

    readonly property bool tool: Classes.has(classes, "tool")
    readonly property bool ribbonLarge: Classes.has(classes, "ribbon-large")
    readonly property bool ribbonSmall: Classes.has(classes, "ribbon-small")
    readonly property bool chromeless: tool || ribbonLarge || ribbonSmall
    readonly property bool compactRibbon: ribbonSmall && Classes.inside(root, "Border", ["ribbon-group", "compact"])
    readonly property string fillKey: tool && !enabled ? ""
                                    : checked ? "Quorin.AccentSubtleBrush"
                                    : hovered ? (chromeless ? "Quorin.HoverBrush" : "Quorin.ControlHoverBrush")
                                    : chromeless ? "" : "Quorin.ControlBrush"
    // The resolved colour of the background part, which animates towards it.
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color foreground: Theme.tokens[checked && enabled ? "Quorin.AccentBrush" : "Quorin.TextPrimaryBrush"]

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    checkable: true
    focusPolicy: Qt.StrongFocus
    topPadding: ribbonSmall ? 0 : ribbonLarge ? 6 : tool ? 5 : 6
    bottomPadding: ribbonSmall ? 0 : ribbonLarge ? 4 : tool ? 5 : 6
    leftPadding: ribbonSmall ? (compactRibbon ? 5 : 6) : ribbonLarge ? 6 : tool ? 9 : 12
    rightPadding: leftPadding
    implicitWidth: Math.max(ribbonLarge ? 54 : 0, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: ribbonLarge ? 66 : ribbonSmall ? 24 : implicitContentHeight + topPadding + bottomPadding
    opacity: tool && !enabled ? 0.4 : 1
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: ribbonLarge ? 12 : ribbonSmall ? 12.5 : Theme.tokens["Quorin.FontSizeBody"]
    Layout.fillWidth: ribbonSmall
    Accessible.name: text
    Accessible.description: toolTip
    B.ToolTip.visible: toolTip !== "" && hovered
    B.ToolTip.text: toolTip
    B.ToolTip.delay: 600

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        ButtonContent {
            id: content

            control: root
            foreground: root.foreground
            textColor: Theme.tokens["Quorin.TextPrimaryBrush"]
            geometry: root.iconGeometry
            iconSize: root.tool ? 15 : 16
            x: root.ribbonSmall ? 0 : (parent.width - width) / 2
            y: root.ribbonLarge ? 0 : (parent.height - height) / 2
        }
    }

    background: Rectangle {
        objectName: "PART_ContentPresenter"
        radius: root.ribbonLarge ? 8 : root.ribbonSmall ? 5 : Theme.tokens["Quorin.RadiusSmall"]
        color: root.fill
        border.width: root.chromeless ? 0 : 1
        border.color: Theme.tokens["Quorin.ControlBorderBrush"]

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
        FocusRing {
            shown: root.visualFocus
        }
    }
}
