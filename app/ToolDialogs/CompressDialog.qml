pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ToolDialogs

// The compress dialog: the level, an optional size limit and the metadata option; Try runs a real
// compression and shows the new size and the largest picture before and after. The model does the
// trials; the window closes when the model asks.
AppWindow {
    id: root

    required property CompressViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.compress.title")
    width: 640
    minimumWidth: 540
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
                iconKey: "Icon.Minify"
                title: Tr.t("pdf.compress.title")
                caption: root.viewModel.originalText
            }
            ListBox {
                id: levels

                objectName: "levelList"
                classes: "plain"
                focus: true
                Layout.fillWidth: true
                implicitHeight: contentItem.childrenRect.height
                interactive: false
                Accessible.name: Tr.t("pdf.compress.title")
                model: 4
                currentIndex: root.viewModel.levelIndex
                onCurrentIndexChanged: {
                    if (root.viewModel.levelIndex !== currentIndex)
                        root.viewModel.levelIndex = currentIndex
                }
                delegate: ListBoxItem {
                    id: level

                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: Tr.t("pdf.compress.level." + index)
                    contentItem: ColumnLayout {
                        spacing: 0

                        TextBlock {
                            Layout.fillWidth: true
                            Layout.leftMargin: 2
                            Layout.topMargin: 4
                            font.weight: Font.DemiBold
                            color: level.foreground
                            text: level.text
                        }
                        TextBlock {
                            classes: "caption"
                            Layout.fillWidth: true
                            Layout.leftMargin: 2
                            Layout.bottomMargin: 4
                            wrapMode: Text.Wrap
                            text: Tr.t("pdf.compress.level." + level.index + ".note")
                        }
                    }
                }
            }
            RowLayout {
                spacing: 10

                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.compress.target")
                }
                TextBox {
                    objectName: "targetBox"
                    Layout.preferredWidth: 140
                    placeholderText: Tr.t("pdf.compress.target.none")
                    validator: DoubleValidator {
                        bottom: 0
                        top: 100000
                        decimals: 1
                        notation: DoubleValidator.StandardNotation
                    }
                    text: root.viewModel.targetMegabytes === undefined || root.viewModel.targetMegabytes === null
                          ? "" : Number(root.viewModel.targetMegabytes).toLocaleString(Qt.locale(), "f", 1).replace(/\.0$/, "")
                    onTextEdited: root.viewModel.targetMegabytes = text.length === 0 ? null : Number.fromLocaleString(Qt.locale(), text)
                    Accessible.name: Tr.t("pdf.compress.target")
                }
                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: "MB"
                }
            }
            CheckBox {
                objectName: "metadataBox"
                text: Tr.t("pdf.compress.metadata")
                checked: root.viewModel.removeMetadata
                onToggled: root.viewModel.removeMetadata = checked
                Accessible.name: text
            }
            Border {
                objectName: "resultBox"
                classes: "callout"
                Layout.fillWidth: true
                implicitWidth: 0
                implicitHeight: resultText.implicitHeight + 20
                visible: root.viewModel.hasResult

                TextBlock {
                    id: resultText

                    objectName: "resultText"
                    x: 12
                    y: 10
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    font.weight: Font.DemiBold
                    text: root.viewModel.resultText
                }
            }
            ColumnLayout {
                objectName: "comparison"
                Layout.fillWidth: true
                spacing: 6
                visible: root.viewModel.hasPreview

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Picture {
                        objectName: "previewBefore"
                        captionKey: "pdf.compress.preview.before"
                        borderKey: "Quorin.BorderBrush"
                        source: root.viewModel.previewBefore
                    }
                    Picture {
                        objectName: "previewAfter"
                        captionKey: "pdf.compress.preview.after"
                        borderKey: "Quorin.AccentBrush"
                        source: root.viewModel.previewAfter
                    }
                }
                TextBlock {
                    objectName: "previewCaption"
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.viewModel.previewCaption
                }
            }
            TextBlock {
                objectName: "noPictures"
                classes: "caption"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                visible: root.viewModel.noPictures
                text: Tr.t("pdf.compress.preview.none")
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
                    textFormat: Text.PlainText
                    text: root.viewModel.problem
                }
            }
            ProgressBar {
                objectName: "workingBar"
                classes: "slim"
                Layout.fillWidth: true
                indeterminate: true
                visible: root.viewModel.isWorking
                Accessible.name: Tr.t("pdf.compress.try")
            }
        }
        DialogFooter {
            Layout.fillWidth: true
            note: Tr.t("pdf.compress.footer")

            DialogButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            DialogButton {
                objectName: "tryButton"
                classes: "secondary"
                Layout.minimumWidth: 110
                text: Tr.t("pdf.compress.try")
                command: root.viewModel.tryCommand
            }
            DialogButton {
                objectName: "saveButton"
                classes: "accent"
                Layout.minimumWidth: 110
                text: Tr.t("pdf.compress.save")
                iconGeometry: Theme.icon("Icon.Save")
                command: root.viewModel.saveCommand
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    // One side of the comparison: its caption over the picture in a clipped frame.
    component Picture: ColumnLayout {
        id: picture

        required property string captionKey
        required property string borderKey
        property alias source: image.source

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 4

        TextBlock {
            classes: "caption"
            text: Tr.t(picture.captionKey)
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 198
            radius: 6
            clip: true
            border.width: 1
            border.color: Theme.tokens[picture.borderKey]
            // The pictures are paper: white in every theme.
            color: "white"

            Image {
                id: image

                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                asynchronous: false
                Accessible.role: Accessible.Graphic
                Accessible.name: Tr.t(picture.captionKey)
            }
        }
    }
}
