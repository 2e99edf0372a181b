pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// The status icon of a note or a row: one of four icons in the same place, coloured by severity.
Item {
    id: root

    property bool isError: false
    property bool isWarning: false
    property bool isSuccess: false
    property bool isInfo: false
    property real side: 16
    property string toolTip: ""

    implicitWidth: side
    implicitHeight: side

    PathIcon {
        anchors.fill: parent
        visible: root.isError
        classes: "sev error"
        geometry: Theme.icon("Icon.AlertCircle")
    }
    PathIcon {
        anchors.fill: parent
        visible: root.isWarning
        classes: "sev warning"
        geometry: Theme.icon("Icon.AlertCircle")
    }
    PathIcon {
        anchors.fill: parent
        visible: root.isSuccess
        classes: "sev success"
        geometry: Theme.icon("Icon.CheckCircle")
    }
    PathIcon {
        anchors.fill: parent
        visible: root.isInfo
        classes: "sev"
        geometry: Theme.icon("Icon.Info")
    }
    HoverHandler {
        id: pointer
    }
    ToolTip {
        visible: pointer.hovered && root.toolTip.length > 0
        text: root.toolTip
    }
}
