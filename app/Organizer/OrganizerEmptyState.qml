pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Pages
import Quorin.Themes

// The organizer without cards: a card in the middle of the page area that says what the page does and
// offers to add PDF files.
Rectangle {
    id: root

    required property QtObject organizer

    objectName: "emptyState"
    color: Theme.tokens["Quorin.CanvasBrush"]

    Border {
        id: card

        classes: "card"
        anchors.centerIn: parent
        width: Math.min(600, root.width - 32)
        implicitHeight: content.implicitHeight + 64

        ColumnLayout {
            id: content

            x: 36 - card.padding.left
            y: 32 - card.padding.top
            width: card.width - 72
            spacing: 12

            Border {
                classes: "appmark"
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                Layout.alignment: Qt.AlignHCenter

                PathIcon {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    geometry: Theme.icon("Icon.Apps")
                }
            }
            TextBlock {
                objectName: "emptyTitle"
                classes: "title"
                text: Tr.t("pdf.org.empty.title")
                horizontalAlignment: Text.AlignHCenter
                Layout.alignment: Qt.AlignHCenter
            }
            TextBlock {
                classes: "secondary"
                text: Tr.t("pdf.org.empty.text")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            CommandButton {
                objectName: "emptyAddFiles"
                classes: "accent"
                command: root.organizer.commands?.addFilesCommand ?? null
                iconGeometry: Theme.icon("Icon.Plus")
                text: Tr.t("pdf.org.add.button")
                Accessible.name: text
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
            }
        }
    }
}
