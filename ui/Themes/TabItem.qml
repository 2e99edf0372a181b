pragma ComponentBehavior: Bound
import QtQuick

// One tab of a TabControl: its header text and its content, which fills the control's content host. A
// tab that is not shown keeps its place (and index) but offers no header.
Item {
    id: root

    readonly property string styleKind: "TabItem"
    property string classes: ""
    property string header: ""
    property bool shown: true

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
