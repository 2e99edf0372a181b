pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Pages
import Quorin.Themes
import Lumivelle.Organizer
import "CardCell.js" as Cell

// The organizer page: the ribbon; while there are cards, the strip with the page summary, the selection
// links, the note on what saving keeps and the signature warning, over the scrolling area of page cards
// in rows; without cards, the empty state that offers to add files; and the busy callout over the
// bottom of the page area while the organizer works. Its keys act while the view has the focus, which a
// press in the card area gives it, and then go before the window's shortcuts for the same keys (Ctrl+A
// selects the cards, not the reader's page). Keys that change the cards wait while the organizer is busy.
FocusScope {
    id: root

    required property QtObject viewModel

    readonly property bool hasPages: viewModel.hasPages ?? false
    readonly property bool idle: !(viewModel.isBusy ?? false)

    objectName: "OrganizerPageView"
    implicitWidth: 1100
    implicitHeight: 820
    activeFocusOnTab: true
    // While the view has the focus its keys are its own, before the window's shortcuts for the same keys.
    Keys.onShortcutOverride: event => event.accepted = keys.commandFor(event.key, event.modifiers) !== null
    Keys.onPressed: event => {
        const command = keys.commandFor(event.key, event.modifiers)
        if (command === null)
            return
        // A key whose command cannot run now (one that changes cards while the organizer works) does nothing.
        if (command.canExecute)
            command.execute(undefined)
        event.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OrganizerRibbon {
            organizer: root.viewModel
            Layout.fillWidth: true
        }
        Rectangle {
            id: strip

            objectName: "pageStrip"
            visible: root.hasPages
            color: Theme.tokens["Quorin.SurfaceBrush"]
            Layout.fillWidth: true
            implicitHeight: stripContent.implicitHeight + 16

            // The rule along the bottom.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
            ColumnLayout {
                id: stripContent

                x: 18
                y: 8
                width: strip.width - 36
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    TextBlock {
                        objectName: "summary"
                        text: root.viewModel.summary ?? ""
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Link { objectName: "strip.selectAll"; textKey: "pdf.org.selectAll"; command: root.viewModel.commands?.selectAllCommand ?? null }
                    Link { objectName: "strip.selectNone"; textKey: "pdf.org.selectNone"; command: root.viewModel.commands?.selectNoneCommand ?? null }
                    Link { objectName: "strip.clear"; textKey: "pdf.org.clear"; command: root.viewModel.commands?.clearCommand ?? null; enabled: root.idle && command !== null && command.canExecute }
                }
                TextBlock {
                    classes: "caption"
                    text: Tr.t("pdf.org.note")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Border {
                    objectName: "signatureWarning"
                    classes: "callout warning"
                    visible: root.viewModel.hasSignatureWarning ?? false
                    implicitWidth: 0
                    Layout.fillWidth: true

                    RowLayout {
                        width: parent.width
                        spacing: 10

                        PathIcon {
                            Layout.preferredWidth: 15
                            Layout.preferredHeight: 15
                            Layout.alignment: Qt.AlignTop
                            geometry: Theme.icon("Icon.Signature")
                            inheritedForeground: Theme.tokens["Quorin.WarningBrush"]
                        }
                        TextBlock {
                            objectName: "signatureWarningText"
                            text: root.viewModel.signatureWarning ?? ""
                            textFormat: Text.PlainText // file names
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
        Item {
            objectName: "pageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                anchors.fill: parent
                color: Theme.tokens["Quorin.CanvasBrush"]
            }
            PageCardArea {
                id: cardArea

                objectName: "Scroller"
                anchors.fill: parent
                visible: root.hasPages
                viewModel: root.viewModel
                focusTarget: root

                GridView {
                    id: cards

                    objectName: "Cards"
                    anchors.fill: parent
                    leftMargin: 14
                    rightMargin: 14
                    topMargin: 12
                    bottomMargin: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    cellWidth: Cell.width
                    cellHeight: Cell.height
                    model: root.viewModel.pages ?? null
                    delegate: PageCard {}
                    Accessible.role: Accessible.List

                    B.ScrollBar.vertical: B.ScrollBar {
                        policy: cards.contentHeight + 24 > cards.height ? B.ScrollBar.AsNeeded : B.ScrollBar.AlwaysOff
                    }
                }
            }
            OrganizerEmptyState {
                anchors.fill: parent
                visible: root.viewModel.isEmpty ?? true
                organizer: root.viewModel
            }
            Border {
                objectName: "busyCallout"
                classes: "callout"
                visible: root.viewModel.isBusy ?? false
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24

                RowLayout {
                    spacing: 12

                    ProgressBar {
                        indeterminate: true
                        Layout.preferredWidth: 80
                        Layout.alignment: Qt.AlignVCenter
                    }
                    TextBlock {
                        objectName: "busyText"
                        text: root.viewModel.busyText ?? ""
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
            }
        }
    }

    // The page's keys, as its commands declare them.
    CommandKeys {
        id: keys

        controller: root.viewModel.commands ?? null
    }

    // A link of the strip: a command named by its text.
    component Link: CommandButton {
        property string textKey

        classes: "link"
        text: Tr.t(textKey)
        Accessible.name: text
    }
}
