pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Shell
import Quorin.Themes
import Lumivelle.ReaderKit

// The reader's ribbon `Ribbon`: the tab control `RibbonTabs` with the seven tabs at their fixed places
// (Home 0, Comment 1, Fill & Sign 2, Tools 3, Pages 4, Edit 5, View 6) and, over the right end of the
// tab headers, the search area and the ribbon toggle. In a narrow window the search box narrows first;
// then the last tab headers give way to a "More" button whose menu offers their tabs. The selected tab
// and the collapsed state live in the reader's panels: choosing a tab writes it there, and a change there (a
// restored state) selects the tab. Every control is offered only while the reader has the command or
// state it binds, so tabs, groups and buttons appear as the reader gains them. A tab's body is built
// when the tab is first selected.
Item {
    id: root

    required property QtObject viewModel
    // The reader's tab, or while that one offers nothing yet, the first tab that does. The reader keeps
    // its own choice for when that tab gains its commands.
    readonly property int shownTab: {
        const wanted = viewModel.panels?.ribbonTab ?? 0
        return tabs.shown(wanted) ? wanted : tabs.nextShown(-1, 1)
    }

    // How far the tab headers may reach: the search area at its smallest, its margin and a gap stay free.
    readonly property real headerLimit: width - end.smallestWidth - end.anchors.rightMargin - 18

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
        classes: (root.viewModel.panels?.ribbonCollapsed ?? false) ? "ribbon collapsed" : "ribbon"
        RibbonBehavior.isAdaptive: true
        // A narrow ribbon first narrows the search box; only then do the last tab headers give way to
        // the "More" button, leaving the search area its smallest width.
        headerRoom: allHeadersWidth <= root.headerLimit ? Infinity : root.headerLimit - moreTabs.implicitWidth
        Accessible.name: Tr.t("pdf.ribbon.name")
        onCurrentIndexChanged: {
            if (currentIndex !== root.shownTab && root.viewModel.panels?.ribbonTab !== undefined)
                root.viewModel.panels.ribbonTab = currentIndex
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

    // The tabs whose headers gave way, offered in a menu right after the last header.
    Button {
        id: moreTabs

        objectName: "ribbonMoreTabs"
        classes: "tool"
        x: tabs.headersWidth
        height: 36
        visible: tabs.overflowed.length > 0
        showsChevron: true
        text: Tr.t("pdf.ribbon.more")
        toolTip: Tr.t("pdf.ribbon.more.tip")
        Accessible.name: Tr.t("pdf.ribbon.more.tip")
        onClicked: moreMenu.popup(moreTabs, 0, moreTabs.height)
    }

    ContextMenu {
        id: moreMenu

        objectName: "ribbonMoreMenu"

        Instantiator {
            model: tabs.overflowed
            onObjectAdded: (index, entry) => moreMenu.insertItem(index, entry)
            onObjectRemoved: (index, entry) => moreMenu.removeItem(entry)

            delegate: ContextMenuItem {
                required property int modelData

                objectName: "ribbonMoreTab" + modelData
                text: tabs.headerOf(modelData)
                onTriggered: tabs.select(modelData)
            }
        }
    }

    RibbonEnd {
        id: end

        objectName: "ribbonEnd"
        reader: root.viewModel
        room: root.width - tabs.headersWidth - (moreTabs.visible ? moreTabs.width : 0) - 18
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
