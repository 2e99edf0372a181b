pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Pages
import Quorin.Shell
import Quorin.Themes

// The organizer's ribbon `Ribbon`: the tab control `RibbonTabs` with Home, Pages and Edit, and over its
// top right corner the toggle that shows only the tab names or all commands. The selected tab and the
// collapsed state live in the organizer: choosing a tab writes it there, and a change there selects it.
Item {
    id: root

    required property QtObject organizer
    readonly property bool collapsed: organizer.ribbonCollapsed ?? false

    objectName: "Ribbon"
    implicitWidth: tabs.implicitWidth
    implicitHeight: tabs.implicitHeight

    TabControl {
        id: tabs

        objectName: "RibbonTabs"
        width: root.width
        classes: root.collapsed ? "ribbon collapsed" : "ribbon"
        RibbonBehavior.isAdaptive: true
        Accessible.name: Tr.t("pdf.ribbon.name")
        onCurrentIndexChanged: {
            if (currentIndex !== (root.organizer.ribbonTab ?? 0))
                root.organizer.ribbonTab = currentIndex
        }

        // Each tab's commands are built while the first screen is already shown, unless the tab is the one
        // shown (the Edit tab's page-tool panels alone take longer than a frame); choosing a tab still being
        // built finishes it at once.
        TabItem {
            header: Tr.t("pdf.ribbon.home")

            Loader {
                width: tabs.width
                asynchronous: tabs.currentIndex !== 0
                Component.onCompleted: setSource("OrganizerHomeTab.qml", {organizer: root.organizer})
            }
        }
        TabItem {
            header: Tr.t("pdf.ribbon.pages")

            Loader {
                width: tabs.width
                asynchronous: tabs.currentIndex !== 1
                Component.onCompleted: setSource("OrganizerPagesTab.qml", {organizer: root.organizer})
            }
        }
        TabItem {
            header: Tr.t("pdf.ribbon.edit")

            Loader {
                width: tabs.width
                asynchronous: tabs.currentIndex !== 2
                Component.onCompleted: setSource("OrganizerEditTab.qml", {organizer: root.organizer})
            }
        }
    }

    CommandButton {
        objectName: "ribbonToggle"
        classes: "icon"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 4
        implicitWidth: 28
        implicitHeight: 28
        command: root.organizer.commands?.toggleRibbonCommand ?? null
        toolTip: Tr.t("pdf.ribbon.toggle.tip")
        Accessible.name: Tr.t("pdf.ribbon.toggle")
        iconGeometry: Theme.icon(root.collapsed ? "Icon.ArrowDown" : "Icon.ArrowUp")
    }

    // The shown tab follows the organizer also after the user has chosen one, which breaks a plain binding.
    Binding {
        target: tabs
        property: "currentIndex"
        value: root.organizer.ribbonTab ?? 0
    }
}
