pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// The update window: the offered version, its notes, the download's progress or failure, and the two
// buttons. A required update's window closes only through its buttons; no window closes while an
// attempt runs.
AppWindow {
    id: root

    required property QtObject viewModel
    // Set from the owner window: the window is then mirrored.
    property bool rightToLeft: false

    readonly property bool working: viewModel.phase === 1 || viewModel.phase === 2

    objectName: "UpdateWindow"
    classes: "update-window"
    title: viewModel.title
    width: 520
    height: content.implicitHeight + 42
    minimumWidth: 520
    maximumWidth: 520
    minimumHeight: height
    maximumHeight: height
    flags: (viewModel.isMandatory ? Qt.Window : Qt.Dialog) | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    onClosing: close => close.accepted = root.viewModel.canClose()
    onVisibleChanged: {
        if (!visible) {
            root.viewModel.closed();
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: !root.viewModel.isMandatory
        onActivated: root.viewModel.secondaryCommand.execute()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: root.viewModel.primaryCommand.execute()
    }

    ColumnLayout {
        id: content

        x: 24
        y: 22
        width: root.width - 48
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            Border {
                classes: "appmark"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                Layout.alignment: Qt.AlignTop

                PathIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    geometry: Theme.icon(root.viewModel.productIconKey)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                TextBlock {
                    objectName: "updateHeadline"
                    classes: "title"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.viewModel.headline
                }
                TextBlock {
                    objectName: "updateMessage"
                    classes: "secondary"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.viewModel.message
                }
            }
        }

        Border {
            id: notesCard

            objectName: "updateNotes"
            classes: "card"
            visible: root.viewModel.notes.length > 0
            implicitWidth: 0
            Layout.fillWidth: true
            implicitHeight: notesColumn.implicitHeight + 20

            ColumnLayout {
                id: notesColumn

                x: 14 - notesCard.padding.left
                y: 10 - notesCard.padding.top
                width: notesCard.width - 28
                spacing: 6

                TextBlock {
                    classes: "section"
                    text: Tr.t("update.notes")
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(180, notesText.implicitHeight)
                    contentHeight: notesText.implicitHeight
                    clip: true

                    TextBlock {
                        id: notesText

                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: root.viewModel.notes
                    }
                }
            }
        }

        ProgressBar {
            objectName: "updateProgress"
            Layout.fillWidth: true
            visible: root.working
            from: 0
            to: 1
            value: root.viewModel.progress
            indeterminate: root.viewModel.phase === 2
            Accessible.name: root.viewModel.statusText
        }
        TextBlock {
            objectName: "updateStatus"
            classes: "caption"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            visible: root.working || root.viewModel.phase === 3
            text: root.viewModel.statusText
        }
        TextBlock {
            objectName: "updateError"
            classes: "caption bad"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: root.viewModel.phase === 4
            text: root.viewModel.errorText
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Button {
                objectName: "updateDownloadPage"
                classes: "link"
                Layout.alignment: Qt.AlignVCenter
                visible: root.viewModel.showDownloadPage
                text: Tr.t("update.openDownloadPage")
                onClicked: root.viewModel.openDownloadPageCommand.execute()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "updatePrimary"
                classes: "accent"
                Layout.minimumWidth: 110
                enabled: root.viewModel.buttonsEnabled
                text: root.viewModel.primaryText
                onClicked: root.viewModel.primaryCommand.execute()
            }
            Button {
                objectName: "updateSecondary"
                Layout.minimumWidth: 88
                enabled: root.viewModel.buttonsEnabled
                text: root.viewModel.secondaryText
                onClicked: root.viewModel.secondaryCommand.execute()
            }
        }
    }

    Connections {
        target: root.viewModel

        function onCloseRequested() {
            root.close();
        }
    }
}
