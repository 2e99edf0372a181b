pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A push button styled by class. Without a class it has the standard filled look; "tool", "icon" and
// "ghost" are chromeless until pointed at; "accent" is the accent-filled call to action; "secondary"
// shares its padding; "chip" is a small pill; "swatch" and "preset" keep a plain base look for content
// that shows its own colour; "link" is accent text on nothing. "ribbon-large" and "ribbon-small" take
// the ribbon's sizes (with the standard look, or the tool look with "tool"); "action" is a card with a
// lead icon; "search" is the title bar's palette field; "tile" a large tile; "navsection" the header
// of a navigation group.
B.Button {
    id: root

    // Derived kinds (the drop-down button) name themselves here, so that styles can tell them apart.
    property string styleKind: "Button"
    property string classes: ""

    // An icon object from Theme.icon("Icon.Name"), shown before the text.
    property QtObject iconGeometry: null
    // Shown under the pointer and read by assistive technology as the button's description.
    property string toolTip: ""
    property bool showsChevron: false

    readonly property bool accent: has("accent")
    readonly property bool baseLook: has("swatch") || has("preset")
    readonly property bool standard: !accent && !baseLook
    readonly property bool chromeless: has("tool") || has("icon") || has("ghost")
    readonly property bool chip: has("chip")
    readonly property bool link: has("link")
    readonly property bool actionCard: has("action")
    readonly property bool search: has("search")
    readonly property bool navsection: has("navsection")
    readonly property bool ribbonLarge: has("ribbon-large")
    readonly property bool ribbonSmall: has("ribbon-small")
    readonly property bool compactRibbon: ribbonSmall && Classes.inside(root, "Border", ["ribbon-group", "compact"])
    // The document tab this button sits on, if any: its icon buttons dim unless the tab is current.
    readonly property Item tab: has("icon") ? Classes.enclosing(root, "ListBoxItem", []) : null
    readonly property bool onQuietTab: tab !== null && tab.listClasses !== undefined && Classes.has(tab.listClasses, "tabs")
                                       && !tab.selected && !tab.hovered && !has("pinned")
    readonly property bool pointedDown: down && hovered

    // The colours of the part that draws the background, by state; the later rule wins, as in the
    // style sheet: pressed over hover, disabled over both, the look of a class over the standard one.
    readonly property string fillKey: {
        if (accent)
            return !enabled ? "Quorin.AccentSubtleBrush" : down ? "SystemAccentColorDark2" : hovered ? "SystemAccentColorDark1" : "Quorin.AccentBrush"
        if (baseLook)
            return down ? "Quorin.PressedBrush" : hovered ? "Quorin.HoverBrush" : ""
        if (has("tool") && !enabled)
            return ""
        if (actionCard)
            return enabled && down ? "Quorin.AccentSubtleBrush" : "Quorin.SurfaceBrush"
        if (!enabled)
            return "Quorin.ControlBrush"
        if (link)
            return ""
        if (navsection)
            return hovered ? "Quorin.HoverBrush" : ""
        if (search && hovered)
            return "Quorin.SurfaceBrush"
        if (chromeless && (down || hovered))
            return down ? "Quorin.PressedBrush" : "Quorin.HoverBrush"
        if (chip && hovered)
            return "Quorin.AccentSubtleBrush"
        if (down)
            return "Quorin.ControlPressedBrush"
        if (hovered)
            return "Quorin.ControlHoverBrush"
        return chromeless ? "" : chip ? "Quorin.SurfaceAltBrush" : search ? "Quorin.SurfaceBrush" : "Quorin.ControlBrush"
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
        if (actionCard && hovered)
            return "Quorin.AccentBrush"
        if (search && hovered)
            return "Quorin.BorderStrongBrush"
        if (down || hovered)
            return "Quorin.BorderStrongBrush"
        return chip || actionCard || search ? "Quorin.BorderBrush" : "Quorin.ControlBorderBrush"
    }
    // The resolved colours of the background part, which animates towards them.
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color borderColor: borderKey === "" ? "transparent" : Theme.tokens[borderKey]
    readonly property int borderWidth: chromeless || accent || link || navsection ? 0 : 1
    readonly property bool showsShadow: standard && enabled && !chromeless && !link && !navsection
    // A disabled button's text is tertiary, as its icon is, whatever its kind.
    readonly property color foreground: !enabled ? Theme.tokens["Quorin.TextTertiaryBrush"]
                                      : link ? Classes.accentText(Theme.tokens["Quorin.AccentBrush"], Theme.variant)
                                      : Theme.tokens[accent ? "Quorin.OnAccentBrush" : "Quorin.TextPrimaryBrush"]
    readonly property real radius: ribbonLarge || search ? 8
                                 : ribbonSmall ? 5
                                 : actionCard ? Theme.tokens["Quorin.RadiusLarge"]
                                 : chip ? 12
                                 : Theme.tokens["Quorin.RadiusSmall"]
    // Padding as [left, top, right, bottom]: the class that comes later in the style sheet decides.
    readonly property var paddings: ribbonSmall ? (compactRibbon ? [5, 0, 5, 0] : [6, 0, 6, 0])
                                  : ribbonLarge ? [6, 6, 6, 4]
                                  : has("tile") ? [16, 16, 16, 16]
                                  : search ? [10, 0, 10, 0]
                                  : actionCard ? [16, 14, 16, 14]
                                  : navsection ? [10, 4, 10, 4]
                                  : has("icon") ? [0, 0, 0, 0]
                                  : chip ? [10, 3, 10, 3]
                                  : accent || has("secondary") ? [14, 7, 14, 7]
                                  : has("tool") ? [9, 5, 9, 5]
                                  : [12, 6, 12, 6]

    function has(name: string): bool {
        return Classes.has(classes, name)
    }

    // Pointer feedback is part of every style, whatever the platform hint says.
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: paddings[0]
    topPadding: paddings[1]
    rightPadding: paddings[2]
    bottomPadding: paddings[3]
    implicitWidth: has("icon") ? 32 : Math.max(ribbonLarge ? 54 : 0, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: has("icon") ? 32
                  : ribbonLarge ? 66
                  : ribbonSmall ? 24
                  : search ? 30
                  : Math.max(has("tool") ? 30 : has("tile") ? 96 : 0, implicitContentHeight + topPadding + bottomPadding)
    opacity: onQuietTab ? 0.55
           : (has("tool") || has("icon")) && !enabled ? 0.4
           : actionCard && !enabled ? 0.5
           : 1
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: chip ? 12 : ribbonLarge ? 12 : ribbonSmall ? 12.5 : Theme.tokens["Quorin.FontSizeBody"]
    font.weight: accent ? Font.DemiBold : Font.Normal
    Layout.fillWidth: ribbonSmall || actionCard || search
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
            geometry: root.iconGeometry
            chevron: root.showsChevron
            iconSize: root.actionCard ? 20 : Classes.has(root.classes, "icon") ? 16 : Classes.has(root.classes, "tool") ? 15 : 16
            underline: root.link && root.hovered
            // Ribbon, action and search contents sit at the top or the start; the others in the middle.
            x: root.ribbonLarge ? (parent.width - width) / 2
             : root.ribbonSmall || root.actionCard || root.search || root.navsection ? 0
             : (parent.width - width) / 2
            y: root.ribbonLarge || root.actionCard ? 0 : (parent.height - height) / 2
        }
    }

    background: Item {
        implicitWidth: root.has("icon") ? 32 : 0
        implicitHeight: root.has("icon") ? 32 : 0

        Shadow {
            shown: root.showsShadow
            shadows: Theme.tokens["Quorin.ControlShadow"]
            radius: presenter.radius
        }
        Rectangle {
            id: presenter

            objectName: "PART_ContentPresenter"
            anchors.fill: parent
            radius: root.radius
            color: root.fill
            border.width: root.borderWidth
            border.color: root.borderColor

            Behavior on color {
                ColorAnimation { duration: 120 }
            }
        }
        FocusRing {
            shown: root.visualFocus
        }
    }

    HoverHandler {
        enabled: root.chip || root.link
        cursorShape: Qt.PointingHandCursor
    }
}
