pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Pages
import Quorin.Themes
import Lumivelle.CreatePdf

// The create-a-PDF window: the kinds of new document in a side bar, the chosen kind's inputs in a
// scrolling area beside it (all three kinds stay built, so switching keeps what was entered), the
// model's problem under them and Cancel and Create in the footer. Everything goes through the model;
// Escape cancels and Enter is left to the text box, where it starts a new line.
AppWindow {
    id: root

    required property CreatePdfViewModel viewModel
    property bool rightToLeft: false

    title: Tr.t("pdf.create.title")
    width: 900
    height: 640
    minimumWidth: 760
    minimumHeight: 520
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "sideBar"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            color: Theme.tokens["Quorin.SurfaceAltBrush"]

            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 13
                anchors.topMargin: 18
                anchors.bottomMargin: 18
                spacing: 16

                RowLayout {
                    Layout.leftMargin: 6
                    spacing: 10

                    Rectangle {
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        radius: 10
                        color: Theme.tokens["Quorin.AccentSubtleBrush"]

                        PathIcon {
                            anchors.centerIn: parent
                            width: 17
                            height: 17
                            geometry: Theme.icon("Icon.FilePlus")
                            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                        }
                    }
                    TextBlock {
                        classes: "subtitle"
                        text: Tr.t("pdf.create.title")
                    }
                }

                ListBox {
                    id: kinds

                    objectName: "kindList"
                    classes: "nav"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    focus: true
                    currentIndex: root.viewModel.kindIndex
                    Accessible.name: Tr.t("pdf.create.title")
                    model: [
                        {key: "pdf.create.blank", icon: "Icon.File"},
                        {key: "pdf.create.images", icon: "Icon.Import"},
                        {key: "pdf.create.text", icon: "Icon.TextBox"}
                    ]
                    delegate: ListBoxItem {
                        required property var modelData

                        text: Tr.t(modelData.key)
                        iconGeometry: Theme.icon(modelData.icon)
                    }
                    onCurrentIndexChanged: root.viewModel.kindIndex = currentIndex
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            B.ScrollView {
                id: scroller

                objectName: "contentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

                ColumnLayout {
                    x: 26
                    width: scroller.availableWidth - 52
                    spacing: 12

                    Item { Layout.preferredHeight: 10 }
                    TextBlock {
                        objectName: "heading"
                        classes: "title"
                        text: root.viewModel.kindTitle
                    }

                    BlankSection {
                        Layout.fillWidth: true
                        visible: root.viewModel.isBlank
                    }
                    ImagesSection {
                        Layout.fillWidth: true
                        visible: root.viewModel.isImages
                    }
                    TextSection {
                        Layout.fillWidth: true
                        visible: root.viewModel.isText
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
                            x: 10 - parent.parent.padding.left
                            y: 8 - parent.parent.padding.top
                            width: parent.parent.width - 20
                            wrapMode: Text.Wrap
                            text: root.viewModel.problem
                        }
                    }
                    Item { Layout.preferredHeight: 8 }
                }
            }

            Footer {
                Layout.fillWidth: true
            }
        }
    }

    component FormLabel: TextBlock {
        Layout.alignment: Qt.AlignVCenter
        Layout.rightMargin: 14
    }

    component BlankSection: ColumnLayout {
        objectName: "blankSection"
        spacing: 12

        TextBlock {
            classes: "secondary"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Tr.t("pdf.create.blank.note")
        }
        GridLayout {
            Layout.maximumWidth: 420
            columns: 2
            rowSpacing: 10
            columnSpacing: 0

            FormLabel { text: Tr.t("pdf.edit.resize.paper") }
            ChoiceBox {
                objectName: "blankPaperBox"
                Layout.preferredWidth: 200
                model: root.viewModel.paperNames.map(name => ({label: name}))
                currentIndex: root.viewModel.paperIndex
                onActivated: index => root.viewModel.paperIndex = index
                Accessible.name: Tr.t("pdf.edit.resize.paper")
            }
            FormLabel { text: Tr.t("pdf.print.orientation") }
            RowLayout {
                spacing: 16

                RadioButton {
                    objectName: "portraitButton"
                    text: Tr.t("pdf.print.orientation.portrait")
                    checked: !root.viewModel.landscape
                    onToggled: root.viewModel.landscape = !checked
                }
                RadioButton {
                    objectName: "landscapeButton"
                    text: Tr.t("pdf.print.orientation.landscape")
                    checked: root.viewModel.landscape
                    onToggled: root.viewModel.landscape = checked
                }
            }
            FormLabel { text: Tr.t("pdf.create.blank.pages") }
            NumericUpDown {
                objectName: "pagesBox"
                Layout.preferredWidth: 124
                from: 1
                to: 10000
                value: root.viewModel.pageCount ?? 1
                onValueModified: root.viewModel.pageCount = value
                Accessible.name: Tr.t("pdf.create.blank.pages")
            }
        }
    }

    component ImagesSection: ColumnLayout {
        objectName: "imagesSection"
        spacing: 12

        TextBlock {
            classes: "secondary"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Tr.t("pdf.create.images.note")
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Border {
                classes: "card"
                Layout.fillWidth: true
                Layout.preferredHeight: 230
                implicitWidth: 0

                TextBlock {
                    objectName: "imagesEmptyHint"
                    classes: "caption"
                    anchors.fill: parent
                    anchors.margins: 20
                    visible: !root.viewModel.hasImages
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: Tr.t("pdf.create.images.empty")
                }
                ListBox {
                    objectName: "imageList"
                    classes: "plain"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    model: root.viewModel.images
                    currentIndex: root.viewModel.selectedIndex
                    onCurrentIndexChanged: root.viewModel.selectedIndex = currentIndex
                    Accessible.name: Tr.t("pdf.create.images")
                    delegate: ListBoxItem {
                        id: row

                        required property var item
                        required property string name

                        text: name
                        contentItem: RowLayout {
                            spacing: 10

                            Rectangle {
                                Layout.preferredWidth: 48
                                Layout.preferredHeight: 36
                                Layout.margins: 2
                                radius: 3
                                clip: true
                                color: Theme.tokens["Quorin.CanvasBrush"]

                                ImageView {
                                    anchors.fill: parent
                                    crop: true
                                    image: row.item.thumbnail
                                }
                            }
                            TextBlock {
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                color: row.foreground
                                text: row.name
                            }
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: false
                spacing: 6

                CommandButton {
                    objectName: "addImagesButton"
                    classes: "secondary"
                    Layout.fillWidth: true
                    text: Tr.t("pdf.create.images.add")
                    iconGeometry: Theme.icon("Icon.Plus")
                    command: root.viewModel.addImagesCommand
                }
                CommandButton {
                    objectName: "moveUpButton"
                    classes: "tool"
                    Layout.fillWidth: true
                    text: Tr.t("pdf.pages.moveUp")
                    iconGeometry: Theme.icon("Icon.ArrowUp")
                    command: root.viewModel.moveImageUpCommand
                }
                CommandButton {
                    objectName: "moveDownButton"
                    classes: "tool"
                    Layout.fillWidth: true
                    text: Tr.t("pdf.pages.moveDown")
                    iconGeometry: Theme.icon("Icon.ArrowDown")
                    command: root.viewModel.moveImageDownCommand
                }
                CommandButton {
                    objectName: "removeImageButton"
                    classes: "tool"
                    Layout.fillWidth: true
                    text: Tr.t("pdf.create.images.remove")
                    iconGeometry: Theme.icon("Icon.Delete")
                    command: root.viewModel.removeImageCommand
                }
            }
        }
        GridLayout {
            Layout.maximumWidth: 460
            columns: 2
            rowSpacing: 10
            columnSpacing: 0

            FormLabel { text: Tr.t("pdf.create.images.page") }
            ChoiceBox {
                objectName: "imagePageBox"
                Layout.preferredWidth: 240
                model: [{label: Tr.t("pdf.create.images.own")}, {label: "A4"}, {label: "Letter"}]
                currentIndex: root.viewModel.imagePageIndex
                onActivated: index => root.viewModel.imagePageIndex = index
                Accessible.name: Tr.t("pdf.create.images.page")
            }
            FormLabel {
                objectName: "imageMarginLabel"
                visible: root.viewModel.usesPaper
                text: Tr.t("pdf.edit.margin")
            }
            RowLayout {
                visible: root.viewModel.usesPaper
                spacing: 6

                NumericUpDown {
                    objectName: "imageMarginBox"
                    Layout.preferredWidth: 124
                    from: 0
                    to: 60
                    value: root.viewModel.imageMargin ?? 0
                    onValueModified: root.viewModel.imageMargin = value
                    Accessible.name: Tr.t("pdf.edit.margin")
                }
                TextBlock {
                    classes: "secondary"
                    text: Tr.t("pdf.edit.mm")
                }
            }
        }
    }

    component TextSection: ColumnLayout {
        objectName: "textSection"
        spacing: 10

        TextBlock {
            classes: "secondary"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Tr.t("pdf.create.text.note")
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextBox {
                objectName: "titleBox"
                Layout.fillWidth: true
                text: root.viewModel.documentTitle
                placeholderText: Tr.t("pdf.create.text.titlePlaceholder")
                onTextEdited: root.viewModel.documentTitle = text
                Accessible.name: Tr.t("pdf.prop.title")
            }
            CommandButton {
                objectName: "openTextButton"
                classes: "secondary"
                text: Tr.t("pdf.create.text.open")
                iconGeometry: Theme.icon("Icon.FolderOpen")
                command: root.viewModel.openTextFileCommand
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 230
            radius: Theme.tokens["Quorin.RadiusSmall"]
            color: Theme.tokens["Quorin.ControlBrush"]
            border.width: body.activeFocus ? 2 : 1
            border.color: Theme.tokens[body.activeFocus ? "Quorin.FocusBrush" : "Quorin.ControlBorderBrush"]

            B.ScrollView {
                anchors.fill: parent
                anchors.margins: 2

                B.TextArea {
                    id: body

                    objectName: "bodyBox"
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: Theme.tokens["Quorin.UiFont"]
                    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                    color: Theme.tokens["Quorin.TextPrimaryBrush"]
                    placeholderText: Tr.t("pdf.create.text.placeholder")
                    placeholderTextColor: Theme.tokens["Quorin.TextTertiaryBrush"]
                    selectionColor: Theme.tokens["Quorin.SelectionBrush"]
                    selectedTextColor: Theme.tokens["Quorin.TextPrimaryBrush"]
                    background: null
                    text: root.viewModel.text
                    onTextChanged: if (text !== root.viewModel.text) root.viewModel.text = text
                    Accessible.name: Tr.t("pdf.create.text")
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 0

            CheckBox {
                objectName: "markdownBox"
                rightPadding: 24
                bottomPadding: 6
                text: Tr.t("pdf.create.text.markdown")
                checked: root.viewModel.markdown
                onToggled: root.viewModel.markdown = checked
            }
            RowLayout {
                spacing: 8

                TextBlock { text: Tr.t("pdf.edit.resize.paper") }
                ChoiceBox {
                    objectName: "textPaperBox"
                    Layout.preferredWidth: 110
                    model: root.viewModel.paperNames.map(name => ({label: name}))
                    currentIndex: root.viewModel.textPaperIndex
                    onActivated: index => root.viewModel.textPaperIndex = index
                    Accessible.name: Tr.t("pdf.edit.resize.paper")
                }
                Item { Layout.preferredWidth: 16 }
            }
            RowLayout {
                spacing: 8

                TextBlock { text: Tr.t("pdf.text.size") }
                NumericUpDown {
                    objectName: "fontSizeBox"
                    Layout.preferredWidth: 110
                    from: 6
                    to: 48
                    value: root.viewModel.fontSize ?? 11
                    onValueModified: root.viewModel.fontSize = value
                    Accessible.name: Tr.t("pdf.text.size")
                }
                Item { Layout.preferredWidth: 16 }
            }
            RowLayout {
                spacing: 8

                TextBlock { text: Tr.t("pdf.edit.margin") }
                NumericUpDown {
                    objectName: "textMarginBox"
                    Layout.preferredWidth: 110
                    from: 0
                    to: 60
                    value: root.viewModel.textMargin ?? 0
                    onValueModified: root.viewModel.textMargin = value
                    Accessible.name: Tr.t("pdf.edit.margin")
                }
                TextBlock {
                    classes: "secondary"
                    text: Tr.t("pdf.edit.mm")
                }
            }
        }
    }

    component Footer: Rectangle {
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
            spacing: 8

            TextBlock {
                classes: "caption"
                Layout.maximumWidth: 360
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.create.footer")
            }
            Item { Layout.fillWidth: true }
            CommandButton {
                objectName: "cancelButton"
                classes: "secondary"
                Layout.minimumWidth: 90
                text: Tr.t("common.cancel")
                command: root.viewModel.cancelCommand
            }
            CommandButton {
                objectName: "createButton"
                classes: "accent"
                Layout.minimumWidth: 110
                text: Tr.t("pdf.create.go")
                iconGeometry: Theme.icon("Icon.CheckCircle")
                command: root.viewModel.createCommand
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
