pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// One tab of the reader's ribbon, whose body (a RibbonTab file given the reader) is built the first time
// the tab is selected, and kept from then on: a start builds only the tab its first screen shows. Until
// its body is built the tab offers its header, since a complete reader has commands on every tab; once
// built, the body decides. The body is loaded by address, with the reader as it is at that moment. A
// selection builds the body once the selecting is done, so that a tab whose body offers nothing can hand
// the selection on without a loop.
TabItem {
    id: root

    required property url body
    required property QtObject reader
    property bool selected: false
    // The built body, or null.
    readonly property QtObject content: loader.item

    // Builds the body now, unless it is built.
    function build(): void {
        if (loader.status === Loader.Null)
            loader.setSource(body, {reader: reader})
    }

    shown: loader.item ? loader.item.offered : true
    onSelectedChanged: {
        if (selected)
            Qt.callLater(build)
    }
    Component.onCompleted: {
        if (selected)
            build()
    }

    Loader {
        id: loader

        width: root.width
    }
}
