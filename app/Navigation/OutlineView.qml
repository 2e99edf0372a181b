pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Navigation

// The bookmarks of the selected document: a filter box over the bookmark tree, which a filter narrows
// to the matching bookmarks and their ancestors, opened down to them. Choosing a bookmark goes to its
// page. A document without bookmarks says so instead; a filter that matches nothing says that above
// the empty tree. The arrow keys move through the tree (left and right fold and unfold), Enter opens.
ColumnLayout {
    id: root

    required property QtObject viewModel

    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null
    readonly property bool hasOutline: tab !== null && (tab.hasOutline ?? false)
    property int selectedRow: -1
    property bool keyboardLeads: false

    // Opens every node the filter marked as expanded, once per new tree and not whenever a row is
    // re-created.
    function expandMarked() {
        for (const index of marks.markedChildren())
            tree.expandToIndex(index)
    }

    function choose(row: int) {
        selectedRow = row
        const command = viewModel ? viewModel.navigation?.openBookmarkCommand ?? null : null
        const node = row >= 0 ? marks.nodeAt(tree.modelIndex(0, row)) : undefined
        if (command !== null && node !== undefined && command.canExecute)
            command.execute(node)
    }

    spacing: 0

    BookmarkTreeState {
        id: marks

        model: tree.model
    }

    TextBox {
        objectName: "outlineFilter"
        visible: root.hasOutline
        text: root.tab ? root.tab.outlineFilter ?? "" : ""
        placeholderText: Tr.t("pdf.outline.find")
        leftPadding: 8 + 13 + 8
        Accessible.name: Tr.t("pdf.outline.find")
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.topMargin: 2
        Layout.rightMargin: 8
        Layout.bottomMargin: 6
        onTextEdited: {
            if (root.tab !== null)
                root.tab.outlineFilter = text
        }

        PathIcon {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            opacity: 0.6
            geometry: Theme.icon("Icon.Search")
        }
    }

    TextBlock {
        objectName: "outlineNoMatch"
        visible: root.tab !== null && (root.tab.hasNoOutlineMatches ?? false)
        classes: "caption"
        text: Tr.t("pdf.outline.noMatch")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.topMargin: 6
        Layout.rightMargin: 16
        Layout.bottomMargin: 6
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        TreeView {
            id: tree

            objectName: "Outline"
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.topMargin: 2
            anchors.rightMargin: 4
            anchors.bottomMargin: 4
            visible: root.hasOutline
            model: root.tab ? root.tab.visibleOutline ?? null : null
            clip: true
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.Tree
            Accessible.name: Tr.t("pdf.panel.bookmarks")
            onModelChanged: {
                root.selectedRow = -1
                Qt.callLater(root.expandMarked)
            }
            Keys.onPressed: event => {
                root.keyboardLeads = true
                const row = Math.max(root.selectedRow, 0)
                if (event.key === Qt.Key_Down && row + 1 < rows)
                    root.choose(root.selectedRow < 0 ? 0 : row + 1)
                else if (event.key === Qt.Key_Up && root.selectedRow > 0)
                    root.choose(row - 1)
                else if (event.key === Qt.Key_Right)
                    expand(row)
                else if (event.key === Qt.Key_Left)
                    collapse(row)
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    root.choose(row)
                else
                    return
                positionViewAtRow(root.selectedRow, TableView.Contain)
                event.accepted = true
            }

            delegate: BookmarkItem {
                selected: root.selectedRow === row
                focusShown: tree.activeFocus && root.keyboardLeads && selected
                onChosen: {
                    root.keyboardLeads = false
                    tree.forceActiveFocus(Qt.MouseFocusReason)
                    root.choose(row)
                }
            }

            Connections {
                target: tree.model
                function onModelReset() {
                    root.selectedRow = -1
                    Qt.callLater(root.expandMarked)
                }
            }
        }

        TextBlock {
            objectName: "outlineNone"
            visible: root.tab !== null && !root.hasOutline
            anchors.left: parent.left
            anchors.right: parent.right
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            classes: "caption"
            text: Tr.t("pdf.outline.none")
            wrapMode: Text.Wrap
        }
    }
}
