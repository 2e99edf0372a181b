pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import Quorin.Localization

// A whole number with increase and decrease buttons; the arrow keys and Page Up/Down step it as well.
// The text inside takes the accessible name the view gives this box, and the two buttons are named in
// the interface language.
B.SpinBox {
    id: root

    readonly property string styleKind: "NumericUpDown"
    property string classes: ""

    editable: true
    hoverEnabled: true
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    leftPadding: 10
    rightPadding: 10 + up.indicator.width + down.indicator.width
    implicitWidth: 140
    implicitHeight: 32
    Accessible.role: Accessible.SpinBox

    contentItem: TextInput {
        objectName: "PART_TextBox"
        text: root.displayText
        font: root.font
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
        selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
        horizontalAlignment: Qt.AlignLeft
        verticalAlignment: Qt.AlignVCenter
        readOnly: !root.editable
        validator: root.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        Accessible.name: root.Accessible.name
    }

    up.indicator: SpinButton {
        objectName: "PART_IncreaseButton"
        x: root.width - width
        pressed: root.up.pressed
        hovered: root.up.hovered
        iconName: "Icon.ChevronDown"
        iconRotation: 180
        Accessible.name: Tr.t("common.increase")
    }
    down.indicator: SpinButton {
        objectName: "PART_DecreaseButton"
        x: root.width - 2 * width
        pressed: root.down.pressed
        hovered: root.down.hovered
        iconName: "Icon.ChevronDown"
        Accessible.name: Tr.t("common.decrease")
    }

    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: Theme.tokens["Quorin.ControlBrush"]
        border.width: root.activeFocus ? 2 : 1
        border.color: Theme.tokens[root.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
    }

    component SpinButton: Rectangle {
        property bool pressed: false
        property bool hovered: false
        property string iconName: ""
        property real iconRotation: 0

        height: root.height
        implicitWidth: 28
        color: Theme.tokens[pressed ? "Quorin.PressedBrush" : hovered ? "Quorin.HoverBrush" : ""] ?? "transparent"
        radius: Theme.tokens["Quorin.RadiusSmall"]
        Accessible.role: Accessible.Button

        PathIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            rotation: parent.iconRotation
            geometry: Theme.icon(parent.iconName)
        }
    }
}
