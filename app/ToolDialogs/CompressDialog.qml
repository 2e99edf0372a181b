pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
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
    // Sized to its content, which only the width and a trial's result change, but never taller than the
    // screen's free height: beyond that the body scrolls above the footer.
    height: Math.min(content.implicitHeight, Screen.desktopAvailableHeight - 48)
    flags: Qt.Dialog | Qt.MSWindowsFixedSizeDialogHint
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        spacing: 0

        ScrollViewer {
            id: scroller

            objectName: "compressBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: body.implicitHeight + 22 + 12
            flickableDirection: Flickable.VerticalFlick

            ColumnLayout {
                id: body

                x: 26
                y: 22
                width: scroller.width - 52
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
                            Note {
                                classes: "caption"
                                Layout.leftMargin: 2
                                Layout.bottomMargin: 4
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
                    visible: root.viewModel.hasResult

                    TextBlock {
                        id: resultText

                        objectName: "resultText"
                        width: parent.width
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
                    Note {
                        objectName: "previewCaption"
                        classes: "caption"
                        text: root.viewModel.previewCaption
                    }
                }
                Note {
                    objectName: "noPictures"
                    classes: "caption"
                    visible: root.viewModel.noPictures
                    text: Tr.t("pdf.compress.preview.none")
                }
                Border {
                    objectName: "problemCallout"
                    classes: "callout warning"
                    Layout.fillWidth: true
                    implicitWidth: 0
                    visible: root.viewModel.hasProblem

                    TextBlock {
                        id: problemText

                        objectName: "problemText"
                        width: parent.width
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
