pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes

// Every comment, highlight and drawing of the selected document as a list ("CommentList"): how many
// there are, or a notice while there are none. Choosing a row goes to its mark and selects it. A row's
// reply and delete buttons show while the row is pointed at or selected, or while one has the keyboard
// focus; they act on their own row.
ColumnLayout {
    id: root

    // The reader's notes and comments feature, which holds the list and the row commands.
    required property QtObject viewModel

    readonly property bool hasComments: viewModel ? viewModel.hasComments ?? false : false

    spacing: 0

    TextBlock {
        objectName: "commentCount"
        visible: root.hasComments
        classes: "caption"
        text: root.viewModel ? root.viewModel.commentCount ?? "" : ""
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.topMargin: 2
        Layout.rightMargin: 14
        Layout.bottomMargin: 6
    }

    TextBlock {
        objectName: "commentsNone"
        visible: root.viewModel !== null && !root.hasComments
        classes: "caption"
        text: Tr.t("pdf.comments.none")
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.topMargin: 12
        Layout.rightMargin: 16
        Layout.bottomMargin: 12
    }

    ListBox {
        id: list

        objectName: "CommentList"
        classes: "plain"
        model: root.viewModel ? root.viewModel.comments ?? null : null
        currentIndex: root.viewModel ? root.viewModel.selectedComment ?? -1 : -1
        Accessible.name: Tr.t("pdf.panel.comments")
        Layout.fillWidth: true
        Layout.fillHeight: true
        onCurrentIndexChanged: {
            if (root.viewModel !== null && root.viewModel.selectedComment !== currentIndex)
                root.viewModel.selectedComment = currentIndex
        }

        delegate: CommentRow {
            reader: root.viewModel
            width: list.width
        }
    }
}
