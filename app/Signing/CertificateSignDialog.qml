pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Signing
import Lumivelle.ToolDialogs

// The certificate-signing dialog: the certificate (from PKCS #12 files the user opens), the reason and
// location, whether the signature shows on the page, a time-stamp and long-term validation data. Names
// and issuers come from certificates anyone can make: they are plain text. The window closes when the
// model asks.
AppWindow {
    id: root

    required property CertificateSignViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.cert.title")
    width: 760
    height: 680
    minimumWidth: 640
    minimumHeight: 520
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollViewer {
            id: scroller

            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            flickableDirection: Flickable.VerticalFlick

            ColumnLayout {
                id: body

                x: 26
                y: 22
                width: scroller.width - 52
                spacing: 12

                DialogHeader {
                    Layout.fillWidth: true
                    iconKey: "Icon.Certificate"
                    title: Tr.t("pdf.cert.title")
                }
                Note {
                    classes: "secondary"
                    text: Tr.t("pdf.cert.note")
                }
                Heading {
                    Layout.topMargin: 6
                    text: Tr.t("pdf.cert.choose")
                }
                Border {
                    objectName: "certificateCard"
                    classes: "card"
                    Layout.fillWidth: true
                    implicitWidth: 0
                    visible: !root.viewModel.hasNoCertificates

                    ListBox {
                        id: certificates

                        objectName: "certificateList"
                        classes: "plain"
                        width: parent.width
                        implicitHeight: Math.min(contentHeight, 170)
                        model: root.viewModel.certificates
                        currentIndex: root.viewModel.selectedIndex
                        onCurrentIndexChanged: root.viewModel.selectedIndex = currentIndex
                        Accessible.name: Tr.t("pdf.cert.choose")

                        delegate: ListBoxItem {
                            id: row

                            required property string name
                            required property string details

                            objectName: "certificate." + index
                            width: ListView.view.width
                            Accessible.name: name

                            contentItem: RowLayout {
                                spacing: 10

                                PathIcon {
                                    Layout.preferredWidth: 16
                                    Layout.preferredHeight: 16
                                    Layout.alignment: Qt.AlignVCenter
                                    geometry: Theme.icon("Icon.Certificate")
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0

                                    TextBlock {
                                        objectName: "certificateName"
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        font.weight: Font.DemiBold
                                        text: row.name
                                    }
                                    TextBlock {
                                        objectName: "certificateDetails"
                                        classes: "caption"
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        text: row.details
                                    }
                                }
                            }
                        }
                    }
                }
                Border {
                    objectName: "noCertificates"
                    classes: "callout"
                    Layout.fillWidth: true
                    implicitWidth: 0
                    visible: root.viewModel.hasNoCertificates

                    TextBlock {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Tr.t("pdf.cert.none")
                    }
                }
                // The certificate database's expired certificates stay out of the list unless asked for.
                CheckBox {
                    objectName: "showExpiredBox"
                    text: Tr.t("pdf.cert.showExpired")
                    checked: root.viewModel.showExpired
                    onToggled: root.viewModel.showExpired = checked
                    Accessible.name: text
                }
                RowLayout {
                    spacing: 8

                    TextBox {
                        objectName: "filePassword"
                        classes: "secret"
                        Layout.preferredWidth: 220
                        placeholderText: Tr.t("pdf.cert.file.password")
                        text: root.viewModel.filePassword
                        onTextEdited: root.viewModel.filePassword = text
                        Accessible.name: Tr.t("pdf.cert.file.password")
                    }
                    DialogButton {
                        objectName: "openFileButton"
                        classes: "secondary"
                        text: Tr.t("pdf.cert.file")
                        iconGeometry: Theme.icon("Icon.FolderOpen")
                        command: root.viewModel.openFileCommand
                    }
                    TextBlock {
                        objectName: "loadingText"
                        classes: "caption"
                        Layout.alignment: Qt.AlignVCenter
                        visible: root.viewModel.isLoading
                        text: Tr.t("pdf.cert.file.loading")
                    }
                }
                Border {
                    objectName: "problemCallout"
                    classes: "callout warning"
                    Layout.fillWidth: true
                    implicitWidth: 0
                    visible: root.viewModel.hasProblem

                    TextBlock {
                        objectName: "problemText"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.viewModel.problem
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 10

                    TextBlock {
                        Layout.alignment: Qt.AlignVCenter
                        text: Tr.t("pdf.cert.reason")
                    }
                    TextBox {
                        id: reasonBox

                        objectName: "reasonBox"
                        Layout.fillWidth: true
                        text: root.viewModel.reason
                        onTextEdited: {
                            root.viewModel.reason = text
                            suggestions.open()
                        }
                        onActiveFocusChanged: {
                            if (activeFocus)
                                suggestions.open()
                        }
                        Keys.onDownPressed: {
                            suggestions.open()
                            suggestionList.forceActiveFocus()
                        }
                        Accessible.name: Tr.t("pdf.cert.reason")

                        Flyout {
                            id: suggestions

                            objectName: "reasonSuggestions"
                            y: reasonBox.height + 2
                            width: reasonBox.width
                            padding: 4
                            visible: false
                            closePolicy: B.Popup.CloseOnEscape | B.Popup.CloseOnPressOutsideParent

                            ListBox {
                                id: suggestionList

                                objectName: "reasonSuggestionList"
                                classes: "plain"
                                width: parent.width
                                implicitHeight: contentHeight
                                model: root.viewModel.reasonSuggestions
                                Accessible.name: Tr.t("pdf.cert.reason")
                                Keys.onReturnPressed: suggestionList.currentItem?.clicked()

                                delegate: ListBoxItem {
                                    required property string modelData

                                    objectName: "reasonSuggestion." + index
                                    width: ListView.view.width
                                    text: modelData
                                    Accessible.name: modelData
                                    onClicked: {
                                        root.viewModel.reason = modelData
                                        suggestions.close()
                                        reasonBox.forceActiveFocus()
                                    }
                                }
                            }
                        }
                    }
                    TextBlock {
                        Layout.alignment: Qt.AlignVCenter
                        text: Tr.t("pdf.cert.location")
                    }
                    TextBox {
                        objectName: "locationBox"
                        Layout.fillWidth: true
                        placeholderText: Tr.t("pdf.cert.location.placeholder")
                        text: root.viewModel.location
                        onTextEdited: root.viewModel.location = text
                        Accessible.name: Tr.t("pdf.cert.location")
                    }
                }
                CheckBox {
                    objectName: "visibleBox"
                    text: Tr.t("pdf.cert.visible")
                    checked: root.viewModel.visible
                    onToggled: root.viewModel.visible = checked
                    Accessible.name: text
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    CheckBox {
                        objectName: "timestampBox"
                        text: Tr.t("pdf.cert.timestamp")
                        checked: root.viewModel.addTimestamp
                        onToggled: root.viewModel.addTimestamp = checked
                        Accessible.name: text
                    }
                    Note {
                        classes: "caption"
                        Layout.leftMargin: 28
                        text: Tr.t("pdf.cert.timestamp.note")
                    }
                    TextBox {
                        objectName: "timestampServer"
                        Layout.leftMargin: 28
                        Layout.fillWidth: true
                        visible: root.viewModel.addTimestamp
                        placeholderText: "https://…"
                        text: root.viewModel.timestampServer
                        onTextEdited: root.viewModel.timestampServer = text
                        Accessible.name: Tr.t("pdf.cert.timestamp.server")
                        B.ToolTip.text: Tr.t("pdf.cert.timestamp.server")
                        B.ToolTip.visible: hovered
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    spacing: 6

                    CheckBox {
                        objectName: "validationBox"
                        text: Tr.t("pdf.cert.ltv")
                        checked: root.viewModel.addValidationData
                        onToggled: root.viewModel.addValidationData = checked
                        Accessible.name: text
                    }
                    Note {
                        classes: "caption"
                        Layout.leftMargin: 28
                        text: Tr.t("pdf.cert.ltv.note")
                    }
                }
            }
        }
        DialogFooter {
            Layout.fillWidth: true
            note: Tr.t("pdf.cert.footer")
            noteWidth: 420

            DialogButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            DialogButton {
                objectName: "signButton"
                classes: "accent"
                Layout.minimumWidth: 110
                text: Tr.t("pdf.cert.sign")
                iconGeometry: Theme.icon("Icon.Certificate")
                command: root.viewModel.signCommand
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
}
