pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// One section of a hub: its title (none for a member hub's single section) over a grid of equal tiles.
ColumnLayout {
    id: root

    required property QtObject item
    required property int columns

    spacing: 10

    TextBlock {
        classes: "section"
        visible: root.item.title.length > 0
        text: root.item.title
    }
    // Every cell has the same width and height, so that the tiles of a section line up.
    Grid {
        id: grid

        readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns

        objectName: "tileGrid"
        columns: root.columns
        columnSpacing: 12
        rowSpacing: 12
        Layout.fillWidth: true

        Repeater {
            model: root.item.tiles
            delegate: ToolTileView {
                width: grid.cellWidth
                height: 96
            }
        }
    }
}
