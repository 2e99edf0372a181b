pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Inspection

// The document report: facts, accessibility checks, the file structure with check and repair, and the
// content with extraction, over a footer with Close. Escape closes it, even while an action runs (the
// action goes on). Everything comes from the model.
AppWindow {
    id: root

    required property InspectViewModel viewModel
    property bool rightToLeft: false

    title: Tr.t("pdf.inspect.title")
    width: 760
    height: 720
    minimumWidth: 600
    minimumHeight: 480
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.closeCommand.execute()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        B.ScrollView {
            id: scroller

            objectName: "reportArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

            ColumnLayout {
                x: 26
                width: scroller.availableWidth - 52
                spacing: 18

                Item { Layout.preferredHeight: 4 }
                RowLayout {
                    spacing: 12

                    Border {
                        classes: "tooltile small"

                        PathIcon {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            geometry: Theme.icon("Icon.Chart")
                        }
                    }
                    ColumnLayout {
                        spacing: 0

                        TextBlock {
                            classes: "title"
                            text: Tr.t("pdf.inspect.title")
                        }
                        TextBlock {
                            objectName: "fileName"
                            classes: "caption"
                            text: root.viewModel.fileName
                        }
                    }
                }

                GridLayout {
                    objectName: "facts"
                    Layout.fillWidth: true
                    columns: 4
                    columnSpacing: 8
                    rowSpacing: 8

                    Repeater {
                        model: root.viewModel.facts

                        Border {
                            id: fact

                            required property var modelData

                            classes: "card"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitWidth: 0

                            ColumnLayout {
                                width: parent.width
                                spacing: 2

                                TextBlock {
                                    classes: "caption"
                                    text: fact.modelData.label
                                }
                                TextBlock {
                                    font.pixelSize: 18
                                    font.weight: Font.DemiBold
                                    text: fact.modelData.value
                                }
                            }
                        }
                    }
                }
                TextBlock {
                    objectName: "scannedNote"
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    visible: root.viewModel.hasScannedNote
                    text: root.viewModel.scannedNote
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true

                        TextBlock {
                            classes: "subtitle"
                            Layout.fillWidth: true
                            text: Tr.t("pdf.inspect.accessibility")
                        }
                        TextBlock {
                            objectName: "checksSummary"
                            classes: "caption"
                            text: root.viewModel.checksSummary
                        }
                    }
                    TextBlock {
                        classes: "caption"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: Tr.t("pdf.inspect.accessibility.note")
                    }
                    Repeater {
                        model: root.viewModel.checks

                        RowLayout {
                            id: check

                            required property var modelData

                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            Layout.bottomMargin: 4
                            spacing: 10

                            PathIcon {
                                classes: "sev " + (check.modelData.isPass ? "success" : check.modelData.isWarning ? "warning" : "error")
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 2
                                geometry: Theme.icon(check.modelData.isPass ? "Icon.CheckCircle" : "Icon.AlertCircle")
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1

                                TextBlock {
                                    font.weight: Font.DemiBold
                                    text: check.modelData.title
                                }
                                TextBlock {
                                    classes: "caption"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: check.modelData.message
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TextBlock {
                        classes: "subtitle"
                        text: Tr.t("pdf.inspect.structure")
                    }
                    TextBlock {
                        classes: "caption"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: Tr.t("pdf.inspect.structure.note")
                    }
                    RowLayout {
                        spacing: 8

                        CommandButton {
                            objectName: "checkButton"
                            classes: "secondary"
                            text: Tr.t("pdf.inspect.structure.check")
                            iconGeometry: Theme.icon("Icon.FileCheck")
                            command: root.viewModel.checkStructureCommand
                        }
                        CommandButton {
                            objectName: "repairButton"
                            classes: "secondary"
                            visible: root.viewModel.canRepair
                            text: Tr.t("pdf.inspect.structure.repair")
                            iconGeometry: Theme.icon("Icon.Restore")
                            command: root.viewModel.repairCommand
                        }
                    }
                    Border {
                        objectName: "structureCallout"
                        classes: "callout " + (root.viewModel.structureSound ? "success" : "warning")
                        Layout.fillWidth: true
                        implicitWidth: 0
                        implicitHeight: structureText.implicitHeight + 16
                        visible: root.viewModel.hasStructure

                        TextBlock {
                            id: structureText

                            objectName: "structureText"
                            x: 10 - parent.parent.padding.left
                            y: 8 - parent.parent.padding.top
                            width: parent.parent.width - 20
                            wrapMode: Text.Wrap
                            text: root.viewModel.structureText
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TextBlock {
                        classes: "subtitle"
                        text: Tr.t("pdf.inspect.content")
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 14
                        rowSpacing: 6

                        TextBlock { classes: "caption"; text: Tr.t("pdf.inspect.pageSizes") }
                        TextBlock {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.viewModel.pageSizes
                        }
                        TextBlock { classes: "caption"; text: Tr.t("pdf.inspect.pdfa") }
                        TextBlock {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.viewModel.pdfA
                        }
                        TextBlock { classes: "caption"; text: Tr.t("pdf.inspect.security") }
                        TextBlock {
                            objectName: "scriptsText"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            color: root.viewModel.hasScripts ? Theme.tokens["Quorin.WarningBrush"] : Theme.tokens["Quorin.TextPrimaryBrush"]
                            text: root.viewModel.scripts
                        }
                    }
                    RowLayout {
                        spacing: 8

                        CommandButton {
                            objectName: "extractImagesButton"
                            classes: "secondary"
                            available: root.viewModel.hasImages
                            text: Tr.t("pdf.inspect.extractImages")
                            iconGeometry: Theme.icon("Icon.Image")
                            command: root.viewModel.extractImagesCommand
                        }
                        CommandButton {
                            objectName: "extractAttachmentsButton"
                            classes: "secondary"
                            available: root.viewModel.hasAttachments
                            text: Tr.t("pdf.inspect.extractAttachments")
                            iconGeometry: Theme.icon("Icon.Download")
                            command: root.viewModel.extractAttachmentsCommand
                        }
                    }
                    TextBlock {
                        classes: "caption"
                        Layout.topMargin: 6
                        visible: root.viewModel.hasFonts
                        text: Tr.t("pdf.inspect.fontsTitle")
                    }
                    Repeater {
                        objectName: "fonts"
                        model: root.viewModel.fonts

                        RowLayout {
                            id: fontRow

                            required property var modelData

                            Layout.fillWidth: true
                            spacing: 12

                            TextBlock {
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                text: fontRow.modelData.name
                            }
                            TextBlock {
                                classes: "caption"
                                text: fontRow.modelData.pagesText
                            }
                            Border {
                                classes: "badge " + (fontRow.modelData.embedded ? "success" : "warning")

                                TextBlock {
                                    font.pixelSize: 11
                                    text: fontRow.modelData.embeddedText
                                }
                            }
                        }
                    }
                    TextBlock {
                        classes: "caption"
                        Layout.topMargin: 6
                        visible: root.viewModel.hasAttachments
                        text: Tr.t("pdf.inspect.attachmentsTitle")
                    }
                    Repeater {
                        model: root.viewModel.attachments

                        TextBlock {
                            required property string modelData

                            Layout.topMargin: 2
                            text: modelData
                        }
                    }
                }
                Item { Layout.preferredHeight: 4 }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footerRow.implicitHeight + 24
            color: "transparent"

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
            RowLayout {
                id: footerRow

                anchors.fill: parent
                anchors.leftMargin: 26
                anchors.rightMargin: 26
                anchors.topMargin: 12
                anchors.bottomMargin: 12

                TextBlock {
                    classes: "caption"
                    Layout.maximumWidth: 420
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.inspect.footer")
                }
                Item { Layout.fillWidth: true }
                CommandButton {
                    objectName: "closeButton"
                    classes: "accent"
                    Layout.minimumWidth: 100
                    text: Tr.t("common.close")
                    command: root.viewModel.closeCommand
                }
            }
        }
    }

    component CommandButton: Button {
        property QtObject command: null
        // The document has something to act on.
        property bool available: true

        enabled: available && command !== null && command.canExecute
        onClicked: command.execute()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Connections {
        target: root.viewModel
        function onCloseRequested() {
            root.close()
        }
    }
}
