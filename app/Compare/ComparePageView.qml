pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Compare

// The compare page: the two files with swap and compare, then either the empty state (with the busy
// bar of a first comparison) or the result: the summary, a legend and the compared pages on the left,
// the selected pair's words and its two pictures with their boxes on the right. The colours that carry
// meaning (red removed, green added, amber areas) and the white paper are the same in every theme.
Item {
    id: root

    required property ComparePageViewModel viewModel

    readonly property color removedColor: "#E53935"
    readonly property color addedColor: "#2E7D32"
    readonly property color visualColor: "#F9A825"

    implicitWidth: 1200
    implicitHeight: 820

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 22
        anchors.bottomMargin: 18
        spacing: 16

        ColumnLayout {
            spacing: 4

            TextBlock {
                classes: "display"
                text: Tr.t("page.pdfCompare")
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.compare.intro")
            }
        }

        Border {
            classes: "card"
            Layout.fillWidth: true
            implicitWidth: 0

            RowLayout {
                width: parent.width
                spacing: 12

                Picker {
                    objectName: "originalPicker"
                    dotColor: root.removedColor
                    captionKey: "pdf.compare.original"
                    fileName: root.viewModel.originalName
                    command: root.viewModel.chooseOriginalCommand
                }
                CommandButton {
                    objectName: "swapButton"
                    classes: "icon"
                    Layout.alignment: Qt.AlignVCenter
                    iconGeometry: Theme.icon("Icon.Swap")
                    toolTip: Tr.t("pdf.compare.swap")
                    Accessible.name: Tr.t("pdf.compare.swap")
                    command: root.viewModel.swapCommand
                }
                Picker {
                    objectName: "changedPicker"
                    dotColor: root.addedColor
                    captionKey: "pdf.compare.changed"
                    fileName: root.viewModel.changedName
                    command: root.viewModel.chooseChangedCommand
                }
                CommandButton {
                    objectName: "compareButton"
                    classes: "accent"
                    Layout.minimumWidth: 130
                    Layout.fillHeight: true
                    text: Tr.t("pdf.compare.go")
                    iconGeometry: Theme.icon("Icon.Compare")
                    command: root.viewModel.compareCommand
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 440)
                visible: root.viewModel.hasNoResult
                spacing: 10

                PathIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    geometry: Theme.icon("Icon.Compare")
                }
                TextBlock {
                    Layout.alignment: Qt.AlignHCenter
                    font.weight: Font.DemiBold
                    text: Tr.t("pdf.compare.empty")
                }
                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.t("pdf.compare.empty.note")
                }
                ProgressBar {
                    objectName: "busyBar"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 220
                    indeterminate: true
                    visible: root.viewModel.isBusy
                }
            }

            RowLayout {
                objectName: "resultArea"
                anchors.fill: parent
                visible: root.viewModel.hasResult
                spacing: 20

                Border {
                    classes: "card"
                    Layout.preferredWidth: 300
                    Layout.fillHeight: true

                    ColumnLayout {
                        width: parent.width
                        height: parent.height
                        spacing: 0

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.margins: 4
                            spacing: 2

                            TextBlock {
                                objectName: "summary"
                                Layout.fillWidth: true
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                text: root.viewModel.summary
                            }
                            RowLayout {
                                Layout.topMargin: 4
                                spacing: 12

                                LegendEntry { swatch: root.removedColor; textKey: "pdf.compare.legend.removed" }
                                LegendEntry { swatch: root.addedColor; textKey: "pdf.compare.legend.added" }
                                LegendEntry { swatch: root.visualColor; textKey: "pdf.compare.legend.visual" }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.preferredHeight: 1
                            color: Theme.tokens["Quorin.BorderBrush"]
                        }
                        ListBox {
                            objectName: "pageList"
                            classes: "plain"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.topMargin: 6
                            clip: true
                            model: root.viewModel.pages
                            currentIndex: root.viewModel.selectedIndex
                            onCurrentIndexChanged: root.viewModel.selectedIndex = currentIndex
                            Accessible.name: Tr.t("pdf.compare.pages")
                            delegate: PageRow {}
                        }
                    }
                }

                B.ScrollView {
                    id: detail

                    objectName: "detail"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: availableWidth
                    B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff

                    ColumnLayout {
                        width: detail.availableWidth
                        spacing: 12

                        TextBlock {
                            objectName: "wordsLine"
                            classes: "secondary"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: root.viewModel.selectedPage ? root.viewModel.selectedPage.words : ""
                            visible: text.length > 0
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 20

                            PictureSide {
                                objectName: "originalSide"
                                caption: root.viewModel.originalName
                                picture: root.viewModel.originalPicture
                                hasPicture: root.viewModel.hasOriginalPicture
                                pictureHeight: root.viewModel.originalHeight
                                marks: root.viewModel.originalMarks
                            }
                            PictureSide {
                                objectName: "changedSide"
                                caption: root.viewModel.changedName
                                picture: root.viewModel.changedPicture
                                hasPicture: root.viewModel.hasChangedPicture
                                pictureHeight: root.viewModel.changedHeight
                                marks: root.viewModel.changedMarks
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

    component Picker: CommandButton {
        id: picker

        property color dotColor
        property string captionKey
        property string fileName

        classes: "secondary"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Accessible.name: Tr.t(captionKey)
        contentItem: RowLayout {
            spacing: 10

            Rectangle {
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                radius: 5
                color: picker.dotColor
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                TextBlock {
                    classes: "caption"
                    text: Tr.t(picker.captionKey)
                }
                TextBlock {
                    Layout.fillWidth: true
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    text: picker.fileName
                }
            }
        }
    }

    component LegendEntry: RowLayout {
        property color swatch
        property string textKey

        spacing: 5

        Rectangle {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            radius: 3
            color: parent.swatch
        }
        TextBlock {
            classes: "caption"
            text: Tr.t(parent.textKey)
        }
    }

    component PageRow: ListBoxItem {
        id: row

        required property var item
        required property string title
        required property string detail
        required property bool hasChanges

        text: title + ", " + detail
        contentItem: RowLayout {
            spacing: 10

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                radius: 4
                color: Theme.tokens[row.hasChanges ? "Quorin.WarningBrush" : "Quorin.BorderBrush"]
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                TextBlock {
                    font.weight: Font.DemiBold
                    color: row.foreground
                    text: row.title
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: row.detail
                }
            }
        }
    }

    // One side of the shown pair: the picture on white paper with its boxes, shrunk with its boxes to
    // the column when the column is narrower than the picture, never enlarged.
    component PictureSide: ColumnLayout {
        id: side

        property string caption
        property var picture
        property bool hasPicture
        property real pictureHeight
        property var marks: []

        readonly property real shrink: Math.min(1, width / 460)

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        spacing: 6

        TextBlock {
            classes: "caption"
            Layout.fillWidth: true
            clip: true
            text: side.caption
        }
        Item {
            Layout.preferredWidth: 460 * side.shrink
            Layout.preferredHeight: paper.height * side.shrink

            Rectangle {
                id: paper

                objectName: side.objectName + ".paper"
                width: 460
                height: Math.max(120, side.pictureHeight)
                transformOrigin: Item.TopLeft
                scale: side.shrink
                color: "white"
                radius: Theme.tokens["Quorin.RadiusSmall"]
                border.width: 1
                border.color: Theme.tokens["Quorin.BorderBrush"]
                clip: true

                ImageView {
                    objectName: side.objectName + ".picture"
                    width: 460
                    height: side.pictureHeight
                    image: side.picture
                }
                Text {
                    objectName: side.objectName + ".noPage"
                    anchors.fill: parent
                    anchors.margins: 16
                    visible: !side.hasPicture
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.family: Theme.tokens["Quorin.UiFont"]
                    font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                    // The paper is white in every theme, so its text is dark in every theme.
                    color: "#5F6368"
                    text: Tr.t("pdf.compare.noPage")
                }
                Repeater {
                    objectName: side.objectName + ".marks"
                    model: side.marks

                    Rectangle {
                        required property var modelData

                        x: modelData.left
                        y: modelData.top
                        width: modelData.width
                        height: modelData.height
                        radius: 2
                        border.width: modelData.isVisual ? 2 : 1.5
                        border.color: modelData.isRemoved ? root.removedColor
                                    : modelData.isAdded ? root.addedColor : root.visualColor
                        color: Qt.rgba(border.color.r, border.color.g, border.color.b, modelData.isVisual ? 0.15 : 0.2)
                    }
                }
            }
        }
    }
}
