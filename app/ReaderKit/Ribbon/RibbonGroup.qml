pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import "Ribbon.js" as Ribbon

// A titled group of ribbon controls, left to right over its title. It is hidden while none of its
// controls is offered. The adaptive ribbon adds "compact" to its classes when the tab is too narrow.
Border {
    id: root

    property string titleKey
    default property alias controls: row.data
    readonly property bool offered: Ribbon.anyOffered(row.children)

    classes: "ribbon-group"
    visible: offered
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    ColumnLayout {
        spacing: 0

        RowLayout {
            id: row

            spacing: 2
            Layout.preferredHeight: 70
            Layout.alignment: Qt.AlignTop
        }
        TextBlock {
            id: title

            classes: "ribbon-group-label"
            text: Tr.t(root.titleKey)
            Layout.fillWidth: true
        }
    }
}
