pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader

// The strip of open documents, one tab each in the reader's order. Selecting a tab selects its
// document, and the selected document selects its tab from anywhere (opening, closing, a restored
// workspace). Tabs never shrink or wrap: a strip wider than the page scrolls sideways. A right press on
// a tab opens the tab's menu; elsewhere on the strip it opens nothing. Hidden, taking no height, while
// no document is open.
ListBox {
    id: root

    required property QtObject viewModel
    // The tabs' context menu (TabContextMenu), built the first time it opens.
    property QtObject menu: null

    // Opens the context menu for tab, below anchor when given; see TabContextMenu.openFor.
    function openMenu(tab: QtObject, anchor: Item): void {
        if (menu === null)
            menu = Qt.createComponent("TabContextMenu.qml").createObject(root, {viewModel: viewModel, strip: tabs, parent: root})
        menu.openFor(tab, anchor)
    }

    // Selects the tab of a row in the reader.
    function choose(row: int) {
        const tab = tabs.at(row)
        if (viewModel !== null && tab !== null)
            viewModel.selectedDocument = tab
    }

    objectName: "DocTabs"
    classes: "tabs"
    model: viewModel ? viewModel.documents ?? null : null
    visible: viewModel ? viewModel.hasDocuments ?? false : false
    Accessible.name: Tr.t("pdf.tabs")
    // The selected tab scrolls into view. The arrow keys move the current tab: the document follows the
    // keyboard, not the list's own adjustments when a tab is inserted or removed.
    onCurrentIndexChanged: {
        if (currentIndex >= 0)
            positionViewAtIndex(currentIndex, ListView.Contain)
        if (activeFocus && keyboardLeads)
            choose(currentIndex)
    }
    // Shift+F10 and the menu key open the current tab's menu below it.
    Keys.onPressed: event => {
        const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
        if (menuKey && currentItem !== null) {
            root.openMenu(tabs.at(currentIndex), currentItem)
            event.accepted = true
        }
    }

    delegate: DocumentTabHeader {
        reader: root.viewModel
        onChosen: root.choose(index)
        onMenuRequested: root.openMenu(tab, null)
    }

    // A vertical wheel scrolls the strip sideways.
    WheelHandler {
        acceptedDevices: PointerDevice.Mouse
        orientation: Qt.Vertical
        onWheel: event => {
            const widest = Math.max(root.originX, root.originX + root.contentWidth - root.width)
            root.contentX = Math.max(root.originX, Math.min(root.contentX - event.angleDelta.y / 2, widest))
        }
    }

    B.ScrollBar.horizontal: B.ScrollBar {
        objectName: "tabScroll"
        policy: B.ScrollBar.AsNeeded
    }

    TabStripState {
        id: tabs

        documents: root.model
        selected: root.viewModel ? root.viewModel.selectedDocument ?? null : null
    }

    Binding {
        target: root
        property: "currentIndex"
        value: tabs.selectedIndex
    }
}
