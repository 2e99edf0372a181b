pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A push button styled by class. Without a class it has the standard filled look; "tool", "icon" and
// "ghost" are chromeless until pointed at; "accent" is the accent-filled call to action; "secondary"
// shares its padding; "chip" is a small pill; "swatch" and "preset" keep a plain base look for
// content that shows its own colour. "link" drops the shadow.
B.Button {
    id: root

    readonly property string styleKind: "Button"
    property string classes: ""

    // An icon object from Theme.icon("Icon.Name"), shown before the text.
    property QtObject iconGeometry: null

    readonly property bool accent: has("accent")
    readonly property bool baseLook: has("swatch") || has("preset")
    readonly property bool standard: !accent && !baseLook
    readonly property bool chromeless: has("tool") || has("icon") || has("ghost")
    readonly property bool chip: has("chip")

    // The colours of the part that draws the background, by state; the later rule wins, as in the
    // style sheet: pressed over hover, disabled over both, chromeless and chip states over standard.
    readonly property string fillKey: {
        if (accent)
            return !enabled ? "Quorin.AccentSubtleBrush" : down ? "SystemAccentColorDark2" : hovered ? "SystemAccentColorDark1" : "Quorin.AccentBrush"
        if (baseLook)
            return down ? "Quorin.PressedBrush" : hovered ? "Quorin.HoverBrush" : ""
        if (has("tool") && !enabled)
            return ""
        if (!enabled)
            return "Quorin.ControlBrush"
        if (chromeless && (down || hovered))
            return down ? "Quorin.PressedBrush" : "Quorin.HoverBrush"
        if (chip && hovered)
            return "Quorin.AccentSubtleBrush"
        if (down)
            return "Quorin.ControlPressedBrush"
        if (hovered)
            return "Quorin.ControlHoverBrush"
        return chromeless ? "" : chip ? "Quorin.SurfaceAltBrush" : "Quorin.ControlBrush"
    }
    readonly property string borderKey: {
        if (accent)
            return ""
        if (baseLook)
            return "Quorin.ControlBorderBrush"
        if (chip && hovered && enabled)
            return "Quorin.AccentBrush"
        if (!enabled)
            return "Quorin.BorderBrush"
        if (down || hovered)
            return "Quorin.BorderStrongBrush"
        return chip ? "Quorin.BorderBrush" : "Quorin.ControlBorderBrush"
    }
    // The resolved colours of the background part, which animates towards them.
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color borderColor: borderKey === "" ? "transparent" : Theme.tokens[borderKey]
    readonly property int borderWidth: chromeless || accent ? 0 : 1
    readonly property bool showsShadow: standard && enabled && !chromeless && !has("link")
    readonly property color foreground: Theme.tokens[accent ? "Quorin.OnAccentBrush" : "Quorin.TextPrimaryBrush"]

    function has(name: string): bool {
        return Classes.has(classes, name)
    }

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    leftPadding: has("icon") ? 0 : chip ? 10 : accent || has("secondary") ? 14 : has("tool") ? 9 : 12
    rightPadding: leftPadding
    topPadding: has("icon") ? 0 : chip ? 3 : accent || has("secondary") ? 7 : has("tool") ? 5 : 6
    bottomPadding: topPadding
    implicitWidth: has("icon") ? 32 : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: has("icon") ? 32 : Math.max(has("tool") ? 30 : 0, implicitContentHeight + topPadding + bottomPadding)
    opacity: (has("tool") || has("icon")) && !enabled ? 0.4 : 1
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: chip ? 12 : Theme.tokens["Quorin.FontSizeBody"]
    font.weight: accent ? Font.DemiBold : Font.Normal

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

    background: Item {
        implicitWidth: root.has("icon") ? 32 : 0
        implicitHeight: root.has("icon") ? 32 : 0

        Shadow {
            visible: root.showsShadow
            shadows: Theme.tokens["Quorin.ControlShadow"]
            radius: presenter.radius
        }
        Rectangle {
            id: presenter

            objectName: "PART_ContentPresenter"
            anchors.fill: parent
            radius: root.chip ? 12 : Theme.tokens["Quorin.RadiusSmall"]
            color: root.fill
            border.width: root.borderWidth
            border.color: root.borderColor

            Behavior on color {
                ColorAnimation { duration: 120 }
            }
        }
    }

    HoverHandler {
        enabled: root.chip
        cursorShape: Qt.PointingHandCursor
    }
}
