pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// A result with its copy, save, hide and open-in-editor buttons. A masked result never reaches the
// screen: the masked block shows fixed bullets and both boxes that would hold the text stay hidden.
ColumnLayout {
    id: root

    required property QtObject field

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 2

        TextBlock {
            classes: "fieldlabel"
            text: root.field.label
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        RowLayout {
            visible: root.field.hasText
            spacing: 2

            SmallToolButton {
                objectName: "hide." + root.field.label
                visible: root.field.canHide
                command: root.field.toggleRevealCommand
                iconKey: "Icon.EyeOff"
                iconSide: 13
                text: Tr.t("tool.hide")
                toolTip: Tr.t("tool.hide")
            }
            SmallToolButton {
                objectName: "openInEditor." + root.field.label
                visible: root.field.canOpenInEditor
                command: root.field.openInEditorCommand
                iconKey: "Icon.Braces"
                iconSide: 13
                text: Tr.t("tool.openInEditor")
                toolTip: Tr.t("tool.openInEditor.tip")
            }
            SmallToolButton {
                objectName: "copy." + root.field.label
                command: root.field.copyCommand
                iconKey: "Icon.Copy"
                iconSide: 13
                text: Tr.t("tool.copy")
                toolTip: Tr.t("tool.copy")
            }
            SmallToolButton {
                objectName: "save." + root.field.label
                visible: root.field.canSave
                command: root.field.saveCommand
                iconKey: "Icon.Save"
                iconSide: 13
                text: Tr.t("tool.save")
                toolTip: Tr.t("tool.save")
            }
        }
    }
    Border {
        id: masked

        objectName: "masked." + root.field.label
        classes: "masked"
        visible: root.field.isMasked
        implicitWidth: 0
        implicitHeight: maskedRow.implicitHeight + masked.padding.top + masked.padding.bottom
        Layout.fillWidth: true

        RowLayout {
            id: maskedRow

            width: masked.width - masked.padding.left - masked.padding.right
            spacing: 0

            PathIcon {
                geometry: Theme.icon("Icon.ShieldLock")
                inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.rightMargin: 12
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                TextBlock {
                    text: "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                    font.pixelSize: 15
                    color: Theme.tokens["Quorin.TextSecondaryBrush"]
                }
                TextBlock {
                    classes: "caption"
                    wrapMode: Text.Wrap
                    text: Tr.t("tool.masked")
                    Layout.fillWidth: true
                }
            }
            Button {
                objectName: "show." + root.field.label
                classes: "secondary"
                text: Tr.t("tool.show")
                iconGeometry: Theme.icon("Icon.Eye")
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.field.toggleRevealCommand.execute()
            }
        }
    }
    MultiLineBox {
        objectName: "result." + root.field.label
        visible: root.field.isMultilineShown
        text: visible ? root.field.text : ""
        readOnly: true
        mono: root.field.isMono
        minHeight: root.field.minHeight
        maxHeight: 480
        accessibleName: root.field.label
        Layout.fillWidth: true
    }
    TextBox {
        objectName: "resultLine." + root.field.label
        visible: root.field.isSingleLineShown
        classes: root.field.isMono ? "mono" : ""
        readOnly: true
        text: visible ? root.field.text : ""
        Layout.fillWidth: true
        Accessible.name: root.field.label
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.fillWidth: true
    }
}
