pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// A text input with its label, its small buttons (generate, paste, load file, show or hide) and its hint.
// A secret stays masked in place until revealed: the single-line box shows a bullet per character, the
// multi-line box a read-only view of bullets (a text area has no password mode), editable only while
// the secret is revealed.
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
        SmallToolButton {
            objectName: "generate." + root.field.label
            visible: root.field.hasGenerator
            command: root.field.generateCommand
            iconKey: "Icon.Dice"
            text: Tr.t("tool.generateValue")
            toolTip: Tr.t("tool.generateValue.tip")
        }
        SmallToolButton {
            objectName: "paste." + root.field.label
            visible: root.field.showPaste
            command: root.field.pasteCommand
            iconKey: "Icon.Paste"
            text: Tr.t("tool.paste")
            toolTip: Tr.t("tool.paste")
        }
        SmallToolButton {
            objectName: "loadFile." + root.field.label
            visible: root.field.canLoadFile
            command: root.field.loadFileCommand
            iconKey: "Icon.FolderOpen"
            text: Tr.t("tool.loadFile")
            toolTip: Tr.t("tool.loadFile")
        }
        Button {
            objectName: "reveal." + root.field.label
            classes: "icon"
            visible: root.field.isSecret
            implicitWidth: 28
            implicitHeight: 24
            toolTip: Tr.t("tool.reveal")
            Accessible.name: Tr.t("tool.reveal")
            onClicked: root.field.toggleRevealCommand.execute()

            contentItem: Item {
                PathIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    visible: !root.field.isRevealed
                    geometry: Theme.icon("Icon.Eye")
                }
                PathIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    visible: root.field.isRevealed
                    geometry: Theme.icon("Icon.EyeOff")
                }
            }
        }
    }
    MultiLineBox {
        objectName: "multiLine." + root.field.label
        visible: root.field.isMultiline
        text: root.field.isMultilineMasked ? root.field.text.replace(/[^\n]/g, "\u2022") : root.field.text
        readOnly: root.field.isMultilineMasked
        mono: root.field.isMono
        minHeight: root.field.minHeight
        maxHeight: 420
        placeholder: root.field.placeholder
        accessibleName: root.field.label
        Layout.fillWidth: true
        Accessible.passwordEdit: root.field.isMultilineMasked
        onEdited: text => root.field.text = text
    }
    TextBox {
        objectName: "singleLine." + root.field.label
        visible: root.field.isSingleLine
        classes: (root.field.isMono ? "mono" : "") + (root.field.isSecret ? " secret" : "")
        revealed: root.field.isRevealed
        text: root.field.text
        placeholderText: root.field.placeholder
        Layout.fillWidth: true
        Accessible.name: root.field.label
        onTextEdited: root.field.text = text
    }
    TextBlock {
        classes: "caption"
        visible: root.field.hasHint
        wrapMode: Text.Wrap
        text: root.field.hint
        Layout.fillWidth: true
    }
}
