pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import QtQuick.Window
import Quorin.Localization
import Quorin.Pages
import Quorin.Themes
import Lumivelle.ExportDialog

// The export window ("Export as"): the formats as cards of two columns, each with its fidelity badge,
// and the pages to convert. Everything goes through the model; Escape cancels.
AppWindow {
    id: root

    required property ExportViewModel viewModel
    property bool rightToLeft: false

    title: Tr.t("pdf.export.title")
    width: 720
    minimumWidth: 560
    // Sized to its content, but never taller than the screen's free height: the body then scrolls, and it
    // always ends above the footer.
    height: Math.min(content.implicitHeight + 22 + 12 + footer.implicitHeight, Screen.desktopAvailableHeight - 48)
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.cancelCommand.execute()
    }

    ScrollViewer {
        id: scroller

        objectName: "exportBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        flickableDirection: Flickable.VerticalFlick

        ColumnLayout {
            id: content

            x: 26
            y: 22
            width: scroller.width - 52
            spacing: 14

            RowLayout {
                spacing: 12

                Border {
                    classes: "tooltile small"

                    PathIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        geometry: Theme.icon("Icon.Download")
                    }
                }
                TextBlock {
                    classes: "title"
                    text: Tr.t("pdf.export.title")
                }
            }
            TextBlock {
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.export.intro")
            }
            GridLayout {
                objectName: "formatCards"
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 8
                rowSpacing: 8
                Accessible.name: Tr.t("pdf.export.format")

                Repeater {
                    model: root.viewModel.choices

                    FormatCard {}
                }
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 14
                rowSpacing: 6

                TextBlock {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 6
                    text: Tr.t("pdf.images.pages")
                }
                ChoiceBox {
                    objectName: "scopeBox"
                    Layout.fillWidth: true
                    model: [{label: Tr.t("pdf.images.pages.all")}, {label: Tr.t("pdf.images.pages.current")},
                            {label: Tr.t("pdf.images.pages.range")}]
                    currentIndex: root.viewModel.scopeIndex
                    onActivated: index => root.viewModel.scopeIndex = index
                    Accessible.name: Tr.t("pdf.images.pages")
                }
                Item { Layout.preferredWidth: 1; visible: rangeBox.visible }
                TextBox {
                    id: rangeBox

                    objectName: "rangeBox"
                    Layout.fillWidth: true
                    visible: root.viewModel.isRange
                    text: root.viewModel.rangeText
                    placeholderText: "1-3, 5, 8-"
                    onTextEdited: root.viewModel.rangeText = text
                    Accessible.name: Tr.t("pdf.images.pages.range")
                }
                Item { Layout.preferredWidth: 1; visible: problemText.visible }
                TextBlock {
                    id: problemText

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

    Rectangle {
        id: footer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: footerRow.implicitHeight + 24
        height: implicitHeight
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
                Layout.maximumWidth: 380
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Tr.t("pdf.export.footer")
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
                objectName: "exportButton"
                classes: "accent"
                Layout.minimumWidth: 120
                text: Tr.t("pdf.export.go")
                iconGeometry: Theme.icon("Icon.Download")
                command: root.viewModel.exportCommand
            }
        }
    }

    component FormatCard: RadioButton {
        id: card

        required property var item
        required property int index

        objectName: "formatCard" + index
        classes: "optioncard"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        B.ButtonGroup.group: formats
        checked: item.isSelected
        onToggled: item.isSelected = checked
        // The card draws its own name beside the badge; the button's text would be drawn a second time.
        text: ""
        Accessible.name: item.name

        contentItem: RowLayout {
            spacing: 10

            PathIcon {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                geometry: Theme.icon(card.item.iconKey)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    TextBlock {
                        font.weight: Font.DemiBold
                        text: card.item.name
                    }
                    Border {
                        objectName: "badge"
                        classes: "badge " + (card.item.isExact ? "success" : card.item.isExperimental ? "warning" : "info")

                        TextBlock {
                            font.pixelSize: 11
                            text: card.item.fidelityText
                        }
                    }
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: card.item.description
                }
            }
        }
    }

    B.ButtonGroup { id: formats }

    Connections {
        target: root.viewModel
        function onCloseRequested() {
            root.close()
        }
    }
}
