pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit
import Lumivelle.Editing

// The page canvas's context menu: the selection and text entries, then the page, page-tool, view and
// print entries. An entry runs a command of the reader's view model and shows only while the view
// model offers that command (and while its own condition holds); it is enabled while the command can
// run. Separators show with the groups they divide. Key texts are display text only.
ReaderMenu {
    id: root

    required property QtObject viewModel

    readonly property QtObject tab: viewModel ? viewModel.selectedDocument ?? null : null
    readonly property bool hasTextSelection: tab !== null && (tab.hasTextSelection ?? false)
    readonly property bool offersEditTools: viewModel !== null && (viewModel.editing?.openEditToolCommand ?? null) !== null

    // A flag of the view model or, by a dotted path ("marks.hasSelectedMark"), of one of its features.
    function flag(name: string): bool {
        return CommandPath.resolve(viewModel, name) === true
    }

    objectName: "canvasMenu"

    Entry { objectName: "ctx.copy"; commandName: "search.copyCommand"; text: Tr.t("pdf.cmd.copy"); iconKey: "Icon.Copy"; gestureText: "Ctrl+C"; onlyWhen: true; enabledWhen: root.hasTextSelection }
    Entry { objectName: "ctx.selectPage"; commandName: "search.selectPageCommand"; text: Tr.t("pdf.cmd.selectPage"); iconKey: "Icon.TextBox"; gestureText: "Ctrl+A" }
    Entry { id: editMark; objectName: "ctx.editMark"; commandName: "notes.editMarkCommand"; text: Tr.t("pdf.mark.edit"); iconKey: "Icon.Edit"; onlyWhen: root.flag("marks.canEditSelectedMark") }
    Entry { id: textBorder; commandName: "marks.toggleTextBorderCommand"; text: Tr.t("pdf.textbox.ctx.border"); iconKey: "Icon.Square"; onlyWhen: root.flag("marks.isTextBoxSelected") }
    Entry { id: fitText; commandName: "marks.fitTextBoxCommand"; text: Tr.t("pdf.textbox.ctx.fit"); iconKey: "Icon.FitPage"; onlyWhen: root.flag("marks.isSizedTextBoxSelected") }
    Entry { id: duplicateMark; objectName: "ctx.duplicateMark"; commandName: "marks.duplicateMarkCommand"; text: Tr.t("pdf.textbox.ctx.duplicate"); iconKey: "Icon.Copy"; onlyWhen: root.flag("marks.hasSelectedMark") }
    Entry { id: deleteMark; objectName: "ctx.deleteMark"; commandName: "marks.deleteMarkCommand"; text: Tr.t("pdf.mark.deleteItem"); iconKey: "Icon.Delete"; gestureText: "Delete"; onlyWhen: root.flag("marks.hasSelectedMark") }
    Separator { objectName: "ctx.markGroupEnd"; shown: editMark.offered || textBorder.offered || fitText.offered || duplicateMark.offered || deleteMark.offered }
    Entry { id: editContent; commandName: "content.editContentTextCommand"; text: Tr.t("pdf.content.ctx.editText"); iconKey: "Icon.Edit"; onlyWhen: root.flag("content.isTextContentSelected") }
    Entry { id: replaceImage; commandName: "content.replaceContentImageCommand"; text: Tr.t("pdf.content.ctx.replaceImage"); iconKey: "Icon.Image"; onlyWhen: root.flag("content.isImageContentSelected") }
    Entry { id: deleteContent; commandName: "marks.deleteMarkCommand"; text: Tr.t("pdf.content.ctx.delete"); iconKey: "Icon.Delete"; gestureText: "Delete"; onlyWhen: root.flag("content.hasSelectedContent") }
    Entry { id: deleteLink; commandName: "marks.deleteMarkCommand"; text: Tr.t("pdf.content.ctx.deleteLink"); iconKey: "Icon.Delete"; gestureText: "Delete"; onlyWhen: root.flag("content.hasSelectedLink") }
    Caption { id: contentHint; shown: editContent.offered || replaceImage.offered || deleteContent.offered; text: Tr.t("pdf.content.ctx.hint") }
    Separator { shown: editContent.offered || replaceImage.offered || deleteContent.offered || deleteLink.offered || fieldGroup.shown }
    Entry { id: fillField; commandName: "forms.fillSelectedFieldCommand"; text: Tr.t("pdf.field.ctx.fill"); iconKey: "Icon.TextBox"; onlyWhen: root.flag("forms.hasSelectedField") }
    Entry { id: fieldProperties; commandName: "forms.fieldPropertiesCommand"; text: Tr.t("pdf.field.ctx.properties"); iconKey: "Icon.Edit"; onlyWhen: root.flag("forms.hasSelectedField") }
    Entry { id: resizeField; commandName: "forms.resizeFieldCommand"; text: Tr.t("pdf.field.ctx.size"); iconKey: "Icon.FitPage"; onlyWhen: root.flag("forms.hasSelectedField") }
    Entry { id: duplicateField; commandName: "forms.duplicateFieldCommand"; text: Tr.t("pdf.field.ctx.duplicate"); iconKey: "Icon.Copy"; onlyWhen: root.flag("forms.hasSelectedField") }
    Entry { id: deleteField; commandName: "marks.deleteMarkCommand"; text: Tr.t("pdf.field.ctx.delete"); iconKey: "Icon.Delete"; gestureText: "Delete"; onlyWhen: root.flag("forms.hasSelectedField") }
    Caption { id: fieldGroup; shown: fillField.offered || fieldProperties.offered || resizeField.offered || duplicateField.offered || deleteField.offered; text: Tr.t("pdf.field.ctx.hint") }
    Separator { shown: fieldGroup.shown }
    Entry { id: addText; commandName: "notes.addTextHereCommand"; text: Tr.t("pdf.text.here"); iconKey: "Icon.TextBox" }
    Entry { id: addNote; commandName: "notes.addNoteHereCommand"; text: Tr.t("pdf.mark.note.here"); iconKey: "Icon.Note" }
    Entry { id: highlight; objectName: "ctx.highlight"; commandName: "marks.highlightCommand"; text: Tr.t("pdf.mark.highlight"); iconKey: "Icon.Highlight"; onlyWhen: root.hasTextSelection }

    Separator { shown: rotateLeft.offered || rotateRight.offered }
    Entry { id: rotateLeft; objectName: "ctx.rotateLeft"; commandName: "editing.rotatePagesLeftCommand"; text: Tr.t("pdf.pages.rotateLeft"); iconKey: "Icon.RotateLeft"; LayoutMirroring.enabled: false }
    Entry { id: rotateRight; objectName: "ctx.rotateRight"; commandName: "editing.rotatePagesRightCommand"; text: Tr.t("pdf.pages.rotateRight"); iconKey: "Icon.RotateRight"; LayoutMirroring.enabled: false }
    Separator { shown: duplicatePages.offered || moveUp.offered || moveDown.offered || deletePages.offered }
    Entry { id: duplicatePages; objectName: "ctx.duplicatePages"; commandName: "editing.duplicatePagesCommand"; text: Tr.t("pdf.pages.duplicate"); iconKey: "Icon.Copy" }
    Entry { id: moveUp; commandName: "editing.movePagesUpCommand"; text: Tr.t("pdf.pages.moveUp"); iconKey: "Icon.ArrowUp" }
    Entry { id: moveDown; commandName: "editing.movePagesDownCommand"; text: Tr.t("pdf.pages.moveDown"); iconKey: "Icon.ArrowDown" }
    Entry { id: deletePages; objectName: "ctx.deletePages"; commandName: "editing.deletePagesCommand"; text: Tr.t("pdf.pages.delete"); iconKey: "Icon.Delete" }
    Separator { shown: insertBlank.offered || insertFile.offered || insertImages.offered || extract.offered }
    Entry { id: insertBlank; commandName: "editing.insertBlankPageCommand"; text: Tr.t("pdf.ctx.insertBlank"); iconKey: "Icon.FilePlus" }
    Entry { id: insertFile; commandName: "editing.insertFromFileCommand"; text: Tr.t("pdf.ctx.insertFile"); iconKey: "Icon.Import" }
    Entry { id: insertImages; commandName: "editing.insertImagesCommand"; text: Tr.t("pdf.ctx.insertImage"); iconKey: "Icon.Image" }
    Entry { id: extract; commandName: "editing.extractPagesCommand"; text: Tr.t("pdf.ctx.extract"); iconKey: "Icon.Download" }
    Separator { shown: root.offersEditTools }
    Separator { id: viewGroup; objectName: "ctx.viewGroup"; shown: zoomIn.offered || zoomOut.offered || fitWidth.offered || fitPage.offered }
    Entry { id: zoomIn; objectName: "ctx.zoomIn"; commandName: "navigation.zoomInCommand"; text: Tr.t("pdf.cmd.zoomIn"); iconKey: "Icon.ZoomIn" }
    Entry { id: zoomOut; objectName: "ctx.zoomOut"; commandName: "navigation.zoomOutCommand"; text: Tr.t("pdf.cmd.zoomOut"); iconKey: "Icon.ZoomOut" }
    Entry { id: fitWidth; objectName: "ctx.fitWidth"; commandName: "navigation.fitWidthCommand"; text: Tr.t("pdf.cmd.fitWidth"); iconKey: "Icon.FitWidth"; gestureText: "Ctrl+2" }
    Entry { id: fitPage; objectName: "ctx.fitPage"; commandName: "navigation.fitPageCommand"; text: Tr.t("pdf.cmd.fitPage"); iconKey: "Icon.FitPage"; gestureText: "Ctrl+0" }
    Separator { shown: print.offered }
    Entry { id: print; objectName: "ctx.print"; commandName: "printing.printCommand"; text: Tr.t("pdf.ribbon.print"); iconKey: "Icon.Printer"; gestureText: "Ctrl+P" }

    // The page tools' submenu joins the menu, before the view group, while the view model offers them.
    Instantiator {
        model: root.offersEditTools ? 1 : 0

        delegate: EditToolsMenu {
            objectName: "ctx.editPages"
            viewModel: root.viewModel
        }

        onObjectAdded: (index, menu) => {
            for (let i = 0; i < root.count; ++i) {
                if (root.itemAt(i) === viewGroup) {
                    root.insertMenu(i, menu)
                    return
                }
            }
        }
        onObjectRemoved: (index, menu) => root.removeMenu(menu)
    }

    component Entry: CommandMenuItem {
        viewModel: root.viewModel
    }

    component Separator: CommandMenuSeparator {}

    // A line that explains how to move the selected item; it runs nothing.
    component Caption: TextBlock {
        property bool shown: true

        visible: shown
        height: visible ? implicitHeight : 0
        classes: "caption"
        leftPadding: 12
        rightPadding: 12
        topPadding: 2
        bottomPadding: 4
        width: 260
        wrapMode: Text.Wrap
    }
}
