pragma ComponentBehavior: Bound
import QtQuick

// One tab of a TabControl: its header text and its content, which fills the control's content host.
Item {
    id: root

    readonly property string styleKind: "TabItem"
    property string classes: ""
    property string header: ""

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
