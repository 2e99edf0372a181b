pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The live preview of a mark being drawn, over the sheet it is drawn on: the shape or stroke in the
// colour, width and fill that the new mark will get. It takes no pointer input.
Shape {
    id: root

    // The canvas's MarkGestures, whose drawing this shows.
    required property QtObject gestures

    objectName: "drawingPreview"
    anchors.fill: parent
    visible: gestures.drawing

    ShapePath {
        strokeColor: root.gestures.previewStroke
        fillColor: root.gestures.previewFill
        strokeWidth: root.gestures.previewThickness
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin

        PathSvg {
            path: root.gestures.previewPath
        }
    }
}
