pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A wrapping text for a layout. Layouts keep the height a Text had when they placed it, before it wrapped
// to their width; this item reports the wrapped height, so the rows below move down with it.
Item {
    id: root

    property alias text: label.text
    property alias classes: label.classes
    property alias font: label.font

    Layout.fillWidth: true
    implicitHeight: label.implicitHeight

    TextBlock {
        id: label

        width: root.width
        wrapMode: Text.Wrap
    }
}
