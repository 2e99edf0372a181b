pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A navigation list of pages: no fill, 8 units at either side. The selection is shown from `selected`
// and a click reports the page through `chosen`, so that the owner writes it back to its view model.
Column {
    id: root

    property var model: null
    property QtObject selected: null
    property bool compact: false

    signal chosen(QtObject page)

    Accessible.role: Accessible.List
    leftPadding: 8
    rightPadding: 8
    spacing: 2

    Repeater {
        model: root.model
        delegate: NavPageItem {
            required property QtObject item

            objectName: "nav-" + item.id
            page: item
            width: root.width - root.leftPadding - root.rightPadding
            selected: item === root.selected
            compact: root.compact
            onChosen: page => root.chosen(page)
        }
    }
}
