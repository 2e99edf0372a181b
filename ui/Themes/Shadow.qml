pragma ComponentBehavior: Bound
import QtQuick

// Box shadows drawn as a few widening, fading rounded rectangles behind the parent's shape. It needs
// no shader effect, so it looks the same under software rendering, only softer-edged.
Item {
    id: root

    // [{x, y, blur, spread, color}], as the theme publishes a box-shadow token.
    property var shadows: []
    property real radius: 0
    // Whether the shadow shows. Its rectangles exist only while it does: nearly every card, button and
    // list item carries a shadow that most of them never show, and building them all would slow every
    // view (the main window's first frame above all).
    property bool shown: true

    anchors.fill: parent
    visible: shown

    Repeater {
        model: root.shown ? root.shadows : []
        delegate: Item {
            id: shadow

            required property var modelData
            readonly property int steps: Math.max(1, Math.ceil(modelData.blur / 2))

            anchors.fill: parent
            anchors.leftMargin: modelData.x - modelData.spread
            anchors.rightMargin: -modelData.x - modelData.spread
            anchors.topMargin: modelData.y - modelData.spread
            anchors.bottomMargin: -modelData.y - modelData.spread

            Repeater {
                model: shadow.steps
                delegate: Rectangle {
                    required property int index
                    readonly property real grow: (index + 1) * shadow.modelData.blur / (2 * shadow.steps)

                    x: -grow
                    y: -grow
                    width: shadow.width + 2 * grow
                    height: shadow.height + 2 * grow
                    radius: root.radius + grow
                    color: shadow.modelData.color
                    opacity: 1 / shadow.steps
                }
            }
        }
    }
}
