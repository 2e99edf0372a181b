pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Batch

// The batch page: the heading, then the listed files on the left and a scrolling column of cards on the
// right: the action and its settings, the output, the workflow steps and saved workflows, the problem
// notice, the start row, the note on passwords and the watched folder. Files and folders dropped on the
// window reach the page through the shell. Every text of a file or a step is shown as plain text.
Item {
    id: root

    required property BatchPageViewModel viewModel
    // The page's controller: its state properties and its declared commands ("startCommand" …).
    readonly property var batch: viewModel.batch

    implicitWidth: 1200
    implicitHeight: 900

    GridLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.topMargin: 22
        anchors.rightMargin: 28
        anchors.bottomMargin: 18
        columns: 3
        rowSpacing: 0
        columnSpacing: 0

        ColumnLayout {
            Layout.columnSpan: 3
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            spacing: 4

            TextBlock {
                classes: "display"
                text: Tr.t("page.pdfBatch")
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.batch.intro")
            }
        }

        Border {
            objectName: "fileCard"
            classes: "card"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: 0

            ColumnLayout {
                width: parent.width
                height: parent.height
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 0

                        TextBlock {
                            font.weight: Font.DemiBold
                            text: Tr.t("pdf.batch.files")
                        }
                        TextBlock {
                            objectName: "summary"
                            classes: "caption"
                            text: root.batch.summary
                        }
                    }
                    CommandButton {
                        objectName: "addFilesButton"
                        classes: "secondary"
                        text: Tr.t("pdf.batch.add")
                        iconGeometry: Theme.icon("Icon.Plus")
                        command: root.batch.addFilesFromDialogCommand
                    }
                    CommandButton {
                        objectName: "addFolderButton"
                        classes: "secondary"
                        text: Tr.t("pdf.batch.addFolder")
                        iconGeometry: Theme.icon("Icon.FolderOpen")
                        command: root.batch.addFolderCommand
                    }
                    CommandButton {
                        objectName: "removeButton"
                        classes: "icon"
                        iconGeometry: Theme.icon("Icon.Delete")
                        toolTip: Tr.t("pdf.batch.remove")
                        Accessible.name: Tr.t("pdf.batch.remove")
                        command: root.batch.removeCommand
                    }
                    CommandButton {
                        objectName: "clearButton"
                        classes: "icon"
                        iconGeometry: Theme.icon("Icon.Close")
                        toolTip: Tr.t("pdf.batch.clear")
                        Accessible.name: Tr.t("pdf.batch.clear")
                        command: root.batch.clearCommand
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    implicitHeight: 1
                    color: Theme.tokens["Quorin.BorderBrush"]
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        objectName: "emptyState"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 48, 360)
                        visible: root.batch.hasNoFiles
                        spacing: 10

                        PathIcon {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            geometry: Theme.icon("Icon.Import")
                        }
                        TextBlock {
                            Layout.alignment: Qt.AlignHCenter
                            font.weight: Font.DemiBold
                            text: Tr.t("pdf.batch.empty")
                        }
                        TextBlock {
                            classes: "secondary"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: Tr.t("pdf.batch.empty.note")
                        }
                    }

                    ListBox {
                        objectName: "fileList"
                        anchors.fill: parent
                        anchors.margins: 6
                        classes: "plain"
                        clip: true
                        // Nothing is selected until the user picks a file.
                        currentIndex: -1
                        visible: root.batch.hasFiles
                        model: root.batch.files
                        Accessible.name: Tr.t("pdf.batch.files")
                        onCurrentIndexChanged: root.batch.selectedFile = currentItem ? currentItem.item : null
                        delegate: FileRow {}
                    }
                }
            }
        }

        Item {
            implicitWidth: 20
        }

        ScrollViewer {
            id: settingsColumn

            objectName: "settingsColumn"
            Layout.preferredWidth: 420
            Layout.fillHeight: true

            ColumnLayout {
                width: settingsColumn.width
                spacing: 16

                Border {
                    classes: "card"
                    Layout.fillWidth: true
                    implicitWidth: 0

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        TextBlock {
                            font.weight: Font.DemiBold
                            text: Tr.t("pdf.batch.action")
                        }
                        Choice {
                            objectName: "actionBox"
                            Accessible.name: Tr.t("pdf.batch.action")
                            model: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map(n => Tr.t("pdf.batch.action." + n))
                            currentIndex: root.batch.actionIndex
                            onActivated: index => root.batch.actionIndex = index
                        }
                        TextBlock {
                            objectName: "actionNote"
                            classes: "caption"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.batch.actionNote
                        }

                        ColumnLayout {
                            objectName: "compressSettings"
                            Layout.fillWidth: true
                            visible: root.batch.isCompress
                            spacing: 8

                            Choice {
                                objectName: "levelBox"
                                Accessible.name: Tr.t("pdf.compress.title")
                                model: [0, 1, 2, 3].map(n => Tr.t("pdf.compress.level." + n))
                                currentIndex: root.batch.level
                                onActivated: index => root.batch.level = index
                            }
                            CheckBox {
                                objectName: "metadataBox"
                                text: Tr.t("pdf.compress.metadata")
                                checked: root.batch.removeMetadata
                                onToggled: root.batch.removeMetadata = checked
                            }
                        }

                        ColumnLayout {
                            objectName: "protectSettings"
                            Layout.fillWidth: true
                            visible: root.batch.isProtect
                            spacing: 8

                            Secret {
                                objectName: "openPasswordBox"
                                labelKey: "pdf.protect.open"
                                text: root.batch.openPassword
                                onTextEdited: root.batch.openPassword = text
                            }
                            Secret {
                                objectName: "permissionsPasswordBox"
                                labelKey: "pdf.protect.owner"
                                text: root.batch.permissionsPassword
                                onTextEdited: root.batch.permissionsPassword = text
                            }
                            TextBlock {
                                classes: "caption"
                                Layout.topMargin: 4
                                Layout.bottomMargin: -4
                                text: Tr.t("pdf.protect.print")
                            }
                            Choice {
                                objectName: "printBox"
                                Accessible.name: Tr.t("pdf.protect.print")
                                model: ["full", "low", "none"].map(n => Tr.t("pdf.protect.print." + n))
                                currentIndex: root.batch.printIndex
                                onActivated: index => root.batch.printIndex = index
                            }
                            CheckBox {
                                objectName: "allowCopyBox"
                                text: Tr.t("pdf.protect.allow.copy")
                                checked: root.batch.allowCopy
                                onToggled: root.batch.allowCopy = checked
                            }
                            CheckBox {
                                objectName: "allowEditBox"
                                text: Tr.t("pdf.protect.allow.edit")
                                checked: root.batch.allowEdit
                                onToggled: root.batch.allowEdit = checked
                            }
                        }

                        Secret {
                            objectName: "removePasswordBox"
                            visible: root.batch.isRemovePassword
                            labelKey: "pdf.protect.owner"
                            text: root.batch.permissionsPassword
                            onTextEdited: root.batch.permissionsPassword = text
                        }

                        ColumnLayout {
                            objectName: "imageSettings"
                            Layout.fillWidth: true
                            visible: root.batch.isImages
                            spacing: 8

                            Choice {
                                objectName: "formatBox"
                                Accessible.name: Tr.t("pdf.images.format")
                                model: ["png", "jpeg", "webp", "tiff"].map(n => Tr.t("pdf.images.format." + n))
                                currentIndex: root.batch.imageFormat
                                onActivated: index => root.batch.imageFormat = index
                            }
                            Choice {
                                objectName: "resolutionBox"
                                Accessible.name: Tr.t("pdf.images.resolution")
                                model: [72, 150, 300, 600].map(n => Tr.t("pdf.images.dpi." + n))
                                currentIndex: root.batch.resolutionIndex
                                onActivated: index => root.batch.resolutionIndex = index
                            }
                        }

                        ColumnLayout {
                            objectName: "stampSettings"
                            Layout.fillWidth: true
                            visible: root.batch.isStamp
                            spacing: 8

                            TextBox {
                                objectName: "stampTextBox"
                                Layout.fillWidth: true
                                Accessible.name: Tr.t("pdf.batch.text")
                                text: root.batch.stampText
                                onTextEdited: root.batch.stampText = text
                            }
                            TextBlock {
                                classes: "caption"
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: Tr.t("pdf.batch.text.tokens")
                            }
                            RowLayout {
                                spacing: 10

                                Choice {
                                    objectName: "positionBox"
                                    Layout.fillWidth: false
                                    Layout.preferredWidth: 200
                                    Accessible.name: Tr.t("pdf.batch.position")
                                    model: ["topLeft", "topCenter", "topRight", "center", "bottomLeft", "bottomCenter",
                                        "bottomRight"].map(n => Tr.t("pdf.edit.pos." + n))
                                    currentIndex: root.batch.positionIndex
                                    onActivated: index => root.batch.positionIndex = index
                                }
                                NumericUpDown {
                                    objectName: "fontSizeBox"
                                    Layout.preferredWidth: 120
                                    from: 4
                                    to: 200
                                    value: root.batch.fontSize ?? 10
                                    Accessible.name: Tr.t("pdf.text.size")
                                    onValueModified: root.batch.fontSize = value
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "ocrSettings"
                            Layout.fillWidth: true
                            visible: root.batch.isOcr
                            spacing: 8

                            Border {
                                objectName: "ocrMissingNotice"
                                classes: "callout warning"
                                Layout.fillWidth: true
                                implicitWidth: 0
                                visible: root.batch.ocrMissing

                                ColumnLayout {
                                    width: parent.width
                                    spacing: 8

                                    TextBlock {
                                        Layout.fillWidth: true
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.Wrap
                                        text: Tr.t("pdf.ocr.missing.title")
                                    }
                                    TextBlock {
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                        text: Tr.t("pdf.ocr.missing")
                                    }
                                    CommandButton {
                                        objectName: "chooseTesseractButton"
                                        classes: "secondary"
                                        text: Tr.t("pdf.ocr.chooseFolder")
                                        iconGeometry: Theme.icon("Icon.FolderOpen")
                                        command: root.batch.chooseTesseractCommand
                                    }
                                }
                            }
                            TextBlock {
                                classes: "caption"
                                text: Tr.t("pdf.ocr.languages")
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: Math.min(150, chips.implicitHeight + 10)
                                radius: 6
                                color: "transparent"
                                border.width: 1
                                border.color: Theme.tokens["Quorin.BorderBrush"]
                                clip: true

                                Flickable {
                                    anchors.fill: parent
                                    anchors.leftMargin: 8
                                    anchors.rightMargin: 8
                                    anchors.topMargin: 4
                                    anchors.bottomMargin: 4
                                    contentWidth: width
                                    contentHeight: chips.implicitHeight
                                    boundsBehavior: Flickable.StopAtBounds

                                    Flow {
                                        id: chips

                                        objectName: "languageChips"
                                        width: parent.width
                                        Repeater {
                                            model: root.batch.ocrLanguages
                                            delegate: LanguageChip {}
                                        }
                                    }
                                }
                            }
                        }

                        Secret {
                            objectName: "inputPasswordBox"
                            labelKey: "pdf.batch.inputPassword"
                            text: root.batch.inputPassword
                            onTextEdited: root.batch.inputPassword = text
                        }
                    }
                }

                Border {
                    classes: "card"
                    Layout.fillWidth: true
                    implicitWidth: 0

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        TextBlock {
                            font.weight: Font.DemiBold
                            text: Tr.t("pdf.batch.output")
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            TextBox {
                                objectName: "outputFolderBox"
                                Layout.fillWidth: true
                                Accessible.name: Tr.t("pdf.batch.output")
                                text: root.batch.outputFolder
                                onTextEdited: root.batch.outputFolder = text
                            }
                            CommandButton {
                                objectName: "chooseFolderButton"
                                classes: "secondary"
                                text: Tr.t("pdf.batch.choose")
                                command: root.batch.chooseFolderCommand
                            }
                        }
                        RowLayout {
                            spacing: 10

                            TextBlock {
                                Layout.alignment: Qt.AlignVCenter
                                text: Tr.t("pdf.batch.suffix")
                            }
                            TextBox {
                                objectName: "suffixBox"
                                Layout.preferredWidth: 180
                                Accessible.name: Tr.t("pdf.batch.suffix")
                                text: root.batch.suffix
                                onTextEdited: root.batch.suffix = text
                            }
                        }
                        Choice {
                            objectName: "existingBox"
                            Accessible.name: Tr.t("pdf.batch.existing")
                            model: ["skip", "rename", "replace"].map(n => Tr.t("pdf.batch.existing." + n))
                            currentIndex: root.batch.existingIndex
                            onActivated: index => root.batch.existingIndex = index
                        }
                    }
                }

                Border {
                    classes: "card"
                    Layout.fillWidth: true
                    implicitWidth: 0

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0

                                TextBlock {
                                    font.weight: Font.DemiBold
                                    text: Tr.t("pdf.workflow.title")
                                }
                                TextBlock {
                                    classes: "caption"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: Tr.t("pdf.workflow.note")
                                }
                            }
                            CommandButton {
                                objectName: "addStepButton"
                                classes: "secondary"
                                Layout.alignment: Qt.AlignTop
                                text: Tr.t("pdf.workflow.add")
                                toolTip: Tr.t("pdf.workflow.add.tip")
                                iconGeometry: Theme.icon("Icon.Plus")
                                command: root.batch.addStepCommand
                            }
                        }
                        ColumnLayout {
                            objectName: "stepList"
                            Layout.fillWidth: true
                            visible: root.batch.hasSteps
                            spacing: 6

                            Repeater {
                                model: root.batch.steps
                                delegate: StepRow {}
                            }
                        }
                        TextBlock {
                            objectName: "noStepsNote"
                            classes: "caption"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            visible: root.batch.hasNoSteps
                            text: Tr.t("pdf.workflow.empty")
                        }
                        RowLayout {
                            objectName: "savedWorkflowsRow"
                            Layout.fillWidth: true
                            visible: root.batch.hasWorkflows
                            spacing: 0

                            TextBlock {
                                Layout.alignment: Qt.AlignVCenter
                                Layout.rightMargin: 10
                                text: Tr.t("pdf.workflow.saved")
                            }
                            Choice {
                                objectName: "workflowBox"
                                Accessible.name: Tr.t("pdf.workflow.saved")
                                model: root.batch.workflowNames
                                currentIndex: root.batch.selectedWorkflowIndex
                                displayText: currentIndex < 0 ? Tr.t("pdf.workflow.pick") : currentText
                                onActivated: index => root.batch.selectedWorkflowIndex = index
                            }
                            CommandButton {
                                objectName: "deleteWorkflowButton"
                                classes: "icon"
                                Layout.leftMargin: 6
                                iconGeometry: Theme.icon("Icon.Delete")
                                toolTip: Tr.t("pdf.workflow.delete")
                                Accessible.name: Tr.t("pdf.workflow.delete")
                                command: root.batch.deleteWorkflowCommand
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            visible: root.batch.hasSteps
                            spacing: 8

                            CommandButton {
                                objectName: "clearStepsButton"
                                classes: "secondary"
                                text: Tr.t("pdf.workflow.clear")
                                command: root.batch.clearStepsCommand
                            }
                            CommandButton {
                                objectName: "saveWorkflowButton"
                                classes: "secondary"
                                text: Tr.t("pdf.workflow.save")
                                iconGeometry: Theme.icon("Icon.Save")
                                command: root.batch.saveWorkflowCommand
                            }
                        }
                    }
                }

                Border {
                    objectName: "problemNotice"
                    classes: "callout warning"
                    Layout.fillWidth: true
                    implicitWidth: 0
                    visible: root.batch.hasProblem

                    TextBlock {
                        objectName: "problemText"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.batch.problem
                    }
                }

                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8

                    CommandButton {
                        objectName: "openOutputButton"
                        classes: "secondary"
                        text: Tr.t("pdf.batch.openOutput")
                        command: root.batch.openOutputCommand
                    }
                    CommandButton {
                        objectName: "startButton"
                        classes: "accent"
                        Layout.minimumWidth: 140
                        text: Tr.t("pdf.batch.start")
                        iconGeometry: Theme.icon("Icon.Jobs")
                        command: root.batch.startCommand
                    }
                }

                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.batch.footer")
                }

                Border {
                    classes: "card"
                    Layout.fillWidth: true
                    implicitWidth: 0

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            TextBlock {
                                font.weight: Font.DemiBold
                                text: Tr.t("pdf.watch.title")
                            }
                            TextBlock {
                                classes: "caption"
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: Tr.t("pdf.watch.note")
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            TextBox {
                                objectName: "watchFolderBox"
                                Layout.fillWidth: true
                                enabled: root.batch.isNotWatching
                                placeholderText: Tr.t("pdf.watch.folder")
                                Accessible.name: Tr.t("pdf.watch.folder")
                                text: root.batch.watchFolder
                                onTextEdited: root.batch.watchFolder = text
                            }
                            CommandButton {
                                objectName: "chooseWatchFolderButton"
                                classes: "secondary"
                                enabled: root.batch.isNotWatching && command.canExecute
                                text: Tr.t("pdf.batch.choose")
                                command: root.batch.chooseWatchFolderCommand
                            }
                        }
                        RowLayout {
                            spacing: 10

                            TextBlock {
                                Layout.alignment: Qt.AlignVCenter
                                text: Tr.t("pdf.watch.every")
                            }
                            NumericUpDown {
                                objectName: "intervalBox"
                                Layout.preferredWidth: 120
                                from: 1
                                to: 1440
                                enabled: root.batch.isNotWatching
                                value: root.batch.intervalMinutes
                                Accessible.name: Tr.t("pdf.watch.every")
                                onValueModified: root.batch.intervalMinutes = value
                            }
                            TextBlock {
                                Layout.alignment: Qt.AlignVCenter
                                text: Tr.t("pdf.watch.minutes")
                            }
                        }
                        Border {
                            objectName: "watchStatus"
                            classes: "callout success"
                            Layout.fillWidth: true
                            implicitWidth: 0
                            visible: root.batch.isWatching

                            TextBlock {
                                objectName: "watchStatusText"
                                width: parent.width
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: root.batch.watchStatus
                            }
                        }
                        ColumnLayout {
                            objectName: "watchLog"
                            Layout.fillWidth: true
                            visible: root.batch.isWatching
                            spacing: 2

                            Repeater {
                                model: root.batch.watchLog
                                delegate: TextBlock {
                                    required property string modelData

                                    classes: "caption"
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    text: modelData
                                }
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            spacing: 8

                            CommandButton {
                                objectName: "stopWatchingButton"
                                classes: "secondary"
                                visible: root.batch.isWatching
                                text: Tr.t("pdf.watch.stop")
                                command: root.batch.stopWatchingCommand
                            }
                            CommandButton {
                                objectName: "startWatchingButton"
                                classes: "accent"
                                visible: root.batch.isNotWatching
                                text: Tr.t("pdf.watch.start")
                                iconGeometry: Theme.icon("Icon.Eye")
                                command: root.batch.startWatchingCommand
                            }
                        }
                    }
                }
            }
        }
    }

    component CommandButton: Button {
        property QtObject command: null

        enabled: command !== null && command.canExecute
        onClicked: command.execute()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    // A stretched choice of fixed, already translated entries.
    component Choice: ComboBox {
        Layout.fillWidth: true
    }

    // A masked password box whose placeholder is its name.
    component Secret: TextBox {
        property string labelKey

        classes: "secret"
        Layout.fillWidth: true
        placeholderText: Tr.t(labelKey)
        Accessible.name: Tr.t(labelKey)
    }

    component FileRow: ListBoxItem {
        id: row

        required property var item
        required property string name
        required property string folder
        required property string size

        width: ListView.view ? ListView.view.width : implicitWidth
        Accessible.name: name
        contentItem: RowLayout {
            spacing: 0

            PathIcon {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                Layout.rightMargin: 10
                geometry: Theme.icon("Icon.FileDocument")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                TextBlock {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: row.foreground
                    text: row.name
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: row.folder
                }
            }
            TextBlock {
                classes: "caption"
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 10
                Layout.rightMargin: 4
                text: row.size
            }
        }
    }

    component LanguageChip: CheckBox {
        id: chip

        required property var item
        required property string code
        required property string name

        width: Math.max(130, implicitWidth)
        rightPadding: 8
        objectName: "language-" + code
        text: name
        checked: item.isSelected
        onToggled: item.isSelected = checked
        B.ToolTip.text: code
        B.ToolTip.visible: hovered
    }

    component StepRow: Border {
        id: step

        required property int index
        required property var item
        required property string title
        required property string detail
        required property bool hasDetail

        objectName: "stepRow" + index
        classes: "card"
        Layout.fillWidth: true
        implicitWidth: 0

        RowLayout {
            width: parent.width
            spacing: 4

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                TextBlock {
                    objectName: "stepTitle" + step.index
                    Layout.fillWidth: true
                    font.weight: Font.DemiBold
                    textFormat: Text.PlainText
                    text: step.title
                }
                TextBlock {
                    objectName: "stepDetail" + step.index
                    classes: "caption"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    visible: step.hasDetail
                    text: step.detail
                }
            }
            Button {
                objectName: "stepUp" + step.index
                classes: "icon"
                iconGeometry: Theme.icon("Icon.ArrowUp")
                toolTip: Tr.t("pdf.workflow.up")
                Accessible.name: Tr.t("pdf.workflow.up")
                onClicked: root.batch.moveStepUpCommand.execute(step.item)
            }
            Button {
                objectName: "stepRemove" + step.index
                classes: "icon"
                iconGeometry: Theme.icon("Icon.Close")
                toolTip: Tr.t("pdf.workflow.remove")
                Accessible.name: Tr.t("pdf.workflow.remove")
                onClicked: root.batch.removeStepCommand.execute(step.item)
            }
        }
    }
}
