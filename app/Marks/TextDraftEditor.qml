pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit

// The text-box or note editor over its page ("textdraft") with the style toolbar above it
// ("texttools"). What is typed goes straight into the reader's draft; the style controls write the
// reader's text style, which the draft's font follows at once. Ctrl+Enter adds the text, Esc cancels.
// A note shows only Add and Cancel. Both parts take their own pointer and key input. Near the right or
// bottom edge of the page in sight, the toolbar and a note's editor move back inside it, and a new text
// box starts inside it.
Item {
    id: root

    // The reader's open TextDraft when it lies on this page, else null.
    required property QtObject draft
    required property QtObject reader
    // The scrolling canvas that shows the page; the editors stay inside the part of the page it shows.
    property Flickable view: null

    readonly property QtObject style: reader ? reader.notes?.textStyle ?? null : null
    readonly property bool isNote: draft ? draft.isNote : false
    // The part of the page in sight, in this layer's coordinates: the page within the canvas's viewport.
    readonly property rect shown: {
        // Not read from the draft: a new draft is placed by this rect while it arrives.
        if (view === null)
            return Qt.rect(0, 0, width, height)
        // Read so that scrolling and resizing, which move the viewport over the page, come back here.
        const moved = [view.contentX, view.contentY, view.width, view.height]
        const corner = moved.length > 0 ? view.mapToItem(root, 0, 0) : Qt.point(0, 0)
        const left = Math.max(0, corner.x)
        const top = Math.max(0, corner.y)
        return Qt.rect(left, top, Math.max(0, Math.min(width, corner.x + view.width) - left),
                       Math.max(0, Math.min(height, corner.y + view.height) - top))
    }

    function focusEditor() {
        box.forceActiveFocus()
    }

    // Whether a point of this layer lies on the editor frame or the toolbar.
    function covers(point: point): bool {
        if (draft === null)
            return false
        for (const part of [frame, toolbar]) {
            const at = mapToItem(part, point.x, point.y)
            if (at.x >= 0 && at.y >= 0 && at.x < part.width && at.y < part.height)
                return true
        }
        return false
    }

    // The start of a span of length size placed at wanted, moved so that it lies between first and last
    // (the start wins when the span is longer than the room).
    function within(wanted: real, size: real, first: real, last: real): real {
        return Math.max(first, Math.min(wanted, last - size))
    }

    function run(commandName: string) {
        const command = reader ? CommandPath.resolve(reader, commandName) : null
        if (command !== null && command.canExecute)
            command.execute(undefined)
    }

    objectName: "textDraftLayer"
    visible: draft !== null
    // A new text box goes where its frame shows: opened near the right or bottom edge of the part of the
    // page in sight, it starts far enough inside it for its frame.
    onDraftChanged: {
        if (draft !== null && draft.isTextBox && !draft.isEditing)
            draft.keepInside(shown.x + shown.width, shown.y + shown.height)
    }

    Rectangle {
        id: frame

        readonly property real padX: root.isNote ? 8 : 4
        readonly property real padY: root.isNote ? 6 : 3

        // Where the draft puts it; a note, whose editor stands apart from the mark, is kept on the page.
        readonly property real wantedX: (root.draft ? root.draft.left : 0) - 5
        readonly property real wantedY: (root.draft ? root.draft.top : 0) - 4

        objectName: "textdraft"
        x: root.isNote ? root.within(wantedX, width, root.shown.x, root.shown.right) : wantedX
        y: root.isNote ? root.within(wantedY, height, root.shown.y, root.shown.bottom) : wantedY
        width: Math.max(root.draft ? root.draft.minWidthDip : 0, box.width + 2 * padX)
        height: Math.max(root.draft ? root.draft.minHeightDip : 0, box.height + 2 * padY)
        radius: 3
        color: root.isNote ? ReaderLooks.noteFill : root.draft && root.draft.isEditing ? ReaderLooks.paper : ReaderLooks.veil
        border.width: 1.5
        border.color: root.isNote ? ReaderLooks.noteBorder : Theme.tokens["Quorin.AccentBrush"]

        B.TextArea {
            id: box

            readonly property real minWidth: root.draft ? root.draft.editorMinWidth : 120
            readonly property real maxWidth: root.draft ? root.draft.editorMaxWidth : 10000

            objectName: "textdraftbox"
            x: frame.padX
            y: frame.padY
            width: root.draft && root.draft.wraps ? maxWidth : Math.min(maxWidth, Math.max(minWidth, contentWidth + 4))
            padding: 0
            background: null
            textFormat: TextEdit.PlainText
            wrapMode: root.draft && root.draft.wraps ? TextEdit.Wrap : TextEdit.NoWrap
            text: root.draft ? root.draft.text : ""
            placeholderText: Tr.t("pdf.text.placeholder")
            placeholderTextColor: ReaderLooks.placeholder
            color: root.draft ? root.draft.foreground : "black"
            selectionColor: Theme.tokens["Quorin.SelectionBrush"]
            selectedTextColor: color
            font.family: root.isNote || !root.draft ? Theme.tokens["Quorin.UiFont"] : root.draft.fontFamily
            font.pixelSize: root.draft ? root.draft.fontSizeDip : 14
            font.weight: root.draft ? root.draft.fontWeight : Font.Normal
            font.italic: root.draft ? root.draft.italic : false
            Accessible.name: Tr.t("pdf.text.editor")
            onTextChanged: {
                if (root.draft && root.draft.text !== text)
                    root.draft.text = text
            }
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                    root.run("notes.addTextDraftCommand")
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    root.run("notes.cancelTextDraftCommand")
                    event.accepted = true
                }
            }
        }

        // The pointer inside the editor types and selects; it is not a press on the page.
        HoverHandler {
            cursorShape: Qt.IBeamCursor
        }
    }

    // A compact card, so that it fits in the room the draft keeps above the editor.
    Item {
        id: toolbar

        objectName: "texttools"
        // Over the editor, moved with it, and never past the right edge of the page in sight.
        x: root.within(frame.wantedX, width, root.shown.x, root.shown.right)
        y: Math.max(root.shown.y, (root.draft ? root.draft.toolbarTop : 0) + frame.y - frame.wantedY)
        z: 1
        width: tools.implicitWidth + 12
        height: tools.implicitHeight + 8

        Shadow {
            shadows: ReaderLooks.toolbarShadows
            radius: toolbarFill.radius
        }
        Rectangle {
            id: toolbarFill

            anchors.fill: parent
            radius: Theme.tokens["Quorin.RadiusMedium"]
            color: Theme.tokens["Quorin.SurfaceBrush"]
            border.width: 1
            border.color: Theme.tokens["Quorin.BorderBrush"]
        }
        HoverHandler {
            cursorShape: Qt.ArrowCursor
        }

        RowLayout {
            id: tools

            x: 6
            y: 4
            spacing: 4

            RowLayout {
                objectName: "textStyleControls"
                visible: !root.isNote
                spacing: 4

                FontChoice {
                    objectName: "textFont"
                    textStyle: root.style
                    Layout.preferredWidth: 118
                    Layout.preferredHeight: 30
                }
                NumericUpDown {
                    objectName: "textSize"
                    from: 4
                    to: 200
                    value: root.style ? Math.round(root.style.size) : 14
                    implicitWidth: 92
                    implicitHeight: 30
                    Accessible.name: Tr.t("pdf.text.size")
                    B.ToolTip.visible: hovered
                    B.ToolTip.text: Tr.t("pdf.text.size")
                    B.ToolTip.delay: 600
                    onValueModified: {
                        if (root.style)
                            root.style.sizeValue = value
                    }
                }
                ListBox {
                    objectName: "textColors"
                    classes: "swatches"
                    model: root.style ? root.style.swatches : []
                    currentIndex: root.style ? root.style.colorIndex : 0
                    Accessible.name: Tr.t("pdf.text.color")
                    Layout.alignment: Qt.AlignVCenter
                    onCurrentIndexChanged: {
                        if (root.style && currentIndex >= 0 && root.style.colorIndex !== currentIndex)
                            root.style.colorIndex = currentIndex
                    }
                    delegate: ListBoxItem {
                        id: swatch

                        required property color modelData

                        classes: "swatch"
                        Accessible.name: Tr.t("pdf.text.color") + " " + (index + 1)
                        contentItem: Rectangle {
                            implicitWidth: 16
                            implicitHeight: 16
                            radius: 8
                            color: swatch.modelData
                            // Dark colours stay visible on a dark toolbar.
                            border.width: 1
                            border.color: Theme.tokens["Quorin.BorderStrongBrush"]
                        }
                    }
                }
                ToggleButton {
                    objectName: "textBold"
                    classes: "tool"
                    text: "B"
                    font.weight: Font.Bold
                    checked: root.style ? root.style.bold : false
                    implicitWidth: 30
                    implicitHeight: 30
                    toolTip: Tr.t("pdf.text.bold")
                    Accessible.name: Tr.t("pdf.text.bold")
                    onClicked: {
                        if (root.style)
                            root.style.bold = checked
                    }
                }
                ToggleButton {
                    objectName: "textItalic"
                    classes: "tool"
                    text: "I"
                    font.italic: true
                    font.family: root.style ? root.style.familyFaces[1] : Theme.tokens["Quorin.UiFont"]
                    checked: root.style ? root.style.italic : false
                    implicitWidth: 30
                    implicitHeight: 30
                    toolTip: Tr.t("pdf.text.italic")
                    Accessible.name: Tr.t("pdf.text.italic")
                    onClicked: {
                        if (root.style)
                            root.style.italic = checked
                    }
                }
                Rectangle {
                    implicitWidth: 1
                    implicitHeight: 22
                    color: Theme.tokens["Quorin.BorderBrush"]
                    Layout.leftMargin: 2
                    Layout.rightMargin: 2
                }
            }
            Button {
                objectName: "textAdd"
                classes: "accent"
                text: Tr.t("pdf.text.add")
                iconGeometry: Theme.icon("Icon.CheckCircle")
                enabled: root.reader !== null && root.reader.notes?.addTextDraftCommand ? root.reader.notes.addTextDraftCommand.canExecute : false
                implicitHeight: 30
                leftPadding: 10
                rightPadding: 10
                toolTip: Tr.t("pdf.text.add.tip")
                Accessible.name: Tr.t("pdf.text.add")
                onClicked: root.run("notes.addTextDraftCommand")
            }
            Button {
                objectName: "textCancel"
                classes: "icon"
                iconGeometry: Theme.icon("Icon.Close")
                implicitWidth: 30
                implicitHeight: 30
                toolTip: Tr.t("pdf.text.cancel")
                Accessible.name: Tr.t("pdf.text.cancel")
                onClicked: root.run("notes.cancelTextDraftCommand")
            }
        }
    }
}
