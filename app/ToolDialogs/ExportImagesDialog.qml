pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ToolDialogs

// The export-images dialog: picture format, resolution, quality of the lossy formats and which pages.
// The model checks a typed page range; the window closes when the model asks.
AppWindow {
    id: root

    required property ExportImagesViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.images.title")
    width: 560
    minimumWidth: 480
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
                iconKey: "Icon.Image"
                title: Tr.t("pdf.images.title")
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.images.note")
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 14
                rowSpacing: 10

                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.images.format")
                }
                ComboBox {
                    objectName: "formatBox"
                    focus: true
                    Layout.fillWidth: true
                    model: [Tr.t("pdf.images.format.png"), Tr.t("pdf.images.format.jpeg"), Tr.t("pdf.images.format.webp"),
                        Tr.t("pdf.images.format.tiff")]
                    currentIndex: root.viewModel.formatIndex
                    onActivated: index => root.viewModel.formatIndex = index
                    Accessible.name: Tr.t("pdf.images.format")
                }
                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.images.resolution")
                }
                ComboBox {
                    objectName: "resolutionBox"
                    Layout.fillWidth: true
                    model: [Tr.t("pdf.images.dpi.72"), Tr.t("pdf.images.dpi.150"), Tr.t("pdf.images.dpi.300"),
                        Tr.t("pdf.images.dpi.600")]
                    currentIndex: root.viewModel.resolutionIndex
                    onActivated: index => root.viewModel.resolutionIndex = index
                    Accessible.name: Tr.t("pdf.images.resolution")
                }
                TextBlock {
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.viewModel.hasQuality
                    text: Tr.t("pdf.images.quality")
                }
                NumericUpDown {
                    objectName: "qualityBox"
                    Layout.preferredWidth: 140
                    visible: root.viewModel.hasQuality
                    from: 1
                    to: 100
                    stepSize: 5
                    value: root.viewModel.quality ?? 90
                    onValueModified: root.viewModel.quality = value
                    Accessible.name: Tr.t("pdf.images.quality")
                }
                TextBlock {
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
                    TextBlock {
                        objectName: "problemText"
                        Layout.fillWidth: true
                        visible: root.viewModel.hasProblem
                        wrapMode: Text.Wrap
                        color: Theme.tokens["Quorin.ErrorBrush"]
                        text: root.viewModel.problem
                    }
                }
            }
        }
        DialogFooter {
            Layout.fillWidth: true
            note: Tr.t("pdf.images.footer")

            DialogButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            DialogButton {
                objectName: "exportButton"
                classes: "accent"
                Layout.minimumWidth: 120
                text: Tr.t("pdf.images.go")
                iconGeometry: Theme.icon("Icon.Image")
                command: root.viewModel.exportCommand
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }
}
