pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ToolDialogs

// The protect dialog: the password to open, the permissions password (each typed twice, masked) and what
// the protected copy allows. The model checks the input; the window closes when the model asks.
AppWindow {
    id: root

    required property ProtectViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.protect.title")
    width: 620
    minimumWidth: 520
    height: content.implicitHeight
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    ColumnLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.topMargin: 22
            Layout.rightMargin: 26
            Layout.bottomMargin: 12
            spacing: 12

            DialogHeader {
                Layout.fillWidth: true
                iconKey: "Icon.Lock"
                title: Tr.t("pdf.protect.title")
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.protect.note")
            }
            Heading {
                Layout.topMargin: 4
                text: Tr.t("pdf.protect.open")
            }
            TextBlock {
                classes: "caption"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.protect.open.note")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                PasswordBox {
                    objectName: "openPassword"
                    focus: true
                    text: root.viewModel.openPassword
                    onTextEdited: root.viewModel.openPassword = text
                    Accessible.name: Tr.t("pdf.protect.open")
                }
                PasswordBox {
                    objectName: "openConfirm"
                    placeholderText: Tr.t("pdf.protect.confirm")
                    text: root.viewModel.openConfirm
                    onTextEdited: root.viewModel.openConfirm = text
                    Accessible.name: Tr.t("pdf.protect.confirm")
                }
            }
            Heading {
                Layout.topMargin: 8
                text: Tr.t("pdf.protect.owner")
            }
            TextBlock {
                classes: "caption"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.protect.owner.note")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                PasswordBox {
                    objectName: "permissionsPassword"
                    text: root.viewModel.permissionsPassword
                    onTextEdited: root.viewModel.permissionsPassword = text
                    Accessible.name: Tr.t("pdf.protect.owner")
                }
                PasswordBox {
                    objectName: "permissionsConfirm"
                    placeholderText: Tr.t("pdf.protect.confirm")
                    text: root.viewModel.permissionsConfirm
                    onTextEdited: root.viewModel.permissionsConfirm = text
                    Accessible.name: Tr.t("pdf.protect.confirm")
                }
            }
            RowLayout {
                spacing: 12

                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.protect.print")
                }
                ComboBox {
                    objectName: "printBox"
                    Layout.preferredWidth: 230
                    model: [Tr.t("pdf.protect.print.full"), Tr.t("pdf.protect.print.low"), Tr.t("pdf.protect.print.none")]
                    currentIndex: root.viewModel.printIndex
                    onActivated: index => root.viewModel.printIndex = index
                    Accessible.name: Tr.t("pdf.protect.print")
                }
            }
            Flow {
                Layout.fillWidth: true

                Allow {
                    objectName: "allowCopy"
                    text: Tr.t("pdf.protect.allow.copy")
                    checked: root.viewModel.allowCopy
                    onToggled: root.viewModel.allowCopy = checked
                }
                Allow {
                    objectName: "allowEdit"
                    text: Tr.t("pdf.protect.allow.edit")
                    checked: root.viewModel.allowEdit
                    onToggled: root.viewModel.allowEdit = checked
                }
                Allow {
                    objectName: "allowComments"
                    text: Tr.t("pdf.protect.allow.comments")
                    checked: root.viewModel.allowComments
                    onToggled: root.viewModel.allowComments = checked
                }
                Allow {
                    objectName: "allowForms"
                    text: Tr.t("pdf.protect.allow.forms")
                    checked: root.viewModel.allowForms
                    onToggled: root.viewModel.allowForms = checked
                }
                Allow {
                    objectName: "allowAssemble"
                    text: Tr.t("pdf.protect.allow.assemble")
                    checked: root.viewModel.allowAssemble
                    onToggled: root.viewModel.allowAssemble = checked
                }
            }
            Border {
                objectName: "problemCallout"
                classes: "callout warning"
                Layout.fillWidth: true
                implicitWidth: 0
                implicitHeight: problemText.implicitHeight + 16
                visible: root.viewModel.hasProblem

                TextBlock {
                    id: problemText

                    objectName: "problemText"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    wrapMode: Text.Wrap
                    text: root.viewModel.problem
                }
            }
        }
        DialogFooter {
            Layout.fillWidth: true
            note: Tr.t("pdf.protect.footer")
            noteWidth: 300

            DialogButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            DialogButton {
                objectName: "protectButton"
                classes: "accent"
                Layout.minimumWidth: 120
                text: Tr.t("pdf.protect.go")
                iconGeometry: Theme.icon("Icon.Lock")
                command: root.viewModel.protectCommand
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    component Heading: TextBlock {
        font.weight: Font.DemiBold
    }

    // Masked with a bullet per character; there is no reveal button.
    component PasswordBox: TextBox {
        classes: "secret"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        placeholderText: Tr.t("pdf.protect.password")
    }

    component Allow: CheckBox {
        rightPadding: 20
        bottomPadding: 4
        Accessible.name: text
    }
}
