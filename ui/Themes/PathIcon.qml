pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quorin.Themes
import "Classes.js" as Classes

// An icon of the set, drawn from its 24-unit path and scaled to the item's size. An icon of the set
// carries its tone class and the tone's colour; an app mark shows its icon in the on-accent colour.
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
    readonly property bool inAppMark: Classes.inside(root, "Border", ["appmark"])
    readonly property color foreground: inAppMark ? Theme.tokens["Quorin.OnAccentBrush"]
                                      : tone !== "" ? Theme.tokens["Quorin.Tone." + tone.charAt(0).toUpperCase() + tone.substring(1) + "Brush"]
                                      : inheritedForeground
    readonly property real size: inAppMark ? 14
                               : Classes.inside(root, "Button", ["icon"]) ? 16
                               : Classes.inside(root, "Button", ["tool"]) ? 15
                               : 16

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: Math.min(root.width, root.height) / 24
        transformOrigin: Item.TopLeft
        visible: root.geometry !== null

        ShapePath {
            fillColor: root.foreground
            strokeWidth: -1
            PathSvg { path: root.geometry ? root.geometry.path : "" }
        }
    }
}
