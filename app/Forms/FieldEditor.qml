pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The in-place value editor of one form field, over the field on its sheet ("fielddraft"): a text box
// for a text field (masked for a password field; Enter makes a new line in a multi-line field, where
// Ctrl+Enter commits), or the list of choices of a choice field, where a choice commits at once. Tab
// commits and opens the next field, Enter commits, Escape drops the typing. When the value could not be
// written the editor stays open and says why under the field.
Item {
    id: root

    // The reader's forms feature and its open FieldDraft.
    required property QtObject reader
    required property QtObject draft

    readonly property bool isFieldDraft: true

    function focusEditor() {
        if (root.draft.isChoice)
            choices.forceActiveFocus()
        else
            textBox.forceActiveFocus()
    }

    objectName: "fieldDraft"
    x: draft.left
    y: draft.top
    width: draft.width
    height: Math.max(draft.height, draft.isChoice ? choices.height : textBox.implicitHeight)

    // Again once the press that opened the editor has been handled, which may focus the canvas.
    Component.onCompleted: {
        focusEditor()
        Qt.callLater(focusEditor)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        color: ReaderLooks.paper
        border.width: 1.5
        border.color: Theme.tokens["Quorin.AccentBrush"]
        radius: 2
    }

    B.TextArea {
        id: textBox

        objectName: "fieldDraftText"
        anchors.fill: parent
        visible: root.draft.isText
        leftPadding: 3
        rightPadding: 3
        topPadding: 1
        bottomPadding: 1
        verticalAlignment: root.draft.multiline ? TextEdit.AlignTop : TextEdit.AlignVCenter
        wrapMode: root.draft.multiline ? TextEdit.Wrap : TextEdit.NoWrap
        textFormat: TextEdit.PlainText
        font.family: Theme.tokens["Quorin.UiFont"]
        font.pixelSize: root.draft.fontSize
        color: ReaderLooks.fieldText
        selectionColor: Theme.tokens["Quorin.SelectionBrush"]
        selectedTextColor: ReaderLooks.fieldText
        background: null
        // A password field shows one bullet per character; the typing itself goes to the draft.
        opacity: root.draft.password ? 0 : 1
        text: root.draft.text
        onTextChanged: if (text !== root.draft.text) root.draft.text = text
        B.ToolTip.visible: hovered && root.draft.tooltip !== ""
        B.ToolTip.text: root.draft.tooltip
        Accessible.name: root.draft.tooltip

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                root.reader.commitFieldDraft(true)
            } else if (event.key === Qt.Key_Escape) {
                root.reader.cancelFieldDraftCommand.execute()
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (root.draft.multiline && !(event.modifiers & Qt.ControlModifier))
                    return
                root.reader.commitFieldDraft(false)
            } else {
                return
            }
            event.accepted = true
        }
    }

    Text {
        objectName: "fieldDraftMask"
        anchors.fill: textBox
        anchors.leftMargin: textBox.leftPadding
        visible: root.draft.isText && root.draft.password
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: "\u2022".repeat(root.draft.text.length)
        font: textBox.font
        color: ReaderLooks.fieldText
    }

    ListView {
        id: choices

        objectName: "fieldDraftChoices"
        visible: root.draft.isChoice
        width: Math.max(root.width, 160)
        height: Math.min(contentHeight, 240)
        clip: true
        model: root.draft.options
        currentIndex: root.draft.optionIndex
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: root.draft.tooltip

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                root.draft.optionIndex = choices.currentIndex
                root.reader.commitFieldDraft(false)
            } else if (event.key === Qt.Key_Tab) {
                root.reader.commitFieldDraft(true)
            } else if (event.key === Qt.Key_Escape) {
                root.reader.cancelFieldDraftCommand.execute()
            } else {
                return
            }
            event.accepted = true
        }

        delegate: Rectangle {
            id: choice

            required property string modelData
            required property int index

            objectName: "fieldChoice" + index
            width: choices.width
            height: label.implicitHeight + 8
            color: index === choices.currentIndex ? Theme.tokens["Quorin.AccentBrush"] : ReaderLooks.paper

            Text {
                id: label

                x: 6
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: choice.modelData
                font.family: Theme.tokens["Quorin.UiFont"]
                font.pixelSize: Theme.tokens["Quorin.FontSizeBody"]
                color: choice.index === choices.currentIndex ? Theme.tokens["Quorin.OnAccentBrush"] : ReaderLooks.fieldText
            }
            TapHandler {
                onTapped: {
                    root.draft.optionIndex = choice.index
                    root.reader.commitFieldDraft(false)
                }
            }
        }
    }

    Rectangle {
        objectName: "fieldDraftProblem"
        visible: root.reader.fieldDraftProblem !== ""
        y: parent.height + 4
        width: Math.max(root.width, 220)
        height: problem.implicitHeight + 8
        radius: 3
        color: Theme.tokens["Quorin.SurfaceBrush"]
        border.width: 1
        border.color: Theme.tokens["Quorin.ErrorBrush"]

        Text {
            id: problem

            x: 6
            y: 4
            width: parent.width - 12
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.reader.fieldDraftProblem
            font.family: Theme.tokens["Quorin.UiFont"]
            font.pixelSize: Theme.tokens["Quorin.FontSizeCaption"]
            color: Theme.tokens["Quorin.TextPrimaryBrush"]
        }
    }
}
