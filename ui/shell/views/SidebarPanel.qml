pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// The sidebar: the navigation groups (scrolling), then the footer pages and the button that collapses
// the sidebar. Its width is set by the window's code.
Border {
    id: root

    required property QtObject vm
    readonly property bool collapsed: vm ? vm.isSidebarCollapsed : false

    objectName: "Sidebar"
    classes: "sidebar"

    Flickable {
        id: groups

        anchors.top: parent.top
        anchors.topMargin: 4
        anchors.bottom: footer.top
        width: parent.width - 2
        clip: true
        contentHeight: groupColumn.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar { policy: B.ScrollBar.AsNeeded }

        Column {
            id: groupColumn

            width: groups.width

            Repeater {
                model: root.vm ? root.vm.navigationGroups : null
                delegate: NavigationGroupView {
                    required property QtObject item

                    group: item
                    width: groupColumn.width
                    sidebarCollapsed: root.collapsed
                }
            }
        }
    }

    Column {
        id: footer

        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width
        spacing: 2

        NavPageList {
            objectName: "footerList"
            width: parent.width
            model: root.vm ? root.vm.footerPages : null
            selected: root.vm ? root.vm.selectedFooterPage : null
            compact: root.collapsed
            Accessible.name: Tr.t("shell.navigation.footer")
            onChosen: page => root.vm.selectedFooterPage = page
        }
        Button {
            objectName: "collapseButton"
            classes: "tool"
            x: 8
            width: parent.width - 16
            enabled: root.vm !== null
            Accessible.name: Tr.t("cmd.sidebar")
            B.ToolTip.visible: hovered
            B.ToolTip.text: Tr.t("cmd.sidebar")
            B.ToolTip.delay: 600
            onClicked: root.vm.toggleSidebarCommand.execute()

            contentItem: Row {
                leftPadding: 3
                spacing: 12

                PathIcon {
                    objectName: "CollapseIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                    geometry: Theme.icon("Icon.ChevronLeft")
                }
                TextBlock {
                    classes: "tertiary"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.collapsed
                    text: Tr.t("shell.collapse")
                }
            }
        }
    }
}
