pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit

// One page of the thumbnail list: the white 122-unit frame at the thumbnail's final height (the
// picture appears in it once rendered, so the item never changes height), the page number under it,
// and the drop lines above or below it while a drag would drop the pages there. A selected page shows
// an accent frame on a tinted row.
Item {
    id: root

    required property int index
    // The PdfPageViewModel of this row; null once the page is gone while the row still lingers.
    required property QtObject item
    property bool selected: false
    // The keyboard's place in the list, shown while the keyboard leads.
    property bool focusShown: false

    readonly property QtObject page: item

    objectName: "thumb" + index
    implicitWidth: 160
    implicitHeight: content.implicitHeight + 16
    Accessible.role: Accessible.ListItem
    Accessible.name: page?.automationName ?? ""
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: root.selected ? Theme.tokens["Quorin.AccentSubtleBrush"] : hover.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"

        FocusRing {
            anchors.margins: 0
            shown: root.focusShown
        }
    }

    Column {
        id: content

        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        spacing: 4

        Item {
            objectName: "thumbFrame"
            width: 122
            height: (root.page?.thumbnailHeight ?? 0) + 2

            Rectangle {
                anchors.fill: parent
                color: ReaderLooks.paper
            }
            PageImageItem {
                objectName: "thumbImage"
                anchors.fill: parent
                anchors.margins: 1
                page: root.page
                thumbnail: true
            }
            Rectangle {
                objectName: "thumbBorder"
                anchors.fill: parent
                color: "transparent"
                border.width: root.selected ? 2 : 1
                border.color: Theme.tokens[root.selected ? "Quorin.AccentBrush" : "Quorin.BorderBrush"]
            }
        }
        TextBlock {
            anchors.horizontalCenter: parent.horizontalCenter
            classes: "caption"
            text: root.page?.number ?? ""
        }
    }

    DropLine {
        objectName: "dropBefore"
        y: content.y - 7 - height / 2
        visible: root.page?.isDropBefore ?? false
    }
    DropLine {
        objectName: "dropAfter"
        y: content.y + content.height + 7 - height / 2
        visible: root.page?.isDropAfter ?? false
    }

    HoverHandler {
        id: hover
    }

    component DropLine: Rectangle {
        x: 12
        width: root.width - 24
        height: 3
        radius: 1.5
        color: Theme.tokens["Quorin.AccentBrush"]
    }
}
