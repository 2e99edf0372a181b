pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit

// The selected tab's pages as thumbnails, one under the other. Only the thumbnails in view are built,
// and each asks for its picture when it is built. A click selects a page (and goes to it), Ctrl adds or
// removes one and Shift selects a range; dragging selected thumbnails moves those pages to the drop
// line, scrolling when the pointer nears the top or bottom edge. A right press selects the page under
// it unless it is already selected, then opens the page menu. The arrow keys move the selection
// (Shift extends it), Delete deletes the selected pages and Shift+F10 opens the menu.
Item {
    id: root

    required property QtObject viewModel

    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null
    // True from a key press until the next pointer press: the focus ring follows the keyboard only.
    property bool keyboardLeads: false

    function pageAt(x: real, y: real): int {
        return list.indexAt(x + list.contentX, y + list.contentY)
    }

    // Scrolls by delta, within the list's extent.
    function scrollBy(delta: real) {
        const top = list.originY
        const bottom = Math.max(top, top + list.contentHeight - list.height)
        list.contentY = Math.max(top, Math.min(list.contentY + delta, bottom))
    }

    function step(delta: int, modifiers: int) {
        if (list.count === 0)
            return
        const from = thumbs.current < 0 ? 0 : thumbs.current
        const to = Math.max(0, Math.min(from + delta, list.count - 1))
        thumbs.click(to, modifiers & Qt.ShiftModifier)
        list.positionViewAtIndex(to, ListView.Contain)
    }

    function run(commandName: string) {
        const command = viewModel ? CommandPath.resolve(viewModel, commandName) : null
        if (command !== null && command.canExecute)
            command.execute(undefined)
    }

    ThumbnailListState {
        id: thumbs

        objectName: "thumbState"
        tab: root.tab
        reader: root.viewModel
        onScrollIntoView: index => list.positionViewAtIndex(index, ListView.Contain)
    }

    ListView {
        id: list

        objectName: "Thumbnails"
        anchors.fill: parent
        // A list built for a tab already at a later page (a restored session, a tab switched to): the
        // state chose that page before this list could hear of it.
        Component.onCompleted: {
            if (thumbs.current >= 0)
                positionViewAtIndex(thumbs.current, ListView.Contain)
        }
        model: root.tab ? root.tab.pages : null
        clip: true
        // The selection lives in the list's state; a current item would keep its thumbnail alive.
        currentIndex: -1
        keyNavigationEnabled: false
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: Tr.t("pdf.cmd.thumbnails")
        Keys.onPressed: event => {
            root.keyboardLeads = true
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                root.step(event.key === Qt.Key_Up ? -1 : 1, event.modifiers)
            } else if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                root.step(event.key === Qt.Key_Home ? -list.count : list.count, event.modifiers)
            } else if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier) {
                root.run("editing.deletePagesCommand")
            } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                const item = list.itemAtIndex(thumbs.current)
                if (menu.hasEntries())
                    menu.popup(item ?? list, 0, 0)
            } else {
                return
            }
            event.accepted = true
        }

        // Items that scroll out wait in a pool for the pages that scroll in, instead of being destroyed
        // and built again: a long document's list scrolls without building items on the UI thread.
        reuseItems: true
        delegate: ThumbnailItem {
            width: list.width
            selected: thumbs.selection.includes(index)
            focusShown: list.activeFocus && root.keyboardLeads && thumbs.current === index
            Component.onCompleted: thumbs.realize(item)
            Component.onDestruction: thumbs.unrealize(item)
            ListView.onPooled: thumbs.unrealize(item)
            ListView.onReused: thumbs.realize(item)
        }

        B.ScrollBar.vertical: B.ScrollBar {
            id: scrollBar

            policy: B.ScrollBar.AsNeeded
        }
    }

    // Over the thumbnails (not the scroll bar): the pointer's presses, drags and releases reach the
    // list's handling before the list's own.
    MouseArea {
        objectName: "thumbPointer"
        anchors.fill: list
        anchors.rightMargin: scrollBar.visible ? scrollBar.width : 0
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        cursorShape: thumbs.dragging ? Qt.DragMoveCursor : Qt.ArrowCursor
        onPressed: mouse => {
            root.keyboardLeads = false
            list.forceActiveFocus(Qt.MouseFocusReason)
            const index = root.pageAt(mouse.x, mouse.y)
            if (mouse.button === Qt.RightButton) {
                thumbs.rightPress(index)
                if (menu.hasEntries())
                    menu.popup()
            } else {
                thumbs.leftPress(index, mouse.modifiers, Qt.point(mouse.x, mouse.y))
            }
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            const index = root.pageAt(mouse.x, mouse.y)
            const item = index >= 0 ? list.itemAtIndex(index) : null
            const lowerHalf = item !== null && mouse.y + list.contentY - item.y > item.height / 2
            root.scrollBy(thumbs.move(Qt.point(mouse.x, mouse.y), index, lowerHalf, list.height))
        }
        onReleased: mouse => {
            if (mouse.button === Qt.LeftButton)
                thumbs.release()
        }
        onCanceled: thumbs.endDrag()
    }

    ThumbnailContextMenu {
        id: menu

        viewModel: root.viewModel
    }
}
