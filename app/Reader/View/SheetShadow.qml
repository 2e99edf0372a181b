pragma ComponentBehavior: Bound
import QtQuick

// The page's drop shadows as rings around the sheet, fading outward. The paper covers the inside, so
// only the rings are drawn: a filled shadow would blend every pixel under the page once per step on
// every frame, which the software renderer pays for while scrolling.
Item {
    id: root

    // [{x, y, blur, color}], as a box shadow without spread.
    property var shadows: []

    anchors.fill: parent

    Repeater {
        model: root.shadows

        delegate: Item {
            id: shadow

            required property var modelData
            readonly property int steps: Math.max(1, Math.ceil(modelData.blur / 2))

            anchors.fill: parent
            anchors.leftMargin: modelData.x
            anchors.rightMargin: -modelData.x
            anchors.topMargin: modelData.y
            anchors.bottomMargin: -modelData.y

            Repeater {
                model: shadow.steps

                delegate: Rectangle {
                    required property int index
                    readonly property real ring: shadow.modelData.blur / shadow.steps

                    x: -(index + 1) * ring
                    y: x
                    width: shadow.width - 2 * x
                    height: shadow.height - 2 * y
                    radius: -x
                    color: "transparent"
                    border.width: ring
                    border.color: shadow.modelData.color
                    opacity: (shadow.steps - index) / (shadow.steps + 1)
                }
            }
        }
    }
}
