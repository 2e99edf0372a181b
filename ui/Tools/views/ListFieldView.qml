pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A list result: its label, its summary and its rows. A list field shows no hint.
ColumnLayout {
    id: root

    required property QtObject field

    spacing: 6

    TextBlock {
        classes: "fieldlabel"
        text: root.field.label
    }
    TextBlock {
        objectName: "summary." + root.field.label
        classes: "caption"
        visible: root.field.hasSummary
        wrapMode: Text.Wrap
        text: root.field.summary
        Layout.fillWidth: true
    }
    ListBox {
        objectName: "rows." + root.field.label
        classes: "plain"
        visible: root.field.hasRows
        interactive: false
        currentIndex: -1
        model: root.field.rows
        implicitHeight: contentHeight
        Layout.fillWidth: true
        Accessible.name: root.field.label
        delegate: ToolRowView {}
    }
}
