pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// A ribbon drop-down button with no command of its own: it opens a flyout under itself, aligned with its
// left edge, whose content is the button's children stacked top to bottom. It is offered while what its
// flyout offers is there (the owner says so in offered).
DropDownButton {
    id: root

    required property QtObject reader
    property bool offered: true
    property bool large: false
    property string labelKey
    property string tipKey
    property string iconKey
    property real flyoutWidth: 260
    property real flyoutSpacing: 8
    property string flyoutClasses: ""
    default property alias content: column.data

    classes: large ? "tool ribbon-large" : "tool ribbon-small"
    text: Tr.t(labelKey)
    toolTip: Tr.t(tipKey)
    iconGeometry: Theme.icon(iconKey)
    visible: offered
    flyout: Flyout {
        objectName: root.objectName + ".flyout"
        classes: root.flyoutClasses
        // Kept inside the window, also under a button near its right edge.
        margins: 8

        Item {
            implicitWidth: root.flyoutWidth + 8
            implicitHeight: column.implicitHeight + 8

            ColumnLayout {
                id: column

                x: 4
                y: 4
                width: root.flyoutWidth
                spacing: root.flyoutSpacing
            }
        }
    }
}
