pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// One bookmark of the tree: the expander when it has sub-bookmarks, the title (cut short with an
// ellipsis, whole in the tooltip) and the target page at the right edge, so the number stays visible
// whatever the title's length. A click chooses the bookmark.
Item {
    id: root

    required property TreeView treeView
    required property bool isTreeNode
    required property bool expanded
    required property int hasChildren
    required property int depth
    required property int row
    // The bookmark's roles: title, pageText and node.
    required property var model
    property bool selected: false
    property bool focusShown: false

    signal chosen()

    objectName: "bookmark" + row
    implicitWidth: treeView.width
    implicitHeight: 28
    Accessible.role: Accessible.TreeItem
    Accessible.name: model.title
    Accessible.selected: selected
    B.ToolTip.visible: pointer.hovered && title.truncated
    B.ToolTip.text: model.title
    B.ToolTip.delay: 600

    Rectangle {
        anchors.fill: parent
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.selected ? Theme.tokens["Quorin.AccentSubtleBrush"] : pointer.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"

        FocusRing {
            anchors.margins: 0
            shown: root.focusShown
        }
    }

    PathIcon {
        id: expander

        objectName: "expander"
        x: 4 + root.depth * 14
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        visible: root.hasChildren
        geometry: Theme.icon(root.expanded ? "Icon.ChevronDown" : "Icon.ChevronRight")
        inheritedForeground: Theme.tokens["Quorin.TextSecondaryBrush"]

        TapHandler {
            onTapped: root.treeView.toggleExpanded(root.row)
        }
    }
    TextBlock {
        id: title

        objectName: "bookmarkTitle"
        anchors.left: expander.right
        anchors.leftMargin: 4
        anchors.right: page.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.model.title
        elide: Text.ElideRight
    }
    TextBlock {
        id: page

        objectName: "bookmarkPage"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 8
        classes: "caption"
        text: root.model.pageText
    }

    HoverHandler {
        id: pointer
    }
    TapHandler {
        onTapped: root.chosen()
    }
}
