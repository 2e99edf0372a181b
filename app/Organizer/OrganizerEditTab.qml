pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit

// The organizer's Edit tab `EditTab`: the five page tools, each opening the page-tools panel under its
// button on its own tool (the five panels share the organizer's one set of page-edit options, whose
// Apply edits the selected cards, or all of them), and undo and redo.
RibbonTab {
    id: root

    required property QtObject organizer
    readonly property bool hasPages: organizer.hasPages ?? false

    objectName: "EditTab"

    RibbonGroup {
        objectName: "edit.page"
        titleKey: "pdf.ribbon.group.page"
        enabled: root.hasPages

        PageTool { objectName: "edit.crop"; tag: "0"; labelKey: "pdf.edit.crop"; tipKey: "pdf.edit.crop.tip"; iconKey: "Icon.Crop" }
        PageTool { objectName: "edit.resize"; tag: "1"; labelKey: "pdf.edit.resize"; tipKey: "pdf.edit.resize.tip"; iconKey: "Icon.Resize" }
    }
    RibbonGroup {
        objectName: "edit.stamps"
        titleKey: "pdf.ribbon.group.stamps"
        enabled: root.hasPages

        PageTool { objectName: "edit.numbers"; tag: "2"; labelKey: "pdf.edit.numbers"; tipKey: "pdf.edit.numbers.tip"; iconKey: "Icon.Hash" }
        PageTool { objectName: "edit.header"; tag: "3"; labelKey: "pdf.edit.header"; tipKey: "pdf.edit.header.tip"; iconKey: "Icon.Header" }
        PageTool { objectName: "edit.watermark"; tag: "4"; labelKey: "pdf.edit.watermark"; tipKey: "pdf.edit.watermark.tip"; iconKey: "Icon.Stamp" }
    }
    RibbonGroup {
        objectName: "edit.history"
        titleKey: "pdf.ribbon.group.undo"

        OrganizerUndoColumn {
            organizer: root.organizer
            prefix: "edit"
        }
    }

    // A page-tool button: opening its panel switches the shared options to the tool its tag names, so
    // the panel opens on the tool of its button, whichever panel was used last.
    component PageTool: RibbonDropDown {
        id: tool

        property string tag
        readonly property QtObject options: root.organizer.edit ?? null

        reader: root.organizer
        offered: options !== null
        large: true
        showsChevron: false
        flyoutClasses: "wide"
        flyoutWidth: panel.implicitWidth

        Connections {
            target: tool.flyout

            function onAboutToShow() {
                const index = /^\s*[+-]?\d+\s*$/.test(tool.tag) ? parseInt(tool.tag, 10) : NaN
                if (!isNaN(index))
                    tool.options.toolIndex = index
            }
        }

        PageEditPanel {
            id: panel

            objectName: tool.objectName + ".panel"
            options: tool.options
        }
    }
}
