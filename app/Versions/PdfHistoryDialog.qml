pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Versions

// The version-history dialog: the stored versions of one document on the left, the selected version's
// first pages and a line comparing it with the document as it is now on the right, and the choices at
// the bottom. The model owns every rule; the window shows it, closes itself when the model asks and
// drops the preview pictures once closed. Escape closes without a choice.
AppWindow {
    id: root

    required property PdfHistoryDialogViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.history.title")
    width: 1040
    height: 680
    minimumWidth: 760
    minimumHeight: 460
    flags: Qt.Dialog
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    onVisibleChanged: {
        if (!visible) {
            viewModel.releasePreview()
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.viewModel.closeCommand.execute()
    }

    GridLayout {
        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.topMargin: 18
        anchors.rightMargin: 22
        anchors.bottomMargin: 16
        columns: 1
        rowSpacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 12
                color: Theme.tokens["Quorin.AccentSubtleBrush"]

                PathIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    geometry: Theme.icon("Icon.Clock")
                    inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2

                TextBlock {
                    objectName: "documentTitle"
                    classes: "subtitle"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.viewModel.title
                }
                TextBlock {
                    objectName: "countText"
                    classes: "caption"
                    text: root.viewModel.countText
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(460, parent.width)
                spacing: 10
                visible: !root.viewModel.hasItems

                PathIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    geometry: Theme.icon("Icon.Clock")
                    inheritedForeground: Theme.tokens["Quorin.TextTertiaryBrush"]
                }
                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.history.empty")
                }
            }

            RowLayout {
                anchors.fill: parent
                spacing: 16
                visible: root.viewModel.hasItems

                Border {
                    classes: "card"
                    Layout.preferredWidth: 300
                    Layout.fillHeight: true

                    ListBox {
                        id: versionList

                        objectName: "versionList"
                        classes: "plain"
                        width: parent.parent.width - parent.parent.padding.left - parent.parent.padding.right
                        height: parent.parent.height - parent.parent.padding.top - parent.parent.padding.bottom
                        spacing: 4
                        model: root.viewModel.items
                        // The list's own moves (keys, clicks) must not break the way back from the model.
                        onCurrentIndexChanged: root.viewModel.selectedIndex = currentIndex
                        Accessible.name: Tr.t("pdf.history.versions")
                        delegate: VersionRow {}

                        Binding on currentIndex {
                            value: root.viewModel.selectedIndex
                        }
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    columns: 1
                    rowSpacing: 8

                    RowLayout {
                        Layout.fillWidth: true

                        TextBlock {
                            classes: "section"
                            Layout.fillWidth: true
                            text: Tr.t("pdf.history.preview")
                        }
                        ProgressBar {
                            objectName: "loadingBar"
                            classes: "slim"
                            Layout.preferredWidth: 60
                            indeterminate: true
                            visible: root.viewModel.isLoading
                            Accessible.name: Tr.t("pdf.history.preview")
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 8
                        color: Theme.tokens["Quorin.CanvasBrush"]
                        border.width: 1
                        border.color: Theme.tokens["Quorin.BorderBrush"]
                        clip: true

                        B.ScrollView {
                            id: previewScroller

                            objectName: "previewScroller"
                            anchors.fill: parent
                            contentWidth: availableWidth
                            B.ScrollBar.horizontal.policy: B.ScrollBar.AlwaysOff
                            Accessible.name: Tr.t("pdf.history.preview")

                            Flow {
                                width: previewScroller.availableWidth
                                padding: 14
                                spacing: 0

                                Repeater {
                                    objectName: "previewPages"
                                    model: root.viewModel.previewPages
                                    delegate: PreviewPage {}
                                }
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        PathIcon {
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            Layout.preferredWidth: 13
                            Layout.preferredHeight: 13
                            geometry: Theme.icon("Icon.Swap")
                            inheritedForeground: Theme.tokens["Quorin.AccentBrush"]
                        }
                        TextBlock {
                            objectName: "compareSummary"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: root.viewModel.compareSummary
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextBlock {
                classes: "caption"
                Layout.fillWidth: true
                Layout.maximumWidth: 420
                Layout.alignment: Qt.AlignVCenter
                wrapMode: Text.Wrap
                text: Tr.t("pdf.history.note")
            }
            Item {
                Layout.fillWidth: true
            }
            CommandButton {
                objectName: "deleteButton"
                classes: "ghost"
                text: Tr.t("pdf.history.delete")
                iconGeometry: Theme.icon("Icon.Delete")
                command: root.viewModel.deleteCommand
            }
            CommandButton {
                objectName: "openCopyButton"
                classes: "secondary"
                text: Tr.t("pdf.history.openCopy")
                iconGeometry: Theme.icon("Icon.FilePlus")
                command: root.viewModel.openCopyCommand
            }
            CommandButton {
                objectName: "restoreButton"
                classes: "accent"
                text: Tr.t("pdf.history.restore")
                iconGeometry: Theme.icon("Icon.Restore")
                command: root.viewModel.restoreCommand
            }
            CommandButton {
                objectName: "closeButton"
                classes: "secondary"
                Layout.minimumWidth: 80
                text: Tr.t("common.close")
                command: root.viewModel.closeCommand
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close()
        }
    }

    component CommandButton: Button {
        id: commandButton

        property QtObject command: null

        enabled: command !== null && command.canExecute
        onClicked: command.execute()
        Accessible.name: text

        FocusRing {
            shown: commandButton.visualFocus
        }
    }

    component VersionRow: ListBoxItem {
        id: row

        required property string timeText
        required property string reasonText
        required property string sizeText
        required property bool isCurrent

        width: ListView.view ? ListView.view.width : implicitWidth
        Accessible.name: timeText + ", " + reasonText + ", " + sizeText
        contentItem: RowLayout {
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.topMargin: 3
                Layout.bottomMargin: 3
                spacing: 2

                TextBlock {
                    Layout.fillWidth: true
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    text: row.timeText
                }
                TextBlock {
                    classes: "caption"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: row.reasonText
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                Layout.rightMargin: 4
                spacing: 3

                Border {
                    classes: "badge info"
                    Layout.alignment: Qt.AlignRight
                    visible: row.isCurrent

                    TextBlock {
                        classes: "caption"
                        text: Tr.t("pdf.history.current")
                    }
                }
                TextBlock {
                    classes: "caption"
                    Layout.alignment: Qt.AlignRight
                    text: row.sizeText
                }
            }
        }
    }

    component PreviewPage: Item {
        id: page

        required property var modelData

        width: 180 + 16
        height: sheet.height + 16

        Rectangle {
            id: sheet

            x: 8
            y: 8
            width: 180
            height: page.modelData.width > 0 ? 180 * page.modelData.height / page.modelData.width : 0
            // Paper is white in every theme.
            color: "white"
            Accessible.role: Accessible.Graphic
            Accessible.name: Tr.t("pdf.history.preview")

            Shadow {
                z: -1
                shadows: [{x: 0, y: 1, blur: 2, spread: 0, color: "#33000000"},
                          {x: 0, y: 3, blur: 10, spread: 0, color: "#1F000000"}]
            }
            ImageView {
                id: picture

                objectName: "previewPage"
                anchors.fill: parent
            }
            // A delegate whose preview is being replaced can see its data without a picture for a moment.
            Binding {
                target: picture
                property: "image"
                value: page.modelData.image
                when: page.modelData.image !== undefined
            }
        }
    }
}
