pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The Style drop-down of the Comment tab: the colour, highlight colour, thickness and fill of new marks
// and of the selected one. Its button shows the current colour as a bar under the palette. Offered while
// the reader has a mark style.
RibbonDropDown {
    id: root

    readonly property QtObject markStyle: reader ? reader.marks?.markStyle ?? null : null
    // The current colour as a bar just under the palette icon; it adds nothing to the button's height.
    readonly property Item colorBar: Rectangle {
        objectName: "styleColorBar"
        parent: root.contentItem
        x: (parent.width - width) / 2
        y: 26
        width: 20
        height: 3
        radius: 1.5
        color: root.markStyle ? root.markStyle.colorBrush : "transparent"
    }

    objectName: "styleButton"
    offered: markStyle !== null
    large: true
    labelKey: "pdf.mark.style"
    tipKey: "pdf.mark.style.tip"
    iconKey: "Icon.Palette"
    flyoutWidth: 270
    flyoutSpacing: 4

    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.mark.style.color")
    }
    StyleList {
        objectName: "styleColors"
        markStyle: root.markStyle
        indexName: "colorIndex"
        model: root.markStyle ? root.markStyle.colorSwatches : []
        Accessible.name: Tr.t("pdf.mark.style.color")
        Layout.fillWidth: true
        delegate: ListBoxItem {
            id: swatch

            required property color modelData

            Accessible.name: String(swatch.modelData)
            contentItem: Rectangle {
                implicitWidth: 22
                implicitHeight: 22
                radius: 11
                color: swatch.modelData
            }
        }
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.mark.style.highlight")
    }
    StyleList {
        objectName: "styleHighlights"
        markStyle: root.markStyle
        indexName: "highlightIndex"
        model: root.markStyle ? root.markStyle.highlightSwatches : []
        Accessible.name: Tr.t("pdf.mark.style.highlight")
        Layout.fillWidth: true
        delegate: ListBoxItem {
            id: highlight

            required property color modelData

            Accessible.name: String(highlight.modelData)
            contentItem: Rectangle {
                implicitWidth: 28
                implicitHeight: 16
                radius: 3
                color: highlight.modelData
            }
        }
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.mark.style.width")
    }
    StyleList {
        objectName: "styleWidths"
        markStyle: root.markStyle
        indexName: "widthIndex"
        model: ["1 pt", "2 pt", "4 pt", "8 pt"]
        Accessible.name: Tr.t("pdf.mark.style.width")
        Layout.fillWidth: true
        delegate: ListBoxItem {
            id: thickness

            required property string modelData

            text: thickness.modelData
            Accessible.name: thickness.modelData
            contentItem: Item {
                implicitWidth: 40
                implicitHeight: 16

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: [1, 2, 4, 8][thickness.index]
                    color: Theme.tokens["Quorin.TextPrimaryBrush"]
                }
            }
        }
    }
    CheckBox {
        objectName: "styleFill"
        text: Tr.t("pdf.mark.style.fill")
        checked: root.markStyle ? root.markStyle.filled : false
        onToggled: {
            root.markStyle.filled = checked
            checked = Qt.binding(() => root.markStyle ? root.markStyle.filled : false)
        }
    }
    TextBlock {
        classes: "caption"
        text: Tr.t("pdf.mark.style.note")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
