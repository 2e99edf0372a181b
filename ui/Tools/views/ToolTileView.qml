pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A hub's tile: it opens its page, and its star (a button of its own inside the tile) stars the page
// without opening it.
Button {
    id: root

    required property QtObject item

    objectName: "tile." + item.title
    classes: "action tile"
    toolTip: item.description
    Accessible.name: item.title
    Accessible.description: item.description
    onClicked: item.openCommand.execute()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: GridLayout {
        columns: 3
        rowSpacing: 0
        columnSpacing: 0

        Border {
            classes: "tooltile"
            Layout.rowSpan: 2
            Layout.rightMargin: 14
            Layout.alignment: Qt.AlignTop

            PathIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                geometry: Theme.icon(root.item.icon)
            }
        }
        TextBlock {
            text: root.item.title
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.alignment: Qt.AlignVCenter
        }
        Button {
            objectName: "star." + root.item.title
            classes: "icon"
            implicitWidth: 26
            implicitHeight: 26
            toolTip: root.item.favoriteLabel
            Accessible.name: root.item.favoriteLabel
            Layout.topMargin: -4
            Layout.rightMargin: -6
            Layout.leftMargin: 6
            Layout.alignment: Qt.AlignTop
            onClicked: root.item.toggleFavoriteCommand.execute()

            contentItem: Item {
                PathIcon {
                    objectName: "starOn." + root.item.title
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    visible: root.item.isFavorite
                    geometry: Theme.icon("Icon.Star")
                    inheritedForeground: Theme.tokens["Quorin.WarningBrush"]
                }
                PathIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    visible: !root.item.isFavorite
                    geometry: Theme.icon("Icon.StarOutline")
                    inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                }
            }
        }
        TextBlock {
            classes: "caption"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: root.item.description
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.topMargin: 3
        }
    }
}
