pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit
import Lumivelle.Marks
import Lumivelle.Signatures

// The Comment tab `CommentTab`: the pointer tools, text markup, drawing, stamps, the style of new and
// selected comments, and the actions on the selected item. Every group needs a selected tab.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "CommentTab"

    RibbonGroup {
        objectName: "comment.tools"
        titleKey: "pdf.ribbon.group.tools"
        enabled: root.hasSelection

        Tool { objectName: "comment.select"; large: true; tag: "Select"; labelKey: "pdf.mark.select"; tipKey: "pdf.mark.select.tip"; iconKey: "Icon.Cursor" }
        Tool { objectName: "comment.text"; large: true; tag: "Text"; labelKey: "pdf.mark.text"; tipKey: "pdf.mark.text.tip"; iconKey: "Icon.TextBox" }
        Tool { objectName: "comment.note"; large: true; tag: "Note"; labelKey: "pdf.mark.note"; tipKey: "pdf.mark.note.tip"; iconKey: "Icon.Note" }
    }
    RibbonGroup {
        objectName: "comment.markup"
        titleKey: "pdf.ribbon.group.markup"
        enabled: root.hasSelection

        Tool { objectName: "comment.highlight"; large: true; tag: "Highlight"; labelKey: "pdf.mark.highlight"; tipKey: "pdf.mark.highlight.tip"; iconKey: "Icon.Highlight" }
        RibbonColumn {
            Tool { objectName: "comment.underline"; tag: "Underline"; labelKey: "pdf.mark.underline"; tipKey: "pdf.mark.underline.tip"; iconKey: "Icon.Underline" }
            Tool { objectName: "comment.strike"; tag: "StrikeOut"; labelKey: "pdf.mark.strike"; tipKey: "pdf.mark.strike.tip"; iconKey: "Icon.Strikethrough" }
        }
    }
    RibbonGroup {
        objectName: "comment.draw"
        titleKey: "pdf.ribbon.group.draw"
        enabled: root.hasSelection

        Tool { objectName: "comment.pen"; large: true; tag: "Pen"; labelKey: "pdf.mark.pen"; tipKey: "pdf.mark.pen.tip"; iconKey: "Icon.Draw" }
        RibbonColumn {
            Tool { objectName: "comment.rect"; tag: "Rectangle"; labelKey: "pdf.mark.rect"; tipKey: "pdf.mark.rect.tip"; iconKey: "Icon.Square" }
            Tool { objectName: "comment.ellipse"; tag: "Ellipse"; labelKey: "pdf.mark.ellipse"; tipKey: "pdf.mark.ellipse.tip"; iconKey: "Icon.Circle" }
        }
        RibbonColumn {
            Tool { objectName: "comment.line"; tag: "Line"; labelKey: "pdf.mark.line"; tipKey: "pdf.mark.line.tip"; iconKey: "Icon.Line" }
            Tool { objectName: "comment.arrow"; tag: "Arrow"; labelKey: "pdf.mark.arrow"; tipKey: "pdf.mark.arrow.tip"; iconKey: "Icon.ArrowDiagonal" }
        }
    }
    RibbonGroup {
        objectName: "comment.stamps"
        titleKey: "pdf.ribbon.group.stamp"
        enabled: root.hasSelection

        StampMenu {
            reader: root.reader
        }
    }
    RibbonGroup {
        objectName: "comment.style"
        titleKey: "pdf.ribbon.group.style"
        enabled: root.hasSelection

        StyleMenu {
            reader: root.reader
        }
    }
    RibbonGroup {
        objectName: "comment.item"
        titleKey: "pdf.ribbon.group.item"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "comment.edit"; commandName: "notes.editMarkCommand"; labelKey: "pdf.mark.edit"; tipKey: "pdf.mark.edit.tip"; iconKey: "Icon.Edit" }
            Command { objectName: "comment.delete"; commandName: "marks.deleteMarkCommand"; labelKey: "pdf.mark.delete"; tipKey: "pdf.mark.delete.tip"; iconKey: "Icon.Delete" }
            Command { objectName: "comment.undo"; commandName: "editing.undoEditCommand"; labelKey: "pdf.org.undo"; tipKey: "pdf.reader.undo.tip"; iconKey: "Icon.Undo" }
        }
    }

    component Command: CommandButton {
        reader: root.reader
    }

    component Tool: RibbonToggle {
        reader: root.reader
    }
}
