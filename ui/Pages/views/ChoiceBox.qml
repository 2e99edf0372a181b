pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Themes

// A drop-down list of choices that show their label. The shown text is the view model's, so a value
// that is not one of the listed choices still shows its own label.
B.ComboBox {
    id: root

    property string shownText: currentIndex >= 0 ? currentText : ""

    textRole: "label"
    hoverEnabled: true
    implicitHeight: 32
    font.family: Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    displayText: shownText
    leftPadding: 10
    rightPadding: 30

    contentItem: TextBlock {
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.displayText
    }
    indicator: PathIcon {
        x: root.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        geometry: Theme.icon("Icon.ChevronDown")
    }
    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: Theme.tokens[root.hovered ? "Quorin.ControlHoverBrush" : "Quorin.ControlBrush"]
        border.width: root.activeFocus ? 2 : 1
        border.color: Theme.tokens[root.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
    }
    delegate: B.ItemDelegate {
        id: option

        required property int index
        required property string label

        width: root.popup.width - 8
        x: 4
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        text: label
        Accessible.name: label
        contentItem: TextBlock {
            text: option.label
            font.weight: root.currentIndex === option.index ? Font.DemiBold : Font.Normal
        }
        background: Rectangle {
            radius: Theme.tokens["Quorin.RadiusSmall"]
            color: option.highlighted ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
        }
    }
    popup: B.Popup {
        y: root.height + 2
        width: Math.max(root.width, 220)
        implicitHeight: Math.min(list.contentHeight + 8, 320)
        padding: 0

        contentItem: ListView {
            id: list

            topMargin: 4
            bottomMargin: 4
            clip: true
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }
        background: Rectangle {
            radius: Theme.tokens["Quorin.RadiusMedium"]
            color: Theme.tokens["Quorin.SurfaceBrush"]
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderBrush"]
        }
    }
}
