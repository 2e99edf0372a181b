pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.SignatureList

// The checked signatures of one document: a card per signature with its verdict, times, the certificate's
// validity, long-term validation finding, purpose, later changes, the validator's explanation (with the
// cryptographic library's own words behind a "Details" toggle) and the page. Read-only: Close
// (or Escape) only closes it. Every text that comes from the document is plain text, never markup.
AppWindow {
    id: root

    required property SignaturesViewModel viewModel
    // Set by the dialog service from the owner window: the dialog is then mirrored.
    property bool rightToLeft: false

    title: Tr.t("pdf.sigs.title")
    width: 720
    height: 520
    minimumWidth: 560
    minimumHeight: 380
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

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.topMargin: 22
            Layout.rightMargin: 26
            Layout.bottomMargin: 10
            spacing: 6

            RowLayout {
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 10
                    color: Theme.tokens["Quorin.AccentSubtleBrush"]

                    PathIcon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        geometry: Theme.icon("Icon.ShieldCheck")
                    }
                }
                TextBlock {
                    classes: "title"
                    Layout.alignment: Qt.AlignVCenter
                    text: Tr.t("pdf.sigs.title")
                }
            }
            TextBlock {
                objectName: "heading"
                classes: "secondary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.viewModel.heading
            }
        }

        ListView {
            id: list

            objectName: "signatureList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            // Space opens or closes the current card's details, which stay out of the Tab order.
            Keys.onSpacePressed: if (currentItem) currentItem.toggleDetails()
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.rows
            spacing: 10
            leftMargin: 26
            rightMargin: 26
            bottomMargin: 10
            Accessible.role: Accessible.List
            Accessible.name: Tr.t("pdf.sigs.title")
            B.ScrollBar.vertical: B.ScrollBar {}

            delegate: SignatureCard {
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                current: ListView.isCurrentItem && ListView.view.activeFocus
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: footerRow.implicitHeight + 24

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
                spacing: 12

                TextBlock {
                    objectName: "footerNote"
                    classes: "caption"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 480
                    Layout.alignment: Qt.AlignVCenter
                    wrapMode: Text.Wrap
                    text: Tr.t("pdf.sigs.footer")
                }
                Item {
                    Layout.fillWidth: true
                }
                Button {
                    id: closeButton

                    objectName: "closeButton"
                    classes: "accent"
                    // Enter or Space closes at once; Tab leads to the list, whose arrows walk the cards.
                    focus: true
                    Layout.minimumWidth: 90
                    text: Tr.t("pdf.sigs.close")
                    Accessible.name: text
                    onClicked: root.viewModel.closeCommand.execute()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
            }
        }
    }

    // One signature: a round badge in the verdict's colour beside its lines.
    component SignatureCard: Border {
        id: card

        required property int index
        required property var modelData
        property bool current: false

        objectName: "signatureCard" + index

        function toggleDetails() {
            if (detailsToggle.visible)
                detailsToggle.toggle()
        }
        classes: "card"
        // Measured from the content itself: the surface's own measure reads its children's bounds, which
        // the wrapping lines change as they are laid out.
        implicitHeight: lines.implicitHeight + padding.top + padding.bottom
        Accessible.role: Accessible.ListItem
        Accessible.name: modelData.signer + ", " + modelData.status

        RowLayout {
            id: lines

            width: parent.width
            spacing: 14

            Rectangle {
                objectName: "badge"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                radius: 17
                color: Theme.tokens[card.modelData.toneKey]

                // Drawn in the surface colour rather than the icon's own tone, which is the badge's colour.
                IconShape {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    geometry: Theme.icon("Icon.ShieldCheck")
                    color: Theme.tokens["Quorin.SurfaceBrush"]
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                CardLine {
                    objectName: "signer"
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                    text: card.modelData.signer
                }
                CardLine {
                    objectName: "status"
                    font.weight: Font.DemiBold
                    color: Theme.tokens[card.modelData.toneKey]
                    text: card.modelData.status
                }
                CardLine {
                    objectName: "when"
                    classes: "secondary"
                    text: card.modelData.when
                }
                CardLine {
                    objectName: "validity"
                    classes: "caption"
                    visible: card.modelData.hasValidity
                    font.weight: card.modelData.certificateOutOfDate ? Font.DemiBold : Font.Normal
                    text: card.modelData.validity
                }
                CardLine {
                    objectName: "timestamp"
                    classes: "caption"
                    visible: card.modelData.hasTimestamp
                    text: card.modelData.timestamp
                }
                CardLine {
                    objectName: "longTerm"
                    classes: "caption"
                    visible: card.modelData.hasLongTerm
                    font.weight: card.modelData.isRevoked ? Font.DemiBold : Font.Normal
                    text: card.modelData.longTerm
                }
                CardLine {
                    objectName: "purpose"
                    classes: "secondary"
                    visible: card.modelData.hasPurpose
                    text: card.modelData.purpose
                }
                CardLine {
                    objectName: "changes"
                    font.weight: card.modelData.changedAfter ? Font.DemiBold : Font.Normal
                    text: card.modelData.changes
                }
                CardLine {
                    objectName: "detail"
                    classes: "caption"
                    text: card.modelData.detail
                }
                // The cryptographic library's own words, for whoever wants them; closed at first.
                ToggleButton {
                    id: detailsToggle

                    objectName: "detailsToggle"
                    classes: "tool"
                    focusPolicy: Qt.NoFocus
                    visible: card.modelData.hasDiagnostics
                    text: Tr.t("pdf.sigs.details")
                    Accessible.name: text
                }
                CardLine {
                    objectName: "diagnostics"
                    classes: "caption"
                    visible: detailsToggle.visible && detailsToggle.checked
                    text: card.modelData.diagnostics
                }
                CardLine {
                    objectName: "page"
                    classes: "caption"
                    text: card.modelData.page
                }
            }
        }

        // Around the whole card, which holds it inside its padding.
        FocusRing {
            // Named apart from the rings inside the card's own controls.
            objectName: "cardFocusRing"
            anchors.fill: undefined
            x: -card.padding.left - 2
            y: -card.padding.top - 2
            width: card.width + 4
            height: card.height + 4
            radius: card.radius + 2
            shown: card.current
        }
    }

    // A wrapping line of a card; TextBlock shows its text as plain text.
    component CardLine: TextBlock {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    Connections {
        target: root.viewModel
        function onCloseRequested() {
            root.close()
        }
    }
}
