pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import QtQuick.Shapes
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Printing

// The print dialog: a live preview of one printed sheet (the paper, its printable area and the page
// placed on it) with buttons to step through the sheets, and the settings beside it. Every choice goes
// to the model, which owns all printing logic; the window only loads the model when it opens, releases
// the preview when it closes and closes itself when the model asks. Enter prints, Escape cancels.
AppWindow {
    id: root

    required property PrintDialogViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false
    property bool started: false

    title: Tr.t("pdf.print.title")
    width: 1000
    height: 700
    minimumWidth: 820
    minimumHeight: 600
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    onVisibleChanged: {
        if (visible && !started) {
            started = true
            viewModel.load()
        } else if (!visible) {
            viewModel.release()
        }
    }

    // The properties sheet takes Enter and Escape while it is open.
    Shortcut {
        sequence: "Escape"
        enabled: !propertiesSheet.visible
        onActivated: root.viewModel.cancelCommand.execute()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !propertiesSheet.visible && root.viewModel.printCommand.canExecute
        onActivated: root.viewModel.printCommand.execute()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "previewArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.tokens["Quorin.CanvasBrush"]

            Item {
                id: sheetCell

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: navigation.top

                Rectangle {
                    objectName: "sheet"
                    anchors.centerIn: parent
                    width: root.viewModel.sheetWidth
                    height: root.viewModel.sheetHeight
                    // Paper is white in every theme.
                    color: "white"
                    Accessible.role: Accessible.Graphic
                    Accessible.name: Tr.t("pdf.print.preview")

                    Shadow {
                        z: -1
                        shadows: [{x: 0, y: 1, blur: 3, spread: 0, color: "#40000000"},
                                  {x: 0, y: 8, blur: 24, spread: 0, color: "#29000000"}]
                    }

                    Item {
                        anchors.fill: parent
                        clip: true

                        Shape {
                            objectName: "printableArea"
                            x: root.viewModel.printableArea.x
                            y: root.viewModel.printableArea.y
                            width: root.viewModel.printableArea.width
                            height: root.viewModel.printableArea.height

                            ShapePath {
                                strokeColor: "#33000000"
                                strokeWidth: 1
                                strokeStyle: ShapePath.DashLine
                                dashPattern: [4, 3]
                                fillColor: "transparent"
                                startX: 0.5
                                startY: 0.5
                                PathLine { x: root.viewModel.printableArea.width - 0.5; y: 0.5 }
                                PathLine { x: root.viewModel.printableArea.width - 0.5; y: root.viewModel.printableArea.height - 0.5 }
                                PathLine { x: 0.5; y: root.viewModel.printableArea.height - 0.5 }
                                PathLine { x: 0.5; y: 0.5 }
                            }
                        }
                        ImageView {
                            objectName: "pageImage"
                            x: root.viewModel.imageLeft
                            y: root.viewModel.imageTop
                            width: root.viewModel.imageWidth
                            height: root.viewModel.imageHeight
                            image: root.viewModel.previewImage
                        }
                    }
                }
            }

            ProgressBar {
                objectName: "loadingBar"
                classes: "slim"
                anchors.top: parent.top
                anchors.topMargin: 14
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                indeterminate: true
                visible: root.viewModel.isLoading
                Accessible.name: Tr.t("pdf.print.loading")
            }

            RowLayout {
                id: navigation

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                spacing: 8

                CommandButton {
                    objectName: "previousSheet"
                    classes: "icon"
                    command: root.viewModel.previousPageCommand
                    toolTip: Tr.t("pdf.cmd.previousPage")
                    Accessible.name: Tr.t("pdf.cmd.previousPage")
                    iconGeometry: Theme.icon("Icon.ChevronLeft")
                }
                TextBlock {
                    objectName: "previewText"
                    Layout.minimumWidth: 150
                    horizontalAlignment: Text.AlignHCenter
                    text: root.viewModel.previewText
                }
                CommandButton {
                    objectName: "nextSheet"
                    classes: "icon"
                    command: root.viewModel.nextPageCommand
                    toolTip: Tr.t("pdf.cmd.nextPage")
                    Accessible.name: Tr.t("pdf.cmd.nextPage")
                    iconGeometry: Theme.icon("Icon.ChevronRight")
                }
            }
        }

        Rectangle {
            objectName: "settingsPanel"
            Layout.preferredWidth: 340
            Layout.fillHeight: true
            color: Theme.tokens["Quorin.SurfaceBrush"]

            Rectangle {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.topMargin: 20
                anchors.rightMargin: 22
                anchors.bottomMargin: 18
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    spacing: 12

                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 12
                        color: Theme.tokens["Quorin.AccentSubtleBrush"]

                        PathIcon {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            geometry: Theme.icon("Icon.Printer")
                            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        TextBlock {
                            classes: "subtitle"
                            text: Tr.t("pdf.print.title")
                        }
                        TextBlock {
                            objectName: "documentTitle"
                            classes: "caption"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: root.viewModel.title
                        }
                    }
                }

                B.ScrollView {
                    id: scroller

                    objectName: "settingsScroller"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: availableWidth
                    B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

                    ColumnLayout {
                        width: scroller.availableWidth
                        spacing: 6

                        TextBlock {
                            classes: "section"
                            text: Tr.t("pdf.print.printer")
                        }
                        ComboBox {
                            objectName: "printerBox"
                            Layout.fillWidth: true
                            model: root.viewModel.printers
                            currentIndex: model.indexOf(root.viewModel.selectedPrinter)
                            onActivated: index => root.viewModel.selectedPrinter = root.viewModel.printers[index]
                            Accessible.name: Tr.t("pdf.print.printer")
                        }
                        CommandButton {
                            objectName: "propertiesLink"
                            classes: "link"
                            Layout.alignment: Qt.AlignLeft
                            text: Tr.t("pdf.print.properties")
                            command: root.viewModel.printerPropertiesCommand
                        }
                        Border {
                            objectName: "problemCallout"
                            classes: "callout warning"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            implicitWidth: 0
                            implicitHeight: problemText.implicitHeight + 16
                            visible: root.viewModel.hasProblem

                            TextBlock {
                                id: problemText

                                objectName: "problemText"
                                x: 10 - parent.parent.padding.left
                                y: 8 - parent.parent.padding.top
                                width: parent.parent.width - 20
                                wrapMode: Text.Wrap
                                text: root.viewModel.problem
                            }
                        }

                        TextBlock {
                            classes: "section"
                            Layout.topMargin: 10
                            text: Tr.t("pdf.print.copies")
                        }
                        RowLayout {
                            spacing: 12

                            NumericUpDown {
                                objectName: "copiesBox"
                                Layout.preferredWidth: 124
                                from: 1
                                to: 999
                                stepSize: 1
                                value: root.viewModel.copies ?? 1
                                onValueModified: root.viewModel.copies = value
                                Accessible.name: Tr.t("pdf.print.copies")
                            }
                            CheckBox {
                                objectName: "collateBox"
                                text: Tr.t("pdf.print.collate")
                                checked: root.viewModel.collate
                                onToggled: root.viewModel.collate = checked
                            }
                        }

                        TextBlock {
                            classes: "section"
                            Layout.topMargin: 10
                            text: Tr.t("pdf.print.pages")
                        }
                        ComboBox {
                            objectName: "pagesBox"
                            Layout.fillWidth: true
                            model: [Tr.t("pdf.print.pages.all"), Tr.t("pdf.print.pages.current"), Tr.t("pdf.print.pages.range")]
                            currentIndex: root.viewModel.pagesIndex
                            onActivated: index => root.viewModel.pagesIndex = index
                            Accessible.name: Tr.t("pdf.print.pages")
                        }
                        TextBox {
                            objectName: "rangeBox"
                            Layout.fillWidth: true
                            placeholderText: "1-3, 5, 8-"
                            text: root.viewModel.rangeText
                            onTextEdited: root.viewModel.rangeText = text
                            visible: root.viewModel.isRange
                            Accessible.name: Tr.t("pdf.print.pages.range")
                        }

                        TextBlock {
                            classes: "section"
                            Layout.topMargin: 10
                            text: Tr.t("pdf.print.layout")
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: 2
                            rowSpacing: 6
                            columnSpacing: 12

                            TextBlock {
                                text: Tr.t("pdf.print.orientation")
                            }
                            ComboBox {
                                objectName: "orientationBox"
                                Layout.fillWidth: true
                                model: [Tr.t("pdf.print.orientation.auto"), Tr.t("pdf.print.orientation.portrait"), Tr.t("pdf.print.orientation.landscape")]
                                currentIndex: root.viewModel.orientationIndex
                                onActivated: index => root.viewModel.orientationIndex = index
                                Accessible.name: Tr.t("pdf.print.orientation")
                            }
                            TextBlock {
                                text: Tr.t("pdf.print.scale")
                            }
                            ComboBox {
                                objectName: "scaleBox"
                                Layout.fillWidth: true
                                model: [Tr.t("pdf.print.scale.fit"), Tr.t("pdf.print.scale.actual")]
                                currentIndex: root.viewModel.scaleIndex
                                onActivated: index => root.viewModel.scaleIndex = index
                                Accessible.name: Tr.t("pdf.print.scale")
                            }
                            TextBlock {
                                text: Tr.t("pdf.print.color")
                            }
                            ComboBox {
                                objectName: "colorBox"
                                Layout.fillWidth: true
                                model: [Tr.t("pdf.print.color.color"), Tr.t("pdf.print.color.bw")]
                                currentIndex: root.viewModel.colorIndex
                                onActivated: index => root.viewModel.colorIndex = index
                                Accessible.name: Tr.t("pdf.print.color")
                            }
                            TextBlock {
                                text: Tr.t("pdf.print.duplex")
                            }
                            ComboBox {
                                objectName: "duplexBox"
                                Layout.fillWidth: true
                                model: [Tr.t("pdf.print.duplex.none"), Tr.t("pdf.print.duplex.long"), Tr.t("pdf.print.duplex.short")]
                                currentIndex: root.viewModel.duplexIndex
                                onActivated: index => root.viewModel.duplexIndex = index
                                Accessible.name: Tr.t("pdf.print.duplex")
                            }
                        }

                        TextBlock {
                            classes: "caption"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            wrapMode: Text.Wrap
                            text: Tr.t("pdf.print.note")
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    spacing: 10

                    TextBlock {
                        objectName: "summaryText"
                        classes: "secondary"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: root.viewModel.summaryText
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        spacing: 8

                        CommandButton {
                            objectName: "cancelButton"
                            classes: "secondary"
                            Layout.minimumWidth: 90
                            text: Tr.t("common.cancel")
                            command: root.viewModel.cancelCommand
                        }
                        CommandButton {
                            objectName: "printButton"
                            classes: "accent"
                            Layout.minimumWidth: 110
                            text: Tr.t("pdf.print.go")
                            iconGeometry: Theme.icon("Icon.Printer")
                            command: root.viewModel.printCommand
                        }
                    }
                }
            }
        }
    }

    Flyout {
        id: propertiesSheet

        readonly property PrinterPropertiesSheet sheet: root.viewModel.propertiesSheet

        objectName: "propertiesSheet"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: 380
        modal: true
        focus: true
        closePolicy: B.Popup.CloseOnEscape
        onClosed: sheet.cancelCommand.execute()

        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: propertiesSheet.visible
            onActivated: propertiesSheet.sheet.acceptCommand.execute()
        }

        ColumnLayout {
            width: parent.width
            spacing: 6

            TextBlock {
                classes: "subtitle"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: Tr.t("pdf.print.properties.title")
            }
            TextBlock {
                classes: "caption"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                elide: Text.ElideRight
                text: propertiesSheet.sheet.printer
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 6
                columnSpacing: 12

                TextBlock {
                    text: Tr.t("pdf.print.properties.paper")
                }
                ComboBox {
                    objectName: "paperSizeBox"
                    Layout.fillWidth: true
                    model: propertiesSheet.sheet.paperSizes
                    currentIndex: propertiesSheet.sheet.paperIndex
                    onActivated: index => propertiesSheet.sheet.paperIndex = index
                    Accessible.name: Tr.t("pdf.print.properties.paper")
                }
                TextBlock {
                    text: Tr.t("pdf.print.properties.source")
                }
                ComboBox {
                    objectName: "paperSourceBox"
                    Layout.fillWidth: true
                    model: propertiesSheet.sheet.sources
                    currentIndex: propertiesSheet.sheet.sourceIndex
                    onActivated: index => propertiesSheet.sheet.sourceIndex = index
                    Accessible.name: Tr.t("pdf.print.properties.source")
                }
                TextBlock {
                    text: Tr.t("pdf.print.properties.quality")
                }
                ComboBox {
                    objectName: "qualityBox"
                    Layout.fillWidth: true
                    model: propertiesSheet.sheet.qualities
                    currentIndex: propertiesSheet.sheet.qualityIndex
                    onActivated: index => propertiesSheet.sheet.qualityIndex = index
                    Accessible.name: Tr.t("pdf.print.properties.quality")
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 10
                spacing: 8

                CommandButton {
                    objectName: "propertiesCancel"
                    classes: "secondary"
                    Layout.minimumWidth: 90
                    text: Tr.t("common.cancel")
                    command: propertiesSheet.sheet.cancelCommand
                }
                CommandButton {
                    objectName: "propertiesOk"
                    classes: "accent"
                    Layout.minimumWidth: 90
                    text: Tr.t("common.ok")
                    command: propertiesSheet.sheet.acceptCommand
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
    Connections {
        target: propertiesSheet.sheet

        function onIsOpenChanged() {
            if (propertiesSheet.sheet.isOpen) {
                propertiesSheet.open()
            } else {
                propertiesSheet.close()
            }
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
