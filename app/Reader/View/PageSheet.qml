pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit
import Lumivelle.Marks

// One page on the canvas (the "sheet"): the paper with its shadow, the rendered page and, over it and
// in this order, the text selection, the search hits, the form-field boxes, the open field editor, the
// selection frame with its handles and the open text editor with its toolbar. Positions and sizes come from
// the page in DIP from the sheet's top-left corner. The layers take no pointer input, except the two
// editors: a press on any other is a press on the page.
Item {
    id: root

    // A PdfPageViewModel; null while the sheet waits in the page list for reuse.
    required property QtObject page
    // The reader page's view model, which reads the page's form fields and holds the open field and text
    // editors; null where the sheet shows a page outside the reader.
    property QtObject reader: null
    // The scrolling canvas that shows this sheet, which the text editors keep inside; null for none.
    property Flickable view: null

    readonly property QtObject textDraft: {
        const draft = reader ? reader.notes?.textDraft ?? null : null
        return draft !== null && page !== null && draft.page === page ? draft : null
    }

    readonly property var frame: page && page.hasFrame ? page.frame : null
    // The open field editor's draft when it lies on this page, else null.
    // The reader's forms feature, which reads the fields and holds the open field editor.
    readonly property QtObject forms: reader ? reader.forms ?? null : null
    readonly property QtObject shownDraft: forms !== null && page !== null && forms.fieldDraft !== undefined
                                           && forms.fieldDraft !== null && forms.fieldDraftPage === page
                                           ? forms.fieldDraft : null

    // Whether a point of the sheet lies in the open field editor, which takes its own presses.
    function inFieldDraft(x: real, y: real): bool {
        const editor = fieldDraftLayer.item
        if (editor === null)
            return false
        const at = editor.mapFromItem(root, x, y)
        return editor.contains(at) || (editor.childrenRect.width > 0 && at.x >= 0 && at.y >= 0
                                       && at.x <= editor.childrenRect.width && at.y <= editor.childrenRect.height)
    }

    function loadFields() {
        if (forms !== null && page !== null && forms.loadFields !== undefined)
            forms.loadFields(page)
    }

    // Whether a point of the sheet lies on the open text editor or its toolbar, which take their own
    // pointer input.
    function inTextDraft(x: real, y: real): bool {
        return textEditor.covers(mapToItem(textEditor, x, y))
    }

    objectName: page ? "sheet" + page.index : "spareSheet"
    width: page ? page.width : 0
    height: page ? page.height : 0
    Accessible.role: Accessible.Graphic
    Accessible.name: page ? page.automationName : ""

    onShownDraftChanged: fieldDraftLayer.load()
    onPageChanged: loadFields()
    // A zoom or a turn moves the field boxes.
    onWidthChanged: loadFields()
    Component.onCompleted: loadFields()

    SheetShadow {
        shadows: [{x: 0, y: 1, blur: 2, color: ReaderLooks.sheetShadowNear},
                  {x: 0, y: 6, blur: 20, color: ReaderLooks.sheetShadowFar}]
    }

    Rectangle {
        anchors.fill: parent
        color: ReaderLooks.paper
    }

    // A bitmap rendered for an earlier zoom is stretched to the sheet until its new render replaces it.
    PageImageItem {
        objectName: "pageImage"
        anchors.fill: parent
        page: root.page
    }

    Repeater {
        objectName: "selectionLayer"
        model: root.page ? root.page.selection : null

        delegate: Rectangle {
            required property var model

            objectName: "selection"
            x: model.left
            y: model.top
            width: model.width
            height: model.height
            // A light tint of the accent over the rendered text: the paper turns light blue while the type
            // stays near black. A pale selection colour at a higher opacity would wash the type out to grey.
            color: Theme.tokens["Quorin.AccentBrush"]
            opacity: 0.28
        }
    }

    Repeater {
        objectName: "hitLayer"
        model: root.page ? root.page.highlights : null

        delegate: Rectangle {
            required property var model

            objectName: model.isCurrent ? "currentHit" : "hit"
            x: model.left
            y: model.top
            width: model.width
            height: model.height
            radius: 2
            opacity: 0.55
            color: Theme.tokens[model.isCurrent ? "Quorin.FindCurrentBrush" : "Quorin.FindMatchBrush"]
            border.width: model.isCurrent ? 1.5 : 0
            border.color: Theme.tokens["Quorin.FindCurrentBorderBrush"]
        }
    }

    Repeater {
        objectName: "fieldLayer"
        model: root.page ? root.page.fieldBoxes : null

        delegate: Item {
            id: field

            required property var model

            objectName: "fieldBox"
            x: model.left
            y: model.top
            width: model.width
            height: model.height

            // Later states win: read-only over design mode over required.
            Rectangle {
                anchors.fill: parent
                radius: 2
                color: field.model.readOnly ? ReaderLooks.transparent
                       : field.model.designing ? ReaderLooks.fieldDesignFill : ReaderLooks.fieldFill
                border.width: field.model.designing ? 1.5 : 1
                border.color: field.model.readOnly ? ReaderLooks.fieldReadOnlyBorder
                              : field.model.designing ? ReaderLooks.fieldDesignBorder
                              : field.model.required ? ReaderLooks.fieldRequiredBorder : ReaderLooks.fieldBorder
            }
            // A narrow field's label stands beside it: the box does not clip.
            Text {
                objectName: "fieldLabel"
                visible: field.model.hasLabel
                x: field.model.labelLeft
                y: field.model.labelTop
                width: Math.min(implicitWidth, field.model.labelWidth)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: field.model.label
                font.family: Theme.tokens["Quorin.UiFont"]
                font.pixelSize: field.model.labelSize
                font.italic: !field.model.designing
                font.weight: field.model.designing ? Font.DemiBold : Font.Normal
                color: field.model.designing ? ReaderLooks.fieldLabelDesign : ReaderLooks.fieldLabel
            }
        }
    }

    // Loaded by address with its inputs: an inline component could not be made in a sheet that the page
    // list creates.
    Loader {
        id: fieldDraftLayer

        function load() {
            if (root.shownDraft !== null)
                setSource("qrc:/Lumivelle/Forms/FieldEditor.qml", {reader: root.forms, draft: root.shownDraft})
            else
                source = ""
        }

        objectName: "fieldDraftLayer"
    }

    Item {
        objectName: "frameLayer"
        visible: root.frame !== null
        x: root.frame ? root.frame.left : 0
        y: root.frame ? root.frame.top : 0
        width: root.frame ? root.frame.width : 0
        height: root.frame ? root.frame.height : 0

        // The line runs 3 DIP outside the selected item, edged on both sides by the colour that contrasts
        // with the accent, so that it stands out on a mark drawn in the accent's own hue.
        Rectangle {
            objectName: "markFrameOutline"
            anchors.fill: parent
            anchors.margins: -4
            radius: 3
            color: ReaderLooks.transparent
            border.width: 3
            border.color: Theme.tokens["Quorin.OnAccentBrush"]
        }
        Rectangle {
            objectName: "markFrame"
            anchors.fill: parent
            anchors.margins: -3
            radius: 2
            color: ReaderLooks.markFrameFill
            border.width: 1.5
            border.color: Theme.tokens["Quorin.AccentBrush"]
        }

        // Handles 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, each outer corner 5 DIP outside
        // the item's corner.
        Repeater {
            model: 4

            delegate: Rectangle {
                required property int index

                objectName: "handle" + index
                visible: root.frame !== null && root.frame.resizable
                width: 10
                height: 10
                radius: 5
                x: index === 1 || index === 2 ? parent.width + 5 - width : -5
                y: index >= 2 ? parent.height + 5 - height : -5
                color: ReaderLooks.paper
                border.width: 2
                border.color: Theme.tokens["Quorin.AccentBrush"]
            }
        }
    }

    TextDraftEditor {
        id: textEditor

        anchors.fill: parent
        draft: root.textDraft
        reader: root.reader
        view: root.view
    }

    Connections {
        target: root.reader ? root.reader.notes ?? null : null
        ignoreUnknownSignals: true

        function onTextDraftFocusRequested() {
            if (root.textDraft !== null)
                Qt.callLater(textEditor.focusEditor)
        }
    }
}
