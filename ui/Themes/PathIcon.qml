pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Classes.js" as Classes

// An icon of the set, drawn from its 24-unit path and scaled to the item's size. An icon of the set
// carries its tone class and the tone's colour; an app mark shows its icon in the on-accent colour; a
// "sev" icon takes its severity's colour ("error", "warning", "success", else information). Last in
// the sheet, and so over all of these: an icon in an accent button, or in a tool tile under the pointer,
// is on-accent, and an icon in a disabled button kind is tertiary and faded.
Item {
    id: root

    readonly property string styleKind: "PathIcon"
    property string classes: ""
    // An icon object from Theme.icon("Icon.Name"); null shows nothing.
    property QtObject geometry: null
    // The colour of the surroundings, used when neither a tone nor an enclosing style decides.
    property color inheritedForeground: Theme.tokens["Quorin.TextPrimaryBrush"]

    readonly property var effectiveClasses: Theme.applyTone(Classes.list(classes), geometry)
    readonly property string tone: {
        for (const c of effectiveClasses) {
            if (c.startsWith("tone-"))
                return c.substring(5)
        }
        return ""
    }
    readonly property bool severity: Classes.has(classes, "sev")
    readonly property string severityKey: Classes.has(classes, "success") ? "Quorin.SuccessBrush"
                                        : Classes.has(classes, "warning") ? "Quorin.WarningBrush"
                                        : Classes.has(classes, "error") ? "Quorin.ErrorBrush"
                                        : "Quorin.InfoBrush"
    readonly property bool inAppMark: Classes.inside(root, "Border", ["appmark"])
    readonly property Item toolTile: Classes.enclosing(root, "Border", ["tooltile"])
    readonly property Item hoveredTile: {
        const tile = Classes.enclosing(root, "Button", ["tile"])
        return tile !== null && tile.hovered ? tile : null
    }
    // The nearest enclosing button of any kind; its state and classes decide last.
    readonly property Item button: {
        for (let p = root.parent; p; p = p.parent) {
            if (["Button", "ToggleButton", "DropDownButton", "ListBoxItem"].indexOf(p.styleKind) >= 0)
                return p
        }
        return null
    }
    readonly property bool inDisabledButton: button !== null && !button.enabled
    readonly property bool onAccent: (button !== null && (button.styleKind === "Button" || button.styleKind === "ToggleButton")
                                      && Classes.has(button.classes, "accent"))
                                     || (hoveredTile !== null && toolTile !== null)
    readonly property color foreground: inDisabledButton ? Theme.tokens["Quorin.TextTertiaryBrush"]
                                      : onAccent || inAppMark ? Theme.tokens["Quorin.OnAccentBrush"]
                                      : severity ? Theme.tokens[severityKey]
                                      : tone !== "" ? Theme.tokens["Quorin.Tone." + tone.charAt(0).toUpperCase() + tone.substring(1) + "Brush"]
                                      : inheritedForeground
    readonly property real size: inAppMark ? 14
                               : severity ? 16
                               : toolTile !== null ? (Classes.has(toolTile.classes, "small") ? 18 : 22)
                               : Classes.has(classes, "lead") ? (Classes.inside(root, "Border", ["setting"]) ? 18 : 20)
                               : Classes.inside(root, "Button", ["icon"]) ? 16
                               : Classes.inside(root, "Button", ["tool"]) ? 15
                               : 16

    implicitWidth: size
    implicitHeight: size
    opacity: inDisabledButton ? 0.6 : 1

    IconShape {
        objectName: "iconShape"
        anchors.fill: parent
        visible: root.geometry !== null
        geometry: root.geometry
        color: root.foreground
    }
}
