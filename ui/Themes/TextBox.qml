pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes
import "Classes.js" as Classes

// A one-line text input on the control surface; its border turns to the focus colour while it has
// the keyboard. "mono" text is monospaced and never mirrored; a "secret" box shows one bullet per
// character until `revealed`, while `text` keeps the real value. The view gives it its accessible name.
B.TextField {
    id: root

    readonly property string styleKind: "TextBox"
    property string classes: ""
    property bool revealed: false

    readonly property bool mono: Classes.has(classes, "mono")
    readonly property bool secret: Classes.has(classes, "secret")

    hoverEnabled: true
    echoMode: secret && !revealed ? TextInput.Password : TextInput.Normal
    passwordCharacter: "\u2022"
    color: Theme.tokens["Quorin.TextPrimaryBrush"]
    placeholderTextColor: Theme.tokens["Quorin.TextTertiaryBrush"]
    selectionColor: Theme.tokens["Quorin.SelectionBrush"]
    selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
    font.family: Theme.tokens[mono ? "Quorin.MonoFont" : "Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    implicitWidth: 200
    LayoutMirroring.enabled: mono ? false : undefined
    Accessible.passwordEdit: secret && !revealed

    background: Rectangle {
        objectName: "PART_Border"
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: Theme.tokens[root.enabled ? (root.hovered && !root.activeFocus ? "Quorin.ControlHoverBrush" : "Quorin.ControlBrush") : "Quorin.SurfaceAltBrush"]
        border.width: root.activeFocus ? 2 : 1
        border.color: Theme.tokens[root.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
    }
}
