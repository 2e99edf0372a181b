pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import "../CommandPath.js" as CommandPath

// The ribbon's right-hand area over the end of the tab headers, on screen also while the ribbon shows
// only its headers: the busy bar, the document search field `SearchBox` with match case and the previous
// and next match, the search summary, and the button that collapses or expands the ribbon. In the search
// box Enter searches (the next hit for the same query), Shift+Enter goes to the previous hit and Escape
// clears the search and gives the page canvas the focus. Where the header row leaves little room, the
// search box narrows and the summary gives way, so that the tab headers stay readable.
RowLayout {
    id: root

    required property QtObject reader
    readonly property QtObject tab: reader ? reader.selectedDocument ?? null : null
    // The width free at the end of the tab headers.
    property real room: 1000
    // What the area holds besides the search box and the summary: the busy bar, the search field's icon,
    // match case and the two arrows, and the ribbon toggle, with their gaps.
    readonly property real fixedWidth: (busy.visible ? 70 : 0) + 130 + 36
    readonly property bool roomy: room - fixedWidth - 190 >= 76
    // The least the area takes: the search box at its narrowest, the summary given way.
    readonly property real smallestWidth: fixedWidth + 80
    readonly property QtObject search: reader ? reader.search ?? null : null
    readonly property bool searchOffered: search !== null && search.searchText !== undefined
                                          && (search.searchCommand ?? null) !== null

    // Escape left the search box: the view gives the page canvas the focus.
    signal searchLeft

    // Ctrl+F: the search box takes the keyboard with its text selected.
    function focusSearch(): void {
        searchBox.forceActiveFocus()
        searchBox.selectAll()
    }

    function run(name: string): void {
        const command = CommandPath.resolve(reader, name)
        if (command !== null && command.canExecute)
            command.execute(undefined)
    }

    spacing: 4
    height: 36

    ProgressBar {
        id: busy

        objectName: "ribbonBusy"
        classes: "slim"
        indeterminate: true
        visible: root.reader ? root.reader.isBusy ?? false : false
        Accessible.name: root.reader ? root.reader.busyText ?? "" : ""
        Layout.preferredWidth: 60
        Layout.rightMargin: 6
        Layout.alignment: Qt.AlignVCenter
    }
    Border {
        objectName: "searchField"
        classes: "segmented"
        enabled: root.reader ? root.reader.hasSelection ?? false : false
        visible: root.searchOffered
        Layout.alignment: Qt.AlignVCenter

        RowLayout {
            spacing: 2

            PathIcon {
                geometry: Theme.icon("Icon.Search")
                inheritedForeground: Theme.tokens["Quorin.TextSecondaryBrush"]
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                Layout.leftMargin: 8
            }
            TextBox {
                id: searchBox

                objectName: "SearchBox"
                text: root.search ? root.search.searchText ?? "" : ""
                placeholderText: Tr.t("pdf.search.placeholder")
                leftPadding: 6
                rightPadding: 6
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                Layout.preferredWidth: Math.max(80, Math.min(190, root.room - root.fixedWidth - (root.roomy ? 76 : 0)))
                Layout.preferredHeight: 26
                Layout.minimumHeight: 26
                Accessible.name: Tr.t("pdf.cmd.find")
                onTextEdited: root.reader.search.searchText = text
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        root.run(event.modifiers & Qt.ShiftModifier ? "search.findPreviousCommand" : "search.searchCommand")
                        event.accepted = true
                    } else if (event.key === Qt.Key_Escape) {
                        root.run("search.clearSearchCommand")
                        root.searchLeft()
                        event.accepted = true
                    }
                }
            }
            RibbonToggle {
                objectName: "matchCase"
                reader: root.reader
                flagName: "search.matchCase"
                classes: "tool"
                text: "Aa"
                toolTip: Tr.t("pdf.search.matchCase")
                Accessible.name: toolTip
                font.weight: Font.DemiBold
                font.pixelSize: 12
                padding: 0
                Layout.preferredWidth: 32
                Layout.preferredHeight: 26
            }
            SearchStep { objectName: "findPrevious"; commandName: "search.findPreviousCommand"; tipKey: "pdf.cmd.findPrevious"; iconKey: "Icon.ArrowUp" }
            SearchStep { objectName: "findNext"; commandName: "search.findNextCommand"; tipKey: "pdf.cmd.findNext"; iconKey: "Icon.ArrowDown" }
        }
    }
    TextBlock {
        objectName: "searchSummary"
        classes: "caption"
        text: root.tab ? root.tab.searchSummary ?? "" : ""
        visible: root.searchOffered && root.roomy
        Layout.minimumWidth: 64
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.alignment: Qt.AlignVCenter
    }
    CommandButton {
        objectName: "ribbonToggle"
        reader: root.reader
        commandName: "panels.toggleRibbonCommand"
        classes: "icon"
        text: ""
        toolTip: Tr.t("pdf.ribbon.toggle.tip")
        Accessible.name: Tr.t("pdf.ribbon.toggle")
        iconGeometry: Theme.icon((root.reader?.panels?.ribbonCollapsed ?? false) ? "Icon.ArrowDown" : "Icon.ArrowUp")
        implicitWidth: 28
        implicitHeight: 28
        Layout.alignment: Qt.AlignVCenter
    }

    component SearchStep: CommandButton {
        reader: root.reader
        classes: "icon"
        text: ""
        Accessible.name: toolTip
        implicitWidth: 26
        implicitHeight: 26
    }
}
