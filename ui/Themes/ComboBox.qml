pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A drop-down list of plain-text choices on the control surface; its border turns to the focus colour
// while it has the keyboard. The view gives it its accessible name.
B.ComboBox {
    id: root

    readonly property string styleKind: "ComboBox"

    hoverEnabled: true
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    implicitHeight: 32
    leftPadding: 10
    rightPadding: 32
    Accessible.role: Accessible.ComboBox

    contentItem: Text {
        text: root.displayText
        textFormat: Text.PlainText
        font: root.font
        color: Theme.tokens[root.enabled ? "Quorin.TextPrimaryBrush" : "Quorin.TextTertiaryBrush"]
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: PathIcon {
        x: root.width - width - 10
        y: (root.height - height) / 2
        width: 12
        height: 12
        geometry: Theme.icon("Icon.ChevronDown")
    }

    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: Theme.tokens[root.pressed ? "Quorin.ControlPressedBrush" : root.hovered ? "Quorin.ControlHoverBrush" : "Quorin.ControlBrush"]
        border.width: root.activeFocus ? 2 : 1
        border.color: Theme.tokens[root.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
    }

    delegate: B.ItemDelegate {
        id: choice

        required property int index
        required property var modelData

        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: choice.modelData
            textFormat: Text.PlainText
            font: root.font
            color: Theme.tokens["Quorin.TextPrimaryBrush"]
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: choice.highlighted ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
            radius: Theme.tokens["Quorin.RadiusSmall"]
        }
    }

    popup: B.Popup {
        y: root.height + 2
        width: root.width
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }
        background: Rectangle {
            color: Theme.tokens["Quorin.MenuBrush"]
            radius: Theme.tokens["Quorin.RadiusMedium"]
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderBrush"]
        }
    }
}
