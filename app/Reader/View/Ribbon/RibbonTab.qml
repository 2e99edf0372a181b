pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Ribbon.js" as Ribbon

// One tab of the reader's ribbon: its groups side by side in a body that scrolls sideways when the
// groups do not fit even compacted, and never up and down. A tab whose groups offer nothing keeps its
// place among the tabs but shows no header.
TabItem {
    id: root

    default property alias groups: row.data

    shown: Ribbon.anyOffered(row.children)

    Border {
        classes: "ribbon-body"
        width: root.width

        ScrollViewer {
            anchors.fill: parent

            Row {
                id: row
            }
        }
    }
}
