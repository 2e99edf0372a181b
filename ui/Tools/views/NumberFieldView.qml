pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes

// A number input with its bounds and step. The box counts in steps of the smallest shown decimal, so
// that a pattern with decimals ("0.00") steps and shows hundredths.
ColumnLayout {
    id: root

    required property QtObject field

    readonly property real scale: Math.pow(10, field.decimals)

    spacing: 6

    TextBlock {
        classes: "fieldlabel"
        text: root.field.label
    }
    NumericUpDown {
        id: box

        objectName: "number." + root.field.label
        from: Math.max(-2147483648, Math.round(root.field.minimum * root.scale))
        to: Math.min(2147483647, Math.round(root.field.maximum * root.scale))
        stepSize: Math.max(1, Math.round(root.field.increment * root.scale))
        value: root.field.value === null || root.field.value === undefined ? from : Math.round(root.field.value * root.scale)
        textFromValue: (value, locale) => (value / root.scale).toFixed(root.field.decimals)
        valueFromText: (text, locale) => Math.round(Number(text) * root.scale)
        Layout.fillWidth: true
        Accessible.name: root.field.label
        onValueModified: root.field.value = value / root.scale
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.fillWidth: true
    }
}
