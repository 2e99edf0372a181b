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
// and buttons appear as the reader gains them.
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

        HomeTab {
            reader: root.viewModel
        }
        CommentTab {
            reader: root.viewModel
        }
        FillSignTab {
            reader: root.viewModel
        }
        ToolsTab {
            reader: root.viewModel
        }
        PagesTab {
            reader: root.viewModel
        }
        EditTab {
            reader: root.viewModel
        }
        ViewTab {
            reader: root.viewModel
        }
    }

    RibbonEnd {
        objectName: "ribbonEnd"
        reader: root.viewModel
        room: root.width - tabs.headersWidth - 18
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        onSearchLeft: root.searchLeft()
    }

    // The shown tab follows the reader also after the user has chosen one, which breaks a plain binding.
    Binding {
        target: tabs
        property: "currentIndex"
        value: root.shownTab
    }
}
