pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// One section of the sidebar: a header that folds the group, and its pages. A collapsed sidebar shows a
// divider instead of the header and the icons of every group, folded or not.
Column {
    id: root

    required property QtObject group
    property bool sidebarCollapsed: false

    topPadding: header.visible ? 8 : 0

    B.Button {
        id: header

        objectName: "navsection"
        readonly property string classes: root.group.isExpanded ? "navsection" : "navsection collapsed"

        x: 8
        width: root.width - 16
        topInset: 0
        bottomInset: 0
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        // A margin of 8 above and 1 below, as the section header style has it.
        height: implicitHeight
        visible: !root.sidebarCollapsed && root.group.hasTitle
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.group.toggleLabel
        B.ToolTip.visible: hovered
        B.ToolTip.text: root.group.toggleLabel
        B.ToolTip.delay: 600
        onClicked: root.group.toggleCommand.execute()

        background: Rectangle {
            radius: Theme.tokens["Quorin.RadiusSmall"]
            color: header.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"

            FocusRing {
                shown: header.visualFocus
            }
        }
        contentItem: Item {
            implicitHeight: title.implicitHeight

            TextBlock {
                id: title

                classes: "section"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - chevron.width - 4
                elide: Text.ElideRight
                text: root.group.title
            }
            PathIcon {
                id: chevron

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                geometry: Theme.icon("Icon.ChevronDown")
                rotation: root.group.isExpanded ? 0 : -90
            }
        }
    }
    Item {
        // The space between the header and the list.
        width: 1
        height: header.visible ? 1 : 0
    }
    Rectangle {
        x: 14
        width: root.width - 28
        height: 1
        visible: root.sidebarCollapsed
        color: Theme.tokens["Quorin.BorderBrush"]
    }
    NavPageList {
        width: root.width
        topPadding: root.sidebarCollapsed ? 8 : 0
        model: root.group.pages
        selected: root.group.selected
        compact: root.sidebarCollapsed
        visible: root.group.isExpanded || root.sidebarCollapsed
        Accessible.name: root.group.title
        onChosen: page => root.group.selected = page
    }
}
