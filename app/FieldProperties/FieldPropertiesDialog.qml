pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.FieldProperties

// The form-field properties dialog: the name (with the rule it breaks), tooltip, choices, value when on,
// text size and flags of one field, the groups shown by the field's type. Every value goes straight to the
// model; the window closes when the model asks. Escape cancels; Enter accepts unless the choices box has
// the keyboard, where it starts a new line.
AppWindow {
    id: root

    required property FieldPropertiesViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.field.title")
    width: 520
    minimumWidth: 440
    height: content.implicitHeight
    minimumHeight: content.implicitHeight
    maximumHeight: content.implicitHeight
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.viewModel.okCommand.canExecute && !optionsBox.activeFocus
        onActivated: root.viewModel.okCommand.execute()
    }

    ColumnLayout {
        id: content

        width: root.width
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 20
            Layout.rightMargin: 24
            Layout.bottomMargin: 10
            spacing: 12

            RowLayout {
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    radius: 10
                    color: Theme.tokens["Quorin.AccentSubtleBrush"]

                    PathIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        geometry: Theme.icon("Icon.TextBox")
                        inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                    }
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2

                    TextBlock {
                        classes: "subtitle"
                        text: Tr.t("pdf.field.title")
                    }
                    TextBlock {
                        objectName: "typeName"
                        classes: "caption"
                        text: root.viewModel.typeName
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                TextBlock {
                    text: Tr.t("pdf.field.name")
                }
                TextBox {
                    objectName: "nameBox"
                    Layout.fillWidth: true
                    focus: true
                    text: root.viewModel.name
                    onTextEdited: root.viewModel.name = text
                    Accessible.name: Tr.t("pdf.field.name")
                }
                TextBlock {
                    objectName: "radioNote"
                    Layout.fillWidth: true
                    classes: "caption"
                    wrapMode: Text.Wrap
                    visible: root.viewModel.isRadio
                    text: Tr.t("pdf.field.name.radio")
                }
                TextBlock {
                    objectName: "nameProblem"
                    Layout.fillWidth: true
                    classes: "caption"
                    wrapMode: Text.Wrap
                    color: Theme.tokens["Quorin.ErrorBrush"]
                    visible: root.viewModel.hasNameProblem
                    text: root.viewModel.nameProblem
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                TextBlock {
                    text: Tr.t("pdf.field.tooltip")
                }
                TextBox {
                    objectName: "tooltipBox"
                    Layout.fillWidth: true
                    placeholderText: Tr.t("pdf.field.tooltip.placeholder")
                    text: root.viewModel.tooltip
                    onTextEdited: root.viewModel.tooltip = text
                    Accessible.name: Tr.t("pdf.field.tooltip")
                }
            }

            ColumnLayout {
                objectName: "choicesGroup"
                Layout.fillWidth: true
                spacing: 4
                visible: root.viewModel.isChoice

                TextBlock {
                    text: Tr.t("pdf.field.options")
                }
                B.ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 110

                    B.TextArea {
                        id: optionsBox

                        objectName: "optionsBox"
                        wrapMode: TextEdit.NoWrap
                        color: Theme.tokens["Quorin.TextPrimaryBrush"]
                        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                        selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                        font.family: Theme.tokens["Quorin.UiFont"]
                        font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                        textFormat: TextEdit.PlainText
                        text: root.viewModel.optionsText
                        onTextChanged: if (text !== root.viewModel.optionsText) root.viewModel.optionsText = text
                        Accessible.name: Tr.t("pdf.field.options")
                        background: Rectangle {
                            radius: 4
                            color: Theme.tokens["Quorin.ControlBrush"]
                            border.width: 1
                            border.color: Theme.tokens[optionsBox.activeFocus ? "Quorin.AccentBrush" : "Quorin.ControlBorderBrush"]
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "exportGroup"
                Layout.fillWidth: true
                spacing: 4
                visible: root.viewModel.isToggle

                TextBlock {
                    text: Tr.t("pdf.field.export")
                }
                TextBox {
                    objectName: "exportBox"
                    Layout.fillWidth: true
                    text: root.viewModel.exportValue
                    onTextEdited: root.viewModel.exportValue = text
                    Accessible.name: Tr.t("pdf.field.export")
                }
                TextBlock {
                    Layout.fillWidth: true
                    classes: "caption"
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.field.export.note")
                }
            }

            RowLayout {
                objectName: "fontSizeRow"
                spacing: 10
                visible: root.viewModel.isText

                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.field.fontSize")
                }
                NumericUpDown {
                    objectName: "fontSizeBox"
                    Layout.preferredWidth: 120
                    from: 0
                    to: 72
                    stepSize: 1
                    value: root.viewModel.fontSize ?? 0
                    onValueModified: root.viewModel.fontSize = value
                    Accessible.name: Tr.t("pdf.field.fontSize")
                }
                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    classes: "caption"
                    text: Tr.t("pdf.field.fontSize.auto")
                }
            }

            Flow {
                Layout.fillWidth: true

                CheckBox {
                    objectName: "requiredBox"
                    rightPadding: 20
                    bottomPadding: 4
                    text: Tr.t("pdf.field.required")
                    checked: root.viewModel.required
                    onToggled: root.viewModel.required = checked
                }
                CheckBox {
                    objectName: "readOnlyBox"
                    rightPadding: 20
                    bottomPadding: 4
                    text: Tr.t("pdf.field.readOnly")
                    checked: root.viewModel.readOnly
                    onToggled: root.viewModel.readOnly = checked
                }
                CheckBox {
                    objectName: "multilineBox"
                    rightPadding: 20
                    bottomPadding: 4
                    visible: root.viewModel.isText
                    text: Tr.t("pdf.field.multiline")
                    checked: root.viewModel.multiline
                    onToggled: root.viewModel.multiline = checked
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: footer.implicitHeight + 24
            color: Theme.tokens["Quorin.SurfaceBrush"]

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
            RowLayout {
                id: footer

                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                CommandButton {
                    objectName: "cancelButton"
                    classes: "secondary"
                    Layout.minimumWidth: 90
                    text: Tr.t("common.cancel")
                    command: root.viewModel.cancelCommand
                }
                CommandButton {
                    objectName: "okButton"
                    classes: "accent"
                    Layout.minimumWidth: 90
                    text: Tr.t("pdf.field.ok")
                    command: root.viewModel.okCommand
                }
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    component CommandButton: Button {
        id: commandButton

        property QtObject command: null

        enabled: command !== null && command.canExecute
        onClicked: command.execute()

        FocusRing {
            shown: commandButton.visualFocus
        }
    }
}
