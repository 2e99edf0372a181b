pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// One page in a navigation list: selection bar, icon and title; only the icon while the sidebar is
// collapsed. A click chooses the page; the tooltip names it.
B.ItemDelegate {
    id: root

    required property QtObject page
    property bool selected: false
    property bool compact: false

    signal chosen(QtObject page)

    hoverEnabled: true
    implicitHeight: Math.max(34, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    focusPolicy: Qt.StrongFocus
    Accessible.name: page ? page.title : ""
    B.ToolTip.visible: hovered
    B.ToolTip.text: page ? page.title : ""
    B.ToolTip.delay: 600
    onClicked: chosen(page)

    background: Rectangle {
        objectName: "PART_ContentPresenter"
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.selected ? Theme.tokens["Quorin.AccentSubtleBrush"]
                             : root.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
        FocusRing {
            shown: root.visualFocus
        }
    }

    contentItem: Item {
        implicitHeight: Math.max(icon.height, label.implicitHeight)

        Border {
            classes: "indicator"
            anchors.verticalCenter: parent.verticalCenter
            // The bar sits in the item's left padding, just inside the list's edge.
            x: -7
            width: 3
            height: 16

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Theme.tokens["Quorin.AccentBrush"]
                opacity: root.selected ? 1 : 0
            }
        }
        PathIcon {
            id: icon

            anchors.verticalCenter: parent.verticalCenter
            // Alone on the collapsed rail, the icon sits in the middle of the item.
            x: root.compact ? (parent.width - width) / 2 : 9
            width: 17
            height: 17
            geometry: root.page ? Theme.icon(root.page.iconResourceKey) : null
        }
        TextBlock {
            id: label

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: icon.right
            anchors.right: parent.right
            leftPadding: 12
            visible: !root.compact
            text: root.page ? root.page.title : ""
            elide: Text.ElideRight
            font.weight: root.selected ? Font.DemiBold : Font.Normal
        }
    }
}
