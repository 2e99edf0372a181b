pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// The one tool tip every control shares: a small menu-coloured card in the interface font, so that it
// reads in every theme. The engine's controls use it in place of the style's own (see ThemeBridge).
B.ToolTip {
    id: root

    objectName: "themedToolTip"
    padding: 0
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    font.family: Theme.tokens["Quorin.UiFont"] ?? ""
    font.pixelSize: Theme.tokens["Quorin.FontSizeCaption"] ?? 12

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        wrapMode: Text.Wrap
        color: Theme.tokens["Quorin.TextPrimaryBrush"] ?? "black"
    }
    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"] ?? 4
        color: Theme.tokens["Quorin.MenuBrush"] ?? "white"
        border.width: 1
        border.color: Theme.tokens["Quorin.BorderBrush"] ?? "gray"
    }
}
