pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.Marks

// The page canvas ("Pages"): the selected tab's pages one under another ("PageItems"), scrolled by the
// wheel, the scroll bars and the keyboard. A press on a page starts a text selection (two quick presses
// select the word, three the line) that a drag extends, across pages too. With the reader's tools a press
// draws a mark, or selects the mark under it, whose frame a drag then moves or resizes. Ctrl with the
// wheel zooms around the pointer; in single-page mode Page Up, Page Down and the left and right arrows
// turn the page. The canvas tells the tab its viewport, its scroll position and the window's scaling, and
// scrolls where the tab asks.
Flickable {
    id: root

    // The attached PdfTabViewModel, or null.
    required property QtObject tab
    // The reader's view model, whose commands the context menu runs; null shows no menu.
    property QtObject reader: null
    // The context menu (CanvasContextMenu), built the first time it opens.
    property QtObject menu: null

    // Scroll steps in DIP: an arrow key, and one notch of a wheel that reports no pixel distance.
    readonly property real lineStep: 48
    readonly property real notchStep: 96
    // The reader's marks feature: the current tool, the selected item and the mark commands.
    readonly property QtObject marks: reader ? reader.marks ?? null : null
    // The current tool draws on the page (a shape, a stroke, a field or a link) rather than selecting.
    readonly property bool drawingTool: marks !== null && marks.tool !== MarkTool.Select
                                        && marks.tool !== MarkTool.Highlight && marks.tool !== MarkTool.Underline
                                        && marks.tool !== MarkTool.StrikeOut

    function scrollTo(offset: real) {
        contentY = Math.max(0, Math.min(offset, contentHeight - height))
    }

    function scrollBy(delta: real) {
        scrollTo(contentY + delta)
    }

    // Delete removes the selected item; Escape ends a drawing or a frame drag, else clears the selection,
    // else goes back to the select tool. True when the key did something.
    function handleMarkKey(key: int, modifiers: int): bool {
        if (marks === null || modifiers !== Qt.NoModifier)
            return false
        if (key === Qt.Key_Delete && marks.hasSelectedItem) {
            marks.deleteMarkCommand.execute()
            return true
        }
        if (key !== Qt.Key_Escape)
            return false
        if (gestures.active)
            gestures.cancel()
        else if (marks.hasSelectedItem)
            marks.clearMarkSelection()
        else if (marks.tool !== MarkTool.Select)
            marks.useToolCommand.execute(MarkTool.Select)
        else
            return false
        return true
    }

    // Whether a point of the page list lies on the open text editor or its toolbar, which take their own
    // pointer input.
    function inTextDraft(x: real, y: real): bool {
        const page = pageItems.pageAt(x, y)
        const sheet = page ? pageItems.itemOf(page) : null
        if (sheet === null)
            return false
        const at = sheet.mapFromItem(pageItems, x, y)
        return sheet.inTextDraft(at.x, at.y)
    }

    // Opens the context menu at a point of the viewport; the reader learns the page point under it, where
    // "Add text here" and "Add note here" open their editor.
    function openMenu(x: real, y: real) {
        if (reader === null)
            return
        const onList = pageItems.mapFromItem(root, x, y)
        const page = pageItems.pageAt(onList.x, onList.y)
        const sheet = page ? pageItems.itemOf(page) : null
        const at = sheet !== null ? sheet.mapFromItem(pageItems, onList.x, onList.y) : Qt.point(0, 0)
        if (reader.notes?.setMenuPoint !== undefined)
            reader.notes.setMenuPoint(sheet !== null ? page : null, at.x, at.y)
        if (menu === null)
            menu = Qt.createComponent("CanvasContextMenu.qml").createObject(root, {viewModel: reader, parent: root})
        menu.popup(root, x, y)
    }

    objectName: "Pages"
    clip: true
    focus: true
    activeFocusOnTab: true
    // The pointer belongs to the pages (selection and drawing); scrolling is the wheel's and the bars'.
    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: Math.max(width, pageItems.implicitWidth)
    contentHeight: pageItems.implicitHeight
    Accessible.role: Accessible.Pane
    Accessible.name: Tr.t("pdf.canvas.name")

    onContentYChanged: viewport.scrolled(contentY, contentHeight)

    Rectangle {
        // The canvas colour behind the pages, over the whole viewport.
        parent: root
        z: -1
        anchors.fill: parent
        color: Theme.tokens["Quorin.CanvasBrush"]
    }

    PageColumn {
        id: pageItems

        objectName: "PageItems"
        tab: root.tab
        width: root.contentWidth
        height: root.contentHeight
        viewportTop: root.contentY
        viewportHeight: root.height
        delegate: PageSheet {
            reader: root.reader
            view: root
        }
    }

    MouseArea {
        id: selecting

        // The page the pointer last touched, its press count and where and when that press was.
        property QtObject page: null
        property int clicks: 0
        property point pressedAt: Qt.point(0, 0)
        property real pressedTime: 0

        function extendTo(x: real, y: real) {
            page = pageItems.pageAt(x, y) ?? page
            const sheet = page ? pageItems.itemOf(page) : null
            if (sheet === null)
                return
            const at = sheet.mapFromItem(selecting, x, y)
            root.tab.extendSelection(page, at.x, at.y)
        }

        objectName: "selectionArea"
        anchors.fill: pageItems
        acceptedButtons: Qt.LeftButton
        enabled: root.tab !== null
        cursorShape: root.drawingTool ? Qt.CrossCursor : Qt.IBeamCursor

        onPressed: mouse => {
            if (root.inTextDraft(mouse.x, mouse.y)) {
                mouse.accepted = false
                return
            }
            // A form field takes the press before the text selection: the open field editor its own
            // presses, a field under the pointer is filled (or selected while fields are designed).
            const fieldPage = pageItems.pageAt(mouse.x, mouse.y)
            const fieldSheet = fieldPage ? pageItems.itemOf(fieldPage) : null
            const forms = root.reader ? root.reader.forms ?? null : null
            if (fieldSheet !== null && forms !== null && forms.pressFieldAt !== undefined) {
                const onSheet = fieldSheet.mapFromItem(selecting, mouse.x, mouse.y)
                if (fieldSheet.inFieldDraft(onSheet.x, onSheet.y)) {
                    mouse.accepted = false
                    return
                }
                if (forms.pressFieldAt(fieldPage, onSheet.x, onSheet.y))
                    return
            }
            root.forceActiveFocus()
            const now = Date.now()
            const again = now - pressedTime <= Qt.styleHints.mouseDoubleClickInterval
                          && Math.abs(mouse.x - pressedAt.x) <= 4 && Math.abs(mouse.y - pressedAt.y) <= 4
            clicks = again ? clicks + 1 : 1
            pressedAt = Qt.point(mouse.x, mouse.y)
            pressedTime = now
            page = pageItems.pageAt(mouse.x, mouse.y)
            const sheet = page ? pageItems.itemOf(page) : null
            if (sheet === null) {
                root.tab.clearSelection()
                return
            }
            const at = sheet.mapFromItem(selecting, mouse.x, mouse.y)
            if (root.reader !== null)
                gestures.press(page, at.x, at.y, clicks)
            else
                root.tab.beginSelection(page, at.x, at.y, clicks)
        }
        onReleased: gestures.release()
        onCanceled: gestures.cancel()
        onPositionChanged: mouse => {
            if (gestures.active) {
                const sheet = pageItems.itemOf(gestures.page)
                if (sheet !== null) {
                    const at = sheet.mapFromItem(selecting, mouse.x, mouse.y)
                    gestures.move(at.x, at.y)
                }
                return
            }
            if (pressed && gestures.movesSelection(clicks, pressedAt, Qt.point(mouse.x, mouse.y)))
                extendTo(mouse.x, mouse.y)
        }
    }

    // The marks' gestures: drawing, moving and resizing the selected item's frame, and text markup.
    MarkGestures {
        id: gestures

        reader: root.reader
    }

    // Shown over the sheet that a mark is being drawn on; between drawings it waits, hidden, in the page list.
    DrawingPreview {
        parent: gestures.drawing ? pageItems.itemOf(gestures.page) ?? pageItems : pageItems
        gestures: gestures
    }

    TabViewport {
        id: viewport

        tab: root.tab
        width: root.width
        height: root.height
        renderScaling: Screen.devicePixelRatio

        onScrollRequested: offset => {
            root.scrollTo(offset)
            if (restoring)
                Qt.callLater(viewport.restored)
        }
    }

    WheelHandler {
        id: wheel

        objectName: "canvasWheel"
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad

        onWheel: event => {
            const dy = event.angleDelta.y
            if (event.modifiers & Qt.ControlModifier) {
                if (dy !== 0 && root.tab)
                    viewport.zoomAt(dy > 0, root.mapFromItem(wheel.parent, Qt.point(event.x, event.y)).y)
                return
            }
            if (event.pixelDelta.y !== 0)
                root.scrollBy(-event.pixelDelta.y)
            else
                root.scrollBy(-dy / 120 * root.notchStep)
            if (event.pixelDelta.x !== 0 || event.angleDelta.x !== 0)
                root.contentX = Math.max(0, Math.min(root.contentX - (event.pixelDelta.x || event.angleDelta.x / 120 * root.notchStep),
                                                     root.contentWidth - root.width))
        }
    }

    TapHandler {
        id: focusTap

        // A click on the canvas gives it the keyboard; one in the text editor leaves it there.
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: {
            const at = pageItems.mapFromItem(focusTap.parent, focusTap.point.position)
            if (pressed && !root.inTextDraft(at.x, at.y))
                root.forceActiveFocus()
        }
    }

    TapHandler {
        id: menuTap

        objectName: "canvasMenuTap"
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            const onPages = pageItems.mapFromItem(menuTap.parent, eventPoint.position)
            const page = pageItems.pageAt(onPages.x, onPages.y)
            const sheet = page ? pageItems.itemOf(page) : null
            if (sheet !== null) {
                // The menu acts on the item under the pointer, and its page entries on this page.
                const onSheet = sheet.mapFromItem(pageItems, onPages.x, onPages.y)
                gestures.pressRight(page, onSheet.x, onSheet.y)
            }
            const at = root.mapFromItem(menuTap.parent, eventPoint.position)
            root.openMenu(at.x, at.y)
        }
    }

    Keys.onPressed: event => {
        if (root.handleMarkKey(event.key, event.modifiers)) {
            event.accepted = true
            return
        }
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            root.openMenu(root.width / 2, root.height / 3)
            event.accepted = true
            return
        }
        if (!root.tab || event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return
        const single = root.tab.isSinglePage
        switch (event.key) {
        case Qt.Key_PageUp:
            single ? viewport.turnPage(-1) : root.scrollBy(-root.height * 0.9)
            break
        case Qt.Key_PageDown:
            single ? viewport.turnPage(1) : root.scrollBy(root.height * 0.9)
            break
        case Qt.Key_Left:
            if (!single)
                return
            viewport.turnPage(-1)
            break
        case Qt.Key_Right:
            if (!single)
                return
            viewport.turnPage(1)
            break
        case Qt.Key_Up:
            root.scrollBy(-root.lineStep)
            break
        case Qt.Key_Down:
            root.scrollBy(root.lineStep)
            break
        case Qt.Key_Home:
            root.scrollTo(0)
            break
        case Qt.Key_End:
            root.scrollTo(root.contentHeight)
            break
        default:
            return
        }
        event.accepted = true
    }

    B.ScrollBar.vertical: B.ScrollBar {
        objectName: "pagesVerticalBar"
        policy: B.ScrollBar.AsNeeded
    }
    B.ScrollBar.horizontal: B.ScrollBar {
        objectName: "pagesHorizontalBar"
        policy: B.ScrollBar.AsNeeded
    }
}
