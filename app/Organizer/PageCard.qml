pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import "CardCell.js" as Cell

// One page card of the organizer in its cell: the card (the page's sheet at the page's displayed shape,
// its bottom edge shared across a row, with the blank-page caption and the turned and edited badges on
// it; the position and the label under it) and the drop marker in the gap before the card. The card
// reads the page only; the card area behind it handles the pointer.
Item {
    id: root

    required property int index
    // The OrganizerPage of this cell.
    required property QtObject page

    readonly property color paper: "white"

    implicitWidth: Cell.width
    implicitHeight: Cell.height

    Rectangle {
        id: card

        // The card area finds cards by these two.
        readonly property string classes: root.page.isSelected ? "pagecard selected" : "pagecard"
        readonly property QtObject page: root.page

        objectName: "pageCard" + root.index
        x: Cell.margin
        y: Cell.margin
        width: Cell.cardWidth
        height: Cell.height - 2 * Cell.margin
        radius: 10
        border.width: 2
        // Selected wins over the pointer: a selected card keeps its look under the pointer.
        color: root.page.isSelected ? Theme.tokens["Quorin.AccentSubtleBrush"]
             : hover.hovered ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
        border.color: root.page.isSelected ? Theme.tokens["Quorin.AccentBrush"] : "transparent"
        Accessible.role: Accessible.ListItem
        Accessible.name: root.page.label
        Accessible.selected: root.page.isSelected

        HoverHandler {
            id: hover

            cursorShape: Qt.PointingHandCursor
        }

        Column {
            x: 12
            y: 12
            width: card.width - 24
            spacing: 6

            Item {
                width: parent.width
                height: Cell.sheetAreaHeight

                Item {
                    id: sheet

                    objectName: "sheet"
                    width: 132
                    height: root.page.thumbnailHeight
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter

                    Shadow {
                        shadows: [{x: 0, y: 1, blur: 2, spread: 0, color: "#33000000"},
                                  {x: 0, y: 3, blur: 10, spread: 0, color: "#1F000000"}]
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: root.paper
                    }
                    ImageView {
                        objectName: "thumbnail"
                        anchors.fill: parent
                        image: root.page.thumbnail
                    }
                    Text {
                        objectName: "blankCaption"
                        anchors.centerIn: parent
                        visible: root.page.isBlank
                        text: Tr.t("pdf.org.blank")
                        // Dark on the white sheet in every theme.
                        color: "#99000000"
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                    }
                    Badge {
                        objectName: "turnedBadge"
                        visible: root.page.isTurned
                        anchors.right: parent.right
                        anchors.rightMargin: -8
                        iconKey: "Icon.RotateRight"
                        // The arrow turns the page clockwise in every language.
                        LayoutMirroring.enabled: false
                    }
                    Badge {
                        objectName: "editedBadge"
                        visible: root.page.isEdited
                        anchors.left: parent.left
                        anchors.leftMargin: -8
                        iconKey: "Icon.Edit"
                        tip: Tr.t("pdf.org.edited")
                    }
                }
            }
            TextBlock {
                objectName: "position"
                width: parent.width
                height: Cell.positionHeight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.weight: Font.DemiBold
                text: root.page.position
            }
            TextBlock {
                objectName: "label"
                classes: "caption"
                width: parent.width
                height: Cell.labelHeight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText // a file name
                text: root.page.label
                B.ToolTip.visible: labelHover.hovered && text !== ""
                B.ToolTip.text: text

                HoverHandler {
                    id: labelHover
                }
            }
        }
    }

    Rectangle {
        objectName: "dropLine"
        x: -5
        y: 8
        width: 4
        height: root.height - 16
        radius: 2
        color: Theme.tokens["Quorin.AccentBrush"]
        visible: root.page.isDropTarget
    }

    // A small round mark over a corner of the sheet, standing out by 8 above it and to its side.
    component Badge: Border {
        id: badge

        property string iconKey
        property string tip: ""

        classes: "badge info"
        anchors.top: parent.top
        anchors.topMargin: -8
        B.ToolTip.visible: tip !== "" && badgeHover.hovered
        B.ToolTip.text: tip

        Rectangle {
            parent: badge
            z: -1
            anchors.fill: parent
            radius: badge.radius
            color: Theme.tokens["Quorin.SurfaceBrush"]
        }
        PathIcon {
            width: 11
            height: 11
            geometry: Theme.icon(badge.iconKey)
        }
        HoverHandler {
            id: badgeHover
        }
    }
}
