pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A choice among fixed options, as a drop-down under the field's label.
ColumnLayout {
    id: root

    required property QtObject field

    spacing: 6

    TextBlock {
        classes: "fieldlabel"
        text: root.field.label
    }
    ComboBox {
        objectName: "choice." + root.field.label
        model: root.field.choiceLabels
        currentIndex: root.field.selectedIndex
        Layout.fillWidth: true
        Accessible.name: root.field.label
        popup.height: Math.min(420, popup.implicitHeight)
        onActivated: index => root.field.selectedIndex = index
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.fillWidth: true
    }
}
