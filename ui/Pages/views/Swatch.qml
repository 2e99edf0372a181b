pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// One accent swatch: a circle of the accent's colour, with an "A" on the automatic one.
Item {
    id: root

    // The accent choice's roles: its colour and whether it stands for automatic.
    property var choice: null

    implicitWidth: 26
    implicitHeight: 26

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.choice?.brush ?? "transparent"
    }
    Text {
        anchors.centerIn: parent
        visible: root.choice?.isAutomatic ?? false
        textFormat: Text.PlainText
        font.family: Theme.tokens["Quorin.UiFont"]
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.tokens["Quorin.OnAccentBrush"]
        text: "A"
    }
}
