pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit

// The Edit tab `EditTab`: typed text, editing the page's own content, links, comparison, the five page
// tools (each opens the page-tools panel under its button, on its own tool; the five panels share the
// reader's one set of page-edit options) and undo, redo and history. Every group needs a selected tab.
// When the reader asks for a page tool (through the ribbon), its button's panel opens, provided the
// button is on screen.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    // Opens the flyout of the page-tool button for index, when that button is shown.
    function openPageTool(index: int): void {
        const button = [crop, resize, numbers, header, watermark][index] ?? null
        if (button !== null && button.visible)
            button.open()
    }

    objectName: "EditTab"

    RibbonGroup {
        objectName: "edit.text"
        titleKey: "pdf.ribbon.group.text"
        enabled: root.hasSelection

        Toggle { objectName: "edit.addText"; large: true; flagName: "notes.isTextTool"; labelKey: "pdf.text.tool"; tipKey: "pdf.text.tool.tip"; iconKey: "Icon.TextBox" }
    }
    RibbonGroup {
        objectName: "edit.content"
        titleKey: "pdf.ribbon.group.content"
        enabled: root.hasSelection

        Toggle { objectName: "edit.editContent"; large: true; flagName: "content.isEditingContent"; labelKey: "pdf.content.edit"; tipKey: "pdf.content.edit.tip"; iconKey: "Icon.Cursor" }
        Toggle { objectName: "edit.addLink"; large: true; tag: "Link"; labelKey: "pdf.content.link"; tipKey: "pdf.content.link.tip"; iconKey: "Icon.External" }
        Command { objectName: "edit.compare"; large: true; commandName: "exporting.compareWithCommand"; labelKey: "pdf.compare.button"; tipKey: "pdf.compare.button.tip"; iconKey: "Icon.Compare" }
    }
    RibbonGroup {
        objectName: "edit.page"
        titleKey: "pdf.ribbon.group.page"
        enabled: root.hasSelection

        PageTool { id: crop; objectName: "edit.crop"; tag: "0"; labelKey: "pdf.edit.crop"; tipKey: "pdf.edit.crop.tip"; iconKey: "Icon.Crop" }
        PageTool { id: resize; objectName: "edit.resize"; tag: "1"; labelKey: "pdf.edit.resize"; tipKey: "pdf.edit.resize.tip"; iconKey: "Icon.Resize" }
    }
    RibbonGroup {
        objectName: "edit.stamps"
        titleKey: "pdf.ribbon.group.stamps"
        enabled: root.hasSelection

        PageTool { id: numbers; objectName: "edit.numbers"; tag: "2"; labelKey: "pdf.edit.numbers"; tipKey: "pdf.edit.numbers.tip"; iconKey: "Icon.Hash" }
        PageTool { id: header; objectName: "edit.header"; tag: "3"; labelKey: "pdf.edit.header"; tipKey: "pdf.edit.header.tip"; iconKey: "Icon.Header" }
        PageTool { id: watermark; objectName: "edit.watermark"; tag: "4"; labelKey: "pdf.edit.watermark"; tipKey: "pdf.edit.watermark.tip"; iconKey: "Icon.Stamp" }
    }
    RibbonGroup {
        objectName: "edit.undo"
        titleKey: "pdf.ribbon.group.undo"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "edit.undoEdit"; commandName: "editing.undoEditCommand"; labelKey: "pdf.org.undo"; tipKey: "pdf.reader.undo.tip"; iconKey: "Icon.Undo" }
            Command { objectName: "edit.redoEdit"; commandName: "editing.redoEditCommand"; labelKey: "pdf.org.redo"; tipKey: "pdf.reader.redo.tip"; iconKey: "Icon.Redo" }
            Command { objectName: "edit.history"; commandName: "versions.showHistoryCommand"; labelKey: "pdf.history.button"; tipKey: "pdf.history.tip"; iconKey: "Icon.Clock" }
        }
    }

    component Command: CommandButton {
        reader: root.reader
    }

    component Toggle: RibbonToggle {
        reader: root.reader
    }

    // A page-tool button: its tag is its tool's number; opening its panel switches the shared options to
    // that tool, so the panel always opens on the tool of its button.
    component PageTool: RibbonDropDown {
        id: tool

        property string tag
        readonly property QtObject options: root.reader?.editing?.edit ?? null

        reader: root.reader
        offered: options !== null
        large: true
        // Their labels take two lines; a chevron under them would run into the group's title.
        showsChevron: false
        flyoutClasses: "wide"
        flyoutWidth: panel.implicitWidth

        Connections {
            target: tool.flyout

            function onAboutToShow() {
                tool.options.toolIndex = parseInt(tool.tag, 10)
            }
        }

        PageEditPanel {
            id: panel

            objectName: tool.objectName + ".panel"
            options: tool.options
        }
    }
}
