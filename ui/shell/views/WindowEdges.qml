pragma ComponentBehavior: Bound
import QtQuick

// Thin grips along the edges and corners of a frameless window that hand the resize to the window
// system. A maximised or full-screen window has none.
Item {
    id: root

    required property Window window
    readonly property int grip: 5
    readonly property bool active: window.visibility === Window.Windowed

    component Grip: MouseArea {
        property int edges: 0

        enabled: root.active
        acceptedButtons: Qt.LeftButton
        hoverEnabled: root.active
        onPressed: root.window.startSystemResize(edges)
    }

    Grip { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor; x: 0; y: root.grip; width: root.grip; height: root.height - 2 * root.grip }
    Grip { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor; x: root.width - root.grip; y: root.grip; width: root.grip; height: root.height - 2 * root.grip }
    Grip { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor; x: root.grip; y: 0; width: root.width - 2 * root.grip; height: root.grip }
    Grip { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor; x: root.grip; y: root.height - root.grip; width: root.width - 2 * root.grip; height: root.grip }
    Grip { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor; width: root.grip; height: root.grip }
    Grip { edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor; x: root.width - root.grip; width: root.grip; height: root.grip }
    Grip { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor; y: root.height - root.grip; width: root.grip; height: root.grip }
    Grip { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor; x: root.width - root.grip; y: root.height - root.grip; width: root.grip; height: root.grip }
}
