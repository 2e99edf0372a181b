pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Shell
import Quorin.Themes

// The reader's ribbon `Ribbon`: the tab control `RibbonTabs` with the seven tabs at their fixed places
// (Home 0, Comment 1, Fill & Sign 2, Tools 3, Pages 4, Edit 5, View 6) and, over the right end of the
// tab headers, the search area and the ribbon toggle. The selected tab and the collapsed state live in
// the reader: choosing a tab writes it there, and a change there (a restored state) selects the tab.
// Every control is offered only while the reader has the command or state it binds, so tabs, groups
// and buttons appear as the reader gains them. A tab's body is built when the tab is first selected.
Item {
    id: root

    required property QtObject viewModel
    // The reader's tab, or while that one offers nothing yet, the first tab that does. The reader keeps
    // its own choice for when that tab gains its commands.
    readonly property int shownTab: {
        const wanted = viewModel.ribbonTab ?? 0
        return tabs.shown(wanted) ? wanted : tabs.nextShown(-1, 1)
    }

    // Escape left the search box: the view gives the page canvas the focus.
    signal searchLeft

    // Ctrl+F: the search box takes the keyboard.
    function focusSearch(): void {
        end.focusSearch()
    }

    objectName: "Ribbon"
    implicitWidth: tabs.implicitWidth
    implicitHeight: tabs.implicitHeight

    TabControl {
        id: tabs

        objectName: "RibbonTabs"
        width: root.width
        classes: (root.viewModel.ribbonCollapsed ?? false) ? "ribbon collapsed" : "ribbon"
        RibbonBehavior.isAdaptive: true
        Accessible.name: Tr.t("pdf.ribbon.name")
        onCurrentIndexChanged: {
            if (currentIndex !== root.shownTab && root.viewModel.ribbonTab !== undefined)
                root.viewModel.ribbonTab = currentIndex
        }

        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.home")
            selected: tabs.currentIndex === 0
            body: Qt.resolvedUrl("HomeTab.qml")
        }
        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.comment")
            selected: tabs.currentIndex === 1
            body: Qt.resolvedUrl("CommentTab.qml")
        }
        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.fillSign")
            selected: tabs.currentIndex === 2
            body: Qt.resolvedUrl("FillSignTab.qml")
        }
        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.tools")
            selected: tabs.currentIndex === 3
            body: Qt.resolvedUrl("ToolsTab.qml")
        }
        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.pages")
            selected: tabs.currentIndex === 4
            body: Qt.resolvedUrl("PagesTab.qml")
        }
        RibbonTabPlace {
            id: editTab

            reader: root.viewModel
            header: Tr.t("pdf.ribbon.edit")
            selected: tabs.currentIndex === 5
            body: Qt.resolvedUrl("EditTab.qml")
        }
        RibbonTabPlace {
            reader: root.viewModel
            header: Tr.t("pdf.ribbon.view")
            selected: tabs.currentIndex === 6
            body: Qt.resolvedUrl("ViewTab.qml")
        }
    }

    RibbonEnd {
        id: end

        objectName: "ribbonEnd"
        reader: root.viewModel
        room: root.width - tabs.headersWidth - 18
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        onSearchLeft: root.searchLeft()
    }

    Connections {
        target: root.viewModel?.editing ?? null
        ignoreUnknownSignals: true // the ribbon is also shown over stand-ins without this signal

        // The reader's editing asks for a page tool after selecting the Edit tab: the tab is built at once, and
        // the tool's panel opens after the pending layout, when the tab shows.
        function onEditToolRequested(index: int) {
            editTab.build()
            Qt.callLater(editTab.content.openPageTool, index)
        }
    }

    // The shown tab follows the reader also after the user has chosen one, which breaks a plain binding.
    Binding {
        target: tabs
        property: "currentIndex"
        value: root.shownTab
    }
}
