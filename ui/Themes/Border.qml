pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorin.Themes
import "Classes.js" as Classes
import "Surfaces.js" as Surfaces

// A surface around one piece of content, styled by class (the table of looks is in Surfaces.js):
// "card", "elevated", "canvas", "toolbar", "statusbar", "chrome", "resizer", "sidebar", "divider",
// "appmark", "kbd", the ribbon's "ribbon-body" and "ribbon-group", "docbar", "setting", the status marks
// "badge", "stepnumber", "stripe" (with "error", "warning", "success", "info"), "segmented" (and "large"),
// "tooltile" (and "small"), "callout", "banner" and "masked". Code adds "dragging" to a resizer and
// "compact" to a toolbar or a ribbon group. Where several surface classes apply, the one that stands
// later in the style sheet decides.
Item {
    id: root

    readonly property string styleKind: "Border"
    property string classes: ""
    default property alias content: holder.data

    readonly property var classList: Classes.list(classes)
    readonly property string surface: Surfaces.surfaceOf(classList)
    readonly property var look: Surfaces.look(surface)
    readonly property bool large: has("large")
    readonly property bool small: has("small")
    readonly property bool highlighted: surface === "resizer"
                                        && (pointer.hovered || root.activeFocus || has("dragging"))
    // A tool tile turns to the accent while the tile button around it is under the pointer.
    readonly property bool inHoveredTile: {
        const tile = surface === "tooltile" ? Classes.enclosing(root, "Button", ["tile"]) : null
        return tile !== null && tile.hovered
    }
    readonly property string fillKey: {
        if (surface === "chrome" && Classes.windowHas(root.Window.window, "backdrop"))
            return "Quorin.ChromeTranslucentBrush"
        if (surface === "resizer")
            return highlighted ? "Quorin.AccentBrush" : ""
        if (inHoveredTile)
            return "Quorin.AccentBrush"
        return look.variable === "fill" ? Surfaces.variantKey(surface, classList) : look.fill
    }
    readonly property string borderKey: look.variable === "border" ? Surfaces.variantKey(surface, classList) : look.border
    // Border widths as [left, top, right, bottom].
    readonly property var borderWidths: look.widths
    readonly property var padding: {
        const p = look.padding
        if (typeof p === "string")
            return Theme.tokens[p]
        const q = surface === "segmented" && large ? [3, 3, 3, 3] : p
        return {left: q[0], top: q[1], right: q[2], bottom: q[3]}
    }
    readonly property real radius: {
        if (typeof look.radius === "string")
            return Theme.tokens[look.radius]
        if (surface === "segmented" && large)
            return 10
        if (surface === "tooltile" && small)
            return 10
        return look.radius
    }
    readonly property real fixedSide: surface === "tooltile" && small ? 36 : -1
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color borderColor: borderKey === "" ? "transparent" : Theme.tokens[borderKey]
    readonly property bool uniformBorder: surface === "canvas" || borderWidths.every(w => w === borderWidths[0])

    function has(name: string): bool {
        return classList.indexOf(name) >= 0
    }

    implicitWidth: fixedSide > 0 ? fixedSide
                 : look.width !== undefined ? look.width
                 : holder.childrenRect.width + padding.left + padding.right
    implicitHeight: fixedSide > 0 ? fixedSide
                  : look.height !== undefined ? look.height
                  : Math.max(look.minHeight ?? 0, holder.childrenRect.height + padding.top + padding.bottom)
    opacity: highlighted ? 0.55 : 1
    clip: surface === "canvas"
    activeFocusOnTab: surface === "resizer"

    Shadow {
        shown: root.has("elevated")
        shadows: [{x: 0, y: 8, blur: 28, spread: 0, color: "#2A000000"}, {x: 0, y: 1, blur: 3, spread: 0, color: "#14000000"}]
        radius: root.radius
    }

    Rectangle {
        objectName: "fill"
        // Only the top-left corner of a canvas is round: the rectangle reaches past the right and bottom
        // edges, where the clip cuts its other corners and its right and bottom borders away.
        width: parent.width + (root.surface === "canvas" ? root.radius : 0)
        height: parent.height + (root.surface === "canvas" ? root.radius : 0)
        radius: root.radius
        color: root.fill
        border.width: root.surface === "canvas" ? 1 : root.uniformBorder ? root.borderWidths[0] : 0
        border.color: root.borderColor
    }

    Repeater {
        model: root.uniformBorder ? [] : [0, 1, 2, 3]
        delegate: Rectangle {
            required property int modelData
            readonly property real thickness: root.borderWidths[modelData]

            objectName: "edge" + modelData
            visible: thickness > 0
            color: root.borderColor
            x: modelData === 2 ? root.width - thickness : 0
            y: modelData === 3 ? root.height - thickness : 0
            width: modelData === 0 || modelData === 2 ? thickness : root.width
            height: modelData === 1 || modelData === 3 ? thickness : root.height
        }
    }

    Item {
        id: holder

        anchors.fill: parent
        anchors.leftMargin: root.padding.left
        anchors.topMargin: root.padding.top
        anchors.rightMargin: root.padding.right
        anchors.bottomMargin: root.padding.bottom
    }

    HoverHandler {
        id: pointer

        enabled: root.surface === "resizer"
        cursorShape: Qt.SizeHorCursor
    }
}
