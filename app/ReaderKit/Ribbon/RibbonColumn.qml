pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "Ribbon.js" as Ribbon

// Small ribbon controls one above the other; hidden while none of them is offered.
ColumnLayout {
    id: root

    readonly property string styleKind: "RibbonColumn"
    readonly property string classes: "ribbon-col"
    readonly property bool offered: Ribbon.anyOffered(children)

    spacing: 1
    visible: offered
    Layout.alignment: Qt.AlignTop
}
