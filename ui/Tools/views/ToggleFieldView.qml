pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// An on/off input: a check box carrying the field's label, with the hint lined up under its text.
ColumnLayout {
    id: root

    required property QtObject field

    spacing: 2

    CheckBox {
        objectName: "toggle." + root.field.label
        text: root.field.label
        checked: root.field.isOn
        onToggled: root.field.isOn = checked
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.leftMargin: 28
        Layout.fillWidth: true
    }
}
