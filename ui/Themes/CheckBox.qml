pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Shapes
import Quorin.Themes

// A check box with its label; the box fills with the accent colour when checked and shows a focus
// outline while it has the keyboard.
B.CheckBox {
    id: root

    readonly property string styleKind: "CheckBox"

    hoverEnabled: true
    spacing: 8
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    Accessible.name: text

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 4
        color: Theme.tokens[root.checked ? "Quorin.AccentBrush" : root.hovered ? "Quorin.ControlHoverBrush" : "Quorin.ControlBrush"]
        border.width: root.visualFocus ? 2 : 1
        border.color: Theme.tokens[root.visualFocus ? "Quorin.FocusBrush" : root.checked ? "Quorin.AccentBrush" : "Quorin.ControlBorderBrush"]

        Shape {
            anchors.fill: parent
            visible: root.checked

            ShapePath {
                strokeColor: Theme.tokens["Quorin.OnAccentBrush"]
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: "M4.5,9.5 L7.5,12.5 L13.5,5.5" }
            }
        }
    }

    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
        verticalAlignment: Text.AlignVCenter
    }
}
