pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quorin.Themes
import "Classes.js" as Classes

// A surface around one piece of content, styled by class: "card", "elevated", "canvas", "toolbar",
// "statusbar", "chrome", "resizer", "sidebar", "divider", "appmark", "kbd"; code adds "dragging" to a
// resizer and "compact" to a toolbar. Where several surface classes apply, the later one of that list
// decides, as in the style sheet.
Item {
    id: root

    readonly property string styleKind: "Border"
    property string classes: ""
    default property alias content: holder.data

    // The last surface class of the list decides the fill, border and padding.
    readonly property string surface: {
        const order = ["kbd", "appmark", "divider", "sidebar", "resizer", "chrome", "statusbar", "toolbar", "canvas", "card"]
        for (const c of order) {
            if (has(c))
                return c
        }
        return ""
    }
    readonly property bool highlighted: surface === "resizer"
                                        && (pointer.hovered || root.activeFocus || has("dragging"))
    readonly property string fillKey: ({
        "card": "Quorin.SurfaceBrush",
        "canvas": "Quorin.CanvasBrush",
        "toolbar": "Quorin.CanvasBrush",
        "statusbar": "Quorin.ChromeBrush",
        "chrome": Classes.windowHas(root.Window.window, "backdrop") ? "Quorin.ChromeTranslucentBrush" : "Quorin.ChromeBrush",
        "resizer": highlighted ? "Quorin.AccentBrush" : "",
        "sidebar": "Quorin.SidebarBrush",
        "divider": "Quorin.BorderBrush",
        "appmark": "Quorin.AccentBrush",
        "kbd": "Quorin.SurfaceAltBrush"
    })[surface] ?? ""
    // Border widths as [left, top, right, bottom].
    readonly property var borderWidths: ({
        "card": [1, 1, 1, 1],
        "canvas": [1, 1, 0, 0],
        "toolbar": [0, 0, 0, 1],
        "statusbar": [0, 1, 0, 0],
        "sidebar": [0, 0, 1, 0],
        "kbd": [1, 1, 1, 1]
    })[surface] ?? [0, 0, 0, 0]
    readonly property var padding: ({
        "card": Theme.tokens["Quorin.CardPadding"],
        "toolbar": {left: 10, top: 6, right: 10, bottom: 6},
        "statusbar": {left: 12, top: 0, right: 12, bottom: 0},
        "kbd": {left: 5, top: 1, right: 5, bottom: 1}
    })[surface] ?? {left: 0, top: 0, right: 0, bottom: 0}
    readonly property real radius: ({
        "card": Theme.tokens["Quorin.RadiusLarge"],
        "canvas": 10,
        "appmark": 7,
        "kbd": 4
    })[surface] ?? 0
    readonly property color fill: fillKey === "" ? "transparent" : Theme.tokens[fillKey]
    readonly property color borderColor: Theme.tokens["Quorin.BorderBrush"]
    readonly property bool uniformBorder: surface === "canvas" || borderWidths.every(w => w === borderWidths[0])

    function has(name: string): bool {
        return Classes.has(classes, name)
    }

    implicitWidth: surface === "divider" ? 1 : surface === "appmark" ? 26 : holder.childrenRect.width + padding.left + padding.right
    implicitHeight: surface === "divider" ? 20 : surface === "appmark" ? 26
                    : surface === "statusbar" ? 28 : holder.childrenRect.height + padding.top + padding.bottom
    opacity: highlighted ? 0.55 : 1
    clip: surface === "canvas"
    activeFocusOnTab: surface === "resizer"

    Shadow {
        visible: root.has("elevated")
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
