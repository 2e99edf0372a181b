pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import "Ribbon.js" as Ribbon

// The body of one tab of the reader's ribbon: its groups side by side in a body that scrolls sideways
// when the groups do not fit even compacted, and never up and down. It offers something while one of
// its groups does; a body that offers nothing leaves its tab without a header.
Item {
    id: root

    default property alias groups: row.data
    readonly property bool offered: Ribbon.anyOffered(row.children)

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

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
