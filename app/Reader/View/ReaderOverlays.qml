pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit

// What lies over the document area, in drawing order: the busy callout while the reader changes a
// document, the printing callout with its cancel button while a print job runs, and the empty state
// that invites the user to open a PDF while none is open (it covers the other two), though not while the
// start opens the files it was given.
Item {
    id: root

    required property QtObject viewModel

    Border {
        objectName: "busyOverlay"
        classes: "callout"
        visible: root.viewModel.isBusy ?? false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24

        RowLayout {
            spacing: 12

            ProgressBar {
                Layout.preferredWidth: 80
                Layout.alignment: Qt.AlignVCenter
                indeterminate: true
                Accessible.name: busyText.text
            }
            TextBlock {
                id: busyText

                objectName: "busyText"
                Layout.alignment: Qt.AlignVCenter
                text: root.viewModel.busyText ?? ""
            }
        }
    }

    Border {
        objectName: "printingOverlay"
        classes: "callout"
        visible: root.viewModel.printing?.isPrinting ?? false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24

        RowLayout {
            spacing: 12

            ProgressBar {
                Layout.preferredWidth: 80
                Layout.alignment: Qt.AlignVCenter
                indeterminate: true
                Accessible.name: printStatus.text
            }
            TextBlock {
                id: printStatus

                objectName: "printStatus"
                Layout.alignment: Qt.AlignVCenter
                text: root.viewModel.printing?.printStatus ?? ""
            }
            CommandButton {
                objectName: "cancelPrint"
                classes: "tool"
                command: root.viewModel.printing?.cancelPrintCommand ?? null
                text: Tr.t("common.cancel")
            }
        }
    }

    Rectangle {
        objectName: "emptyState"
        anchors.fill: parent
        // Not while a start opens the files it was given.
        visible: (root.viewModel.hasNoDocuments ?? false) && !(root.viewModel.awaitsFirstDocument ?? false)
        color: Theme.tokens["Quorin.CanvasBrush"]

        // Swallows the pointer, so nothing under the empty state reacts.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Border {
            id: card

            classes: "card"
            anchors.centerIn: parent
            width: Math.min(560, parent.width - 48)
            implicitHeight: emptyColumn.implicitHeight + 64

            ColumnLayout {
                id: emptyColumn

                x: 36 - card.padding.left
                y: 32 - card.padding.top
                width: card.width - 72
                spacing: 12

                Border {
                    classes: "appmark"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64

                    PathIcon {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        geometry: Theme.icon("Icon.FileDocument")
                    }
                }
                TextBlock {
                    objectName: "emptyTitle"
                    classes: "title"
                    Layout.alignment: Qt.AlignHCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.t("pdf.empty.title")
                }
                TextBlock {
                    classes: "secondary"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.empty.text")
                }
                CommandButton {
                    objectName: "emptyOpen"
                    classes: "accent"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    command: root.viewModel.tabs?.openCommand ?? null
                    iconGeometry: Theme.icon("Icon.FolderOpen")
                    text: Tr.t("pdf.open.button")
                    Accessible.name: text
                }
                Border {
                    classes: "kbd"
                    Layout.alignment: Qt.AlignHCenter

                    TextBlock {
                        text: "Ctrl+O"
                    }
                }
            }
        }
    }

    // A theme button that runs a command object of the reader, from a click or the keyboard.
    component CommandButton: Button {
        id: commandButton

        property QtObject command: null

        enabled: command !== null && command.canExecute
        onClicked: command.execute(undefined)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }
}
