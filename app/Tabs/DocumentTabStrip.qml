pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Tabs

// The strip of open documents, one tab each in the reader's order. Selecting a tab selects its
// document, and the selected document selects its tab from anywhere (opening, closing, a restored
// workspace). Tabs never shrink or wrap: when they are wider than the page, arrows at the strip's ends
// scroll it by about a tab, a vertical wheel scrolls it sideways, and a button at its end lists every
// open document to choose from with the pointer or the keyboard, so that no tab is ever out of reach. A
// right press on a tab opens the tab's menu; elsewhere on the strip it opens nothing. Hidden, taking no
// height, while no document is open.
Item {
    id: root

    required property QtObject viewModel
    // The tabs' context menu (TabContextMenu), built the first time it opens.
    property QtObject menu: null
    // The tabs do not all fit: the arrows and the list of all tabs show.
    readonly property bool overflows: list.contentWidth + list.leftMargin + list.rightMargin > list.width + 1
    // How far one arrow press scrolls.
    readonly property real step: Math.max(80, list.width * 0.6)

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

    // Scrolls the strip sideways by delta pixels, never past its ends.
    function scrollBy(delta: real): void {
        const first = list.originX - list.leftMargin
        const last = Math.max(first, list.originX + list.contentWidth + list.rightMargin - list.width)
        list.contentX = Math.max(first, Math.min(list.contentX + delta, last))
    }

    objectName: "DocTabStrip"
    implicitHeight: list.implicitHeight
    visible: viewModel ? viewModel.hasDocuments ?? false : false

    // The strip's chrome with its bottom rule runs under the buttons at its ends too.
    Rectangle {
        anchors.fill: parent
        color: Theme.tokens["Quorin.ChromeBrush"]

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.tokens["Quorin.BorderBrush"]
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        StripButton {
            objectName: "tabScrollBack"
            visible: root.overflows
            // The strip's small end margins alone are no reason to scroll.
            enabled: list.contentX > list.originX + 0.5
            // The list's own arrow keys scroll it; the keyboard needs no stop here.
            focusPolicy: Qt.NoFocus
            iconGeometry: Theme.icon("Icon.ChevronLeft")
            toolTip: Tr.t("pdf.tabs.scrollBack")
            onClicked: root.scrollBy(-root.step)
        }

        ListBox {
            id: list

            objectName: "DocTabs"
            classes: "tabs"
            // The strip takes the width the page gives it; its tabs' width only decides whether it scrolls.
            implicitWidth: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.viewModel ? root.viewModel.documents ?? null : null
            // Headers that scroll out, or whose tab closes, wait in a pool for the tabs that come into view
            // instead of being destroyed and built anew.
            reuseItems: true
            Accessible.name: Tr.t("pdf.tabs")
            // The selected tab scrolls into view. The arrow keys move the current tab: the document follows
            // the keyboard, not the list's own adjustments when a tab is inserted or removed.
            onCurrentIndexChanged: {
                if (currentIndex >= 0)
                    positionViewAtIndex(currentIndex, ListView.Contain)
                if (activeFocus && keyboardLeads)
                    root.choose(currentIndex)
            }
            // The strip's own width changes (a narrower window, the arrows appearing) keep the selected
            // tab in view.
            onWidthChanged: {
                if (currentIndex >= 0)
                    positionViewAtIndex(currentIndex, ListView.Contain)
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
                onWheel: event => root.scrollBy(-event.angleDelta.y / 2)
            }

            B.ScrollBar.horizontal: B.ScrollBar {
                objectName: "tabScroll"
                policy: B.ScrollBar.AsNeeded
            }
        }

        StripButton {
            objectName: "tabScrollForward"
            visible: root.overflows
            enabled: list.contentX < list.originX + list.contentWidth - list.width - 0.5
            focusPolicy: Qt.NoFocus
            iconGeometry: Theme.icon("Icon.ChevronRight")
            toolTip: Tr.t("pdf.tabs.scrollForward")
            onClicked: root.scrollBy(root.step)
        }
        StripButton {
            id: listButton

            objectName: "tabListButton"
            visible: root.overflows
            iconGeometry: Theme.icon("Icon.ChevronDown")
            toolTip: Tr.t("pdf.tabs.all")
            onClicked: allTabs.show()
        }
    }

    TabStripState {
        id: tabs

        documents: list.model
        selected: root.viewModel ? root.viewModel.selectedDocument ?? null : null
    }

    Binding {
        target: list
        property: "currentIndex"
        value: tabs.selectedIndex
    }

    // Every open document by its title, the selected one marked; the arrow keys and Enter choose one.
    ContextMenu {
        id: allTabs

        function show(): void {
            popup(listButton, listButton.width - width, listButton.height)
            currentIndex = Math.max(0, tabs.selectedIndex)
        }

        objectName: "tabList"

        // The entries exist only while the tabs overflow and the list can be opened (or it is still open):
        // opening and closing documents that fit in the strip builds none.
        Instantiator {
            id: entries

            active: root.overflows || allTabs.opened
            model: list.model
            onObjectAdded: (index, entry) => allTabs.insertItem(index, entry)
            onObjectRemoved: (index, entry) => allTabs.removeItem(entry)

            delegate: ContextMenuItem {
                required property int index
                required property QtObject tab

                objectName: "tabList" + index
                text: tab?.title ?? ""
                iconGeometry: Theme.icon(index === tabs.selectedIndex ? "Icon.CheckCircle" : "Icon.FileDocument")
                onTriggered: root.choose(index)
            }
        }
    }

    // A small square button at an end of the strip.
    component StripButton: Button {
        classes: "icon"
        Layout.alignment: Qt.AlignVCenter
        Accessible.name: toolTip
    }
}
