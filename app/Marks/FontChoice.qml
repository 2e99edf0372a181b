pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes

// The font family of the text style: a drop-down of the four families, each shown in its own face.
B.ComboBox {
    id: root

    // The reader's TextStyle.
    required property QtObject textStyle

    readonly property var faces: textStyle ? textStyle.familyFaces : []

    model: [Tr.t("pdf.text.family.sans"), Tr.t("pdf.text.family.serif"), Tr.t("pdf.text.family.mono"),
        Tr.t("pdf.text.family.hand")]
    currentIndex: textStyle ? textStyle.familyIndex : 0
    hoverEnabled: true
    font.family: faces[Math.max(0, currentIndex)] ?? Theme.tokens["Quorin.UiFont"]
    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
    leftPadding: 8
    rightPadding: 26
    Accessible.name: Tr.t("pdf.text.font")
    B.ToolTip.visible: hovered && !popup.visible
    B.ToolTip.text: Tr.t("pdf.text.font")
    B.ToolTip.delay: 600
    onActivated: index => {
        if (textStyle)
            textStyle.familyIndex = index
    }

    contentItem: Text {
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.displayText
        font: root.font
        color: Theme.tokens["Quorin.TextPrimaryBrush"]
    }
    indicator: PathIcon {
        x: root.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        geometry: Theme.icon("Icon.ChevronDown")
    }
    background: Rectangle {
        radius: Theme.tokens["Quorin.RadiusSmall"]
        color: Theme.tokens[root.hovered ? "Quorin.ControlHoverBrush" : "Quorin.ControlBrush"]
        border.width: root.visualFocus ? 2 : 1
        border.color: Theme.tokens[root.visualFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]
    }
    delegate: B.ItemDelegate {
        id: option

        required property int index
        required property string modelData

        width: root.popup.width - 8
        x: 4
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        Accessible.name: modelData
        contentItem: Text {
            textFormat: Text.PlainText
            text: option.modelData
            font.family: root.faces[option.index] ?? Theme.tokens["Quorin.UiFont"]
            font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
            color: Theme.tokens["Quorin.TextPrimaryBrush"]
        }
        background: Rectangle {
            radius: Theme.tokens["Quorin.RadiusSmall"]
            color: option.highlighted ? Theme.tokens["Quorin.HoverBrush"] : "transparent"
        }
    }
    popup: B.Popup {
        y: root.height + 2
        width: Math.max(root.width, 160)
        implicitHeight: list.contentHeight + 8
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
            color: Theme.tokens["Quorin.MenuBrush"]
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderBrush"]
        }
    }
}
