pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// One tab of the reader's ribbon, whose body (a RibbonTab file given the reader) is built the first time
// the tab is selected, and kept from then on: a start builds only the tab its first screen shows. Until
// its body is built the tab offers its header, since a complete reader has commands on every tab; once
// built, the body decides. The body is loaded by address, with the reader as it is at that moment. A
// selection builds the body once the selecting is done, so that a tab whose body offers nothing can hand
// the selection on without a loop. A start given documents shows their first page before the ribbon's
// commands: meanwhile the selected tab shows an empty body of the same size, so nothing moves when the
// commands come.
TabItem {
    id: root

    required property url body
    required property QtObject reader
    property bool selected: false
    // The built body, or null.
    readonly property QtObject content: loader.item
    readonly property bool waits: reader.awaitsFirstDocument ?? false

    // Builds the body now, unless it is built.
    function build(): void {
        if (loader.status === Loader.Null)
            loader.setSource(body, {reader: reader})
    }

    shown: loader.item ? loader.item.offered : true
    onSelectedChanged: {
        if (selected && !waits)
            Qt.callLater(build)
    }
    onWaitsChanged: {
        if (selected && !waits)
            build()
    }
    Component.onCompleted: {
        if (selected && !waits)
            build()
    }

    Border {
        classes: "ribbon-body"
        width: root.width
        visible: root.waits && loader.status === Loader.Null
    }

    Loader {
        id: loader

        width: root.width
    }
}
