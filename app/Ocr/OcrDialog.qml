pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ToolDialogs
import Lumivelle.Ocr

// The text-recognition window: how to get Tesseract while it is missing; otherwise the languages, the
// pages, the accuracy and the engine line; while a run goes on, its progress. Escape and Cancel stop a
// running recognition and close the window otherwise; closing the window stops a run too.
AppWindow {
    id: root

    required property OcrViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.ocr.title")
    width: 600
    minimumWidth: 520
    height: content.implicitHeight
    // Sized to its content, which only the width changes.
    flags: Qt.Dialog | Qt.MSWindowsFixedSizeDialogHint
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    onClosing: {
        if (root.viewModel.isRunning) {
            root.viewModel.cancelCommand.execute()
        }
    }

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
                iconKey: "Icon.TextRecognition"
                title: Tr.t("pdf.ocr.title")
            }
            Note {
                classes: "secondary"
                text: Tr.t("pdf.ocr.note")
            }
            Border {
                objectName: "installCallout"
                classes: "callout warning"
                Layout.fillWidth: true
                implicitWidth: 0
                visible: root.viewModel.isMissing

                ColumnLayout {
                    width: parent.width
                    spacing: 10

                    Note {
                        font.weight: Font.DemiBold
                        text: Tr.t("pdf.ocr.missing.title")
                    }
                    Note {
                        text: Tr.t("pdf.ocr.missing")
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 10
                        rowSpacing: 10

                        Step {
                            number: "1"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Note {
                                text: Tr.t("pdf.ocr.install.step1")
                            }
                            Button {
                                objectName: "DownloadButton"
                                classes: "secondary"
                                Layout.alignment: Qt.AlignLeft
                                text: Tr.t("pdf.ocr.install.download")
                                iconGeometry: Theme.icon("Icon.External")
                                toolTip: root.viewModel.installPage
                                Accessible.name: text
                                onClicked: Qt.openUrlExternally(root.viewModel.installPage)
                            }
                        }
                        Step {
                            number: "2"
                        }
                        Note {
                            text: Tr.t("pdf.ocr.install.step2")
                        }
                        Step {
                            number: "3"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Note {
                                text: Tr.t("pdf.ocr.install.step3")
                            }
                            RowLayout {
                                spacing: 8

                                DialogButton {
                                    objectName: "checkAgainButton"
                                    classes: "accent"
                                    text: Tr.t("pdf.ocr.checkAgain")
                                    iconGeometry: Theme.icon("Icon.Refresh")
                                    command: root.viewModel.checkAgainCommand
                                }
                                DialogButton {
                                    objectName: "chooseFolderButton"
                                    classes: "secondary"
                                    text: Tr.t("pdf.ocr.chooseFolder")
                                    iconGeometry: Theme.icon("Icon.FolderOpen")
                                    command: root.viewModel.chooseTesseractCommand
                                }
                            }
                        }
                    }
                }
            }
            GridLayout {
                objectName: "options"
                Layout.fillWidth: true
                visible: root.viewModel.showOptions
                columns: 2
                columnSpacing: 14
                rowSpacing: 10

                TextBlock {
                    id: languagesLabel

                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 6
                    text: Tr.t("pdf.ocr.languages")
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    TextBox {
                        objectName: "languageFilterBox"
                        Layout.fillWidth: true
                        visible: root.viewModel.hasManyLanguages
                        placeholderText: Tr.t("pdf.ocr.findLanguage")
                        text: root.viewModel.languageFilter
                        onTextEdited: root.viewModel.languageFilter = text
                        Accessible.name: Tr.t("pdf.ocr.findLanguage")
                    }
                    Rectangle {
                        id: languageFrame

                        // The languages' width: the dialog's less its margins, the label column, the column
                        // gap, the frame's edges and the list's margins. It is worked out here rather than
                        // read from the layout, which takes the frame's height before it has given the frame
                        // its width and does not take it again.
                        readonly property real listWidth: root.width - 2 * 26 - 14 - 2 - 16
                                                          - Math.max(languagesLabel.implicitWidth, pagesLabel.implicitWidth, qualityLabel.implicitWidth)
                        // At least 150 for a language and 8 after it.
                        readonly property int perRow: Math.max(1, Math.floor(listWidth / 158))
                        readonly property int rows: Math.ceil(languageRepeater.count / perRow)
                        readonly property real rowHeight: languageRepeater.count > 0 ? languageRepeater.itemAt(0)?.implicitHeight ?? 0 : 0

                        objectName: "languageFrame"
                        Layout.fillWidth: true
                        // As tall as the languages, up to a cap beyond which the list scrolls.
                        Layout.preferredHeight: Math.min(168, rows * rowHeight + 8 + 2)
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.tokens["Quorin.BorderBrush"]

                        ScrollViewer {
                            id: languageScroll

                            anchors.fill: parent
                            anchors.margins: 1
                            flickableDirection: Flickable.VerticalFlick
                            contentWidth: width

                            Flow {
                                x: 8
                                y: 4
                                width: languageFrame.listWidth
                                bottomPadding: 4

                                Repeater {
                                    id: languageRepeater

                                    model: root.viewModel.visibleLanguages

                                    CheckBox {
                                        id: language

                                        required property OcrLanguageOption modelData

                                        objectName: "language." + (modelData?.code ?? "")
                                        width: Math.max(150, implicitWidth) + 8
                                        text: modelData?.name ?? ""
                                        checked: modelData?.isSelected ?? false
                                        onToggled: modelData.isSelected = checked
                                        hoverEnabled: true
                                        B.ToolTip.visible: hovered
                                        B.ToolTip.delay: 600
                                        B.ToolTip.text: modelData?.code ?? ""
                                    }
                                }
                            }
                        }
                    }
                    DialogButton {
                        objectName: "addLanguageButton"
                        classes: "secondary"
                        Layout.alignment: Qt.AlignLeft
                        enabled: root.viewModel.isFound && command.canExecute
                        text: Tr.t("pdf.ocr.addLanguage")
                        toolTip: Tr.t("pdf.ocr.addLanguage.tip")
                        iconGeometry: Theme.icon("Icon.Plus")
                        command: root.viewModel.addLanguageCommand
                    }
                }
                TextBlock {
                    id: pagesLabel

                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 6
                    text: Tr.t("pdf.images.pages")
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    ComboBox {
                        objectName: "pagesBox"
                        Layout.fillWidth: true
                        model: [Tr.t("pdf.images.pages.all"), Tr.t("pdf.images.pages.current"), Tr.t("pdf.images.pages.range")]
                        currentIndex: root.viewModel.scopeIndex
                        onActivated: index => root.viewModel.scopeIndex = index
                        Accessible.name: Tr.t("pdf.images.pages")
                    }
                    TextBox {
                        objectName: "rangeBox"
                        Layout.fillWidth: true
                        visible: root.viewModel.isRange
                        placeholderText: "1-3, 5, 8-"
                        text: root.viewModel.rangeText
                        onTextEdited: root.viewModel.rangeText = text
                        Accessible.name: Tr.t("pdf.images.pages.range")
                    }
                    CheckBox {
                        objectName: "includeTextBox"
                        text: Tr.t("pdf.ocr.includeText")
                        checked: root.viewModel.includePagesWithText
                        onToggled: root.viewModel.includePagesWithText = checked
                        hoverEnabled: true
                        B.ToolTip.visible: hovered
                        B.ToolTip.delay: 600
                        B.ToolTip.text: Tr.t("pdf.ocr.includeText.tip")
                    }
                }
                TextBlock {
                    id: qualityLabel

                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.ocr.quality")
                }
                ComboBox {
                    objectName: "qualityBox"
                    Layout.fillWidth: true
                    model: [Tr.t("pdf.ocr.dpi.200"), Tr.t("pdf.ocr.dpi.300"), Tr.t("pdf.ocr.dpi.400")]
                    currentIndex: root.viewModel.resolutionIndex
                    onActivated: index => root.viewModel.resolutionIndex = index
                    Accessible.name: Tr.t("pdf.ocr.quality")
                }
                Item {
                    implicitWidth: 0
                }
                Note {
                    objectName: "engineText"
                    classes: "caption"
                    visible: root.viewModel.isFound
                    text: root.viewModel.engineText
                }
            }
            ColumnLayout {
                objectName: "progressPanel"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                visible: root.viewModel.isRunning
                spacing: 8

                TextBlock {
                    objectName: "progressText"
                    font.weight: Font.DemiBold
                    text: root.viewModel.progressText
                }
                ProgressBar {
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: root.viewModel.progress
                }
                Note {
                    classes: "caption"
                    text: Tr.t("pdf.ocr.running")
                }
            }
            Note {
                objectName: "errorText"
                classes: "bad"
                visible: root.viewModel.hasError
                text: root.viewModel.error
            }
            Note {
                objectName: "problemText"
                classes: "caption"
                visible: root.viewModel.showProblem
                text: root.viewModel.problem
            }
        }
        DialogFooter {
            Layout.fillWidth: true
            note: Tr.t("pdf.ocr.footer")
            noteWidth: 280

            DialogButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            DialogButton {
                objectName: "recognizeButton"
                classes: "accent"
                Layout.minimumWidth: 140
                text: Tr.t("pdf.ocr.go")
                iconGeometry: Theme.icon("Icon.TextRecognition")
                command: root.viewModel.recognizeCommand
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    // A numbered badge of the install steps.
    component Step: Border {
        property alias number: digit.text

        classes: "stepnumber"
        Layout.alignment: Qt.AlignTop

        TextBlock {
            id: digit

            anchors.centerIn: parent
        }
    }
}
