pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A button that stays pressed. The "tool" toggle is chromeless: the pointer shows the hover fill, and
// a checked toggle shows the subtle accent with accent-coloured content, pointer or not.
B.Button {
    id: root

    readonly property string styleKind: "ToggleButton"
    property string classes: ""

    property QtObject iconGeometry: null

    readonly property bool tool: Classes.has(classes, "tool")
    readonly property string fillKey: checked ? "Quorin.AccentSubtleBrush"
                                    : hovered ? (tool ? "Quorin.HoverBrush" : "Quorin.ControlHoverBrush")
                                    : tool ? "" : "Quorin.ControlBrush"
    // The resolved colour of the background part, which animates towards it.
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color foreground: Theme.tokens[checked ? "Quorin.AccentBrush" : "Quorin.TextPrimaryBrush"]

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    checkable: true
    padding: tool ? 5 : 6
    leftPadding: tool ? 9 : 12
    rightPadding: leftPadding
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]

    contentItem: Row {
        spacing: root.iconGeometry !== null && root.text !== "" ? 6 : 0

        PathIcon {
            anchors.verticalCenter: parent.verticalCenter
            geometry: root.iconGeometry
            inheritedForeground: root.foreground
            visible: root.iconGeometry !== null
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.foreground
            visible: root.text !== ""
        }
    }

    background: Rectangle {
        objectName: "PART_ContentPresenter"
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.fill
        border.width: root.tool ? 0 : 1
        border.color: Theme.tokens["Quorin.ControlBorderBrush"]

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
    }
}
