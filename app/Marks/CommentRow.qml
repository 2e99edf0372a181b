pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// One row of the comments list: the mark's icon, its kind and page, its text (at most three lines),
// its author and its replies, with reply and delete buttons and a context menu of the same two actions.
// Every text comes from the document or a user and shows as plain text. The buttons act on this row,
// whichever row is selected; a mark of another program offers no reply.
ListBoxItem {
    id: root

    required property QtObject reader
    // The row's CommentItem roles.
    required property var model

    readonly property bool actionsShown: hovered || selected || replyButton.visualFocus || deleteButton.visualFocus

    function run(commandName: string) {
        const command = reader ? CommandPath.resolve(reader, commandName) : null
        if (command !== null && command.canExecute)
            command.execute(root.model.item)
    }

    objectName: "commentRow" + index
    Accessible.name: model.kind + ", " + model.pageText + (model.hasText ? ", " + model.text : "")

    contentItem: RowLayout {
        spacing: 0

        PathIcon {
            geometry: Theme.icon(root.model.iconKey)
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.rightMargin: 10
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop

            RowLayout {
                spacing: 0
                Layout.fillWidth: true

                TextBlock {
                    objectName: "commentKind"
                    text: root.model.kind
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextBlock {
                    classes: "caption"
                    text: root.model.pageText
                    Layout.leftMargin: 6
                }
            }
            TextBlock {
                objectName: "commentText"
                visible: root.model.hasText
                text: root.model.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            TextBlock {
                objectName: "commentAuthor"
                visible: root.model.hasAuthor
                classes: "caption"
                text: root.model.author
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ColumnLayout {
                objectName: "commentReplies"
                visible: root.model.hasReplies
                spacing: 0
                Layout.fillWidth: true
                Layout.topMargin: 4

                Repeater {
                    model: root.model.replies

                    delegate: Item {
                        id: reply

                        required property var modelData

                        implicitHeight: replyColumn.implicitHeight + 4
                        Layout.fillWidth: true

                        Rectangle {
                            y: 2
                            width: 2
                            height: parent.height - 4
                            color: Theme.tokens["Quorin.AccentBrush"]
                        }
                        ColumnLayout {
                            id: replyColumn

                            x: 10
                            y: 2
                            width: parent.width - 10
                            spacing: 0

                            TextBlock {
                                objectName: "replyText"
                                text: reply.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            TextBlock {
                                classes: "caption"
                                text: (reply.modelData.author ? reply.modelData.author + " · " : "") + reply.modelData.date
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            spacing: 0
            Layout.alignment: Qt.AlignTop

            Button {
                id: replyButton

                objectName: "commentReply"
                visible: root.model.canReply
                opacity: root.actionsShown ? 1 : 0
                classes: "tool icon rowaction"
                iconGeometry: Theme.icon("Icon.Quote")
                padding: 4
                toolTip: Tr.t("pdf.comments.reply")
                Accessible.name: Tr.t("pdf.comments.reply")
                Layout.leftMargin: 4
                onClicked: root.run("replyToCommentCommand")
            }
            Button {
                id: deleteButton

                objectName: "commentDelete"
                opacity: root.actionsShown ? 1 : 0
                classes: "tool icon rowaction"
                iconGeometry: Theme.icon("Icon.Delete")
                padding: 4
                toolTip: Tr.t("pdf.comments.delete")
                Accessible.name: Tr.t("pdf.comments.delete")
                Layout.leftMargin: 2
                onClicked: root.run("deleteCommentCommand")
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    ContextMenu {
        id: menu

        ContextMenuItem {
            visible: root.model.canReply
            text: Tr.t("pdf.comments.reply")
            iconGeometry: Theme.icon("Icon.Quote")
            onTriggered: root.run("replyToCommentCommand")
        }
        ContextMenuItem {
            text: Tr.t("pdf.comments.delete")
            iconGeometry: Theme.icon("Icon.Delete")
            onTriggered: root.run("deleteCommentCommand")
        }
    }
}
