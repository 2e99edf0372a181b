pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Reader
import Lumivelle.ReaderKit
import Lumivelle.Editing

// The thumbnail list's context menu: the page operations of the reader, which act on the selected
// pages (or the current page when none is selected). Only the operations the reader has are offered;
// the key texts are display text only.
ReaderMenu {
    id: root

    required property QtObject viewModel

    readonly property bool offersEditTools: viewModel !== null && (viewModel.editing?.openEditToolCommand ?? null) !== null

    objectName: "thumbMenu"

    Entry { objectName: "thumbMenu.rotateLeft"; commandName: "editing.rotatePagesLeftCommand"; text: Tr.t("pdf.pages.rotateLeft"); iconKey: "Icon.RotateLeft"; LayoutMirroring.enabled: false }
    Entry { objectName: "thumbMenu.rotateRight"; commandName: "editing.rotatePagesRightCommand"; text: Tr.t("pdf.pages.rotateRight"); iconKey: "Icon.RotateRight"; LayoutMirroring.enabled: false }
    CommandMenuSeparator {}
    Entry { objectName: "thumbMenu.duplicate"; commandName: "editing.duplicatePagesCommand"; text: Tr.t("pdf.pages.duplicate"); iconKey: "Icon.Copy" }
    Entry { objectName: "thumbMenu.moveUp"; commandName: "editing.movePagesUpCommand"; text: Tr.t("pdf.pages.moveUp"); iconKey: "Icon.ArrowUp" }
    Entry { objectName: "thumbMenu.moveDown"; commandName: "editing.movePagesDownCommand"; text: Tr.t("pdf.pages.moveDown"); iconKey: "Icon.ArrowDown" }
    Entry { objectName: "thumbMenu.delete"; commandName: "editing.deletePagesCommand"; text: Tr.t("pdf.pages.delete"); iconKey: "Icon.Delete"; gestureText: "Delete" }
    CommandMenuSeparator {}
    Entry { objectName: "thumbMenu.insertBlank"; commandName: "editing.insertBlankPageCommand"; text: Tr.t("pdf.ctx.insertBlank"); iconKey: "Icon.FilePlus" }
    Entry { objectName: "thumbMenu.insertFile"; commandName: "editing.insertFromFileCommand"; text: Tr.t("pdf.ctx.insertFile"); iconKey: "Icon.Import" }
    Entry { objectName: "thumbMenu.insertImages"; commandName: "editing.insertImagesCommand"; text: Tr.t("pdf.ctx.insertImage"); iconKey: "Icon.Image" }
    Entry { objectName: "thumbMenu.extract"; commandName: "editing.extractPagesCommand"; text: Tr.t("pdf.ctx.extract"); iconKey: "Icon.Download" }
    CommandMenuSeparator { shown: root.offersEditTools }
    CommandMenuSeparator { id: selectGroup }
    Entry { objectName: "thumbMenu.selectAll"; commandName: "editing.selectAllPagesCommand"; text: Tr.t("pdf.ctx.selectAll"); iconKey: "Icon.CheckCircle"; gestureText: "Ctrl+A" }

    // The page tools' submenu joins the menu between its two last separators while the reader offers
    // the tools.
    Instantiator {
        model: root.offersEditTools ? 1 : 0

        delegate: EditToolsMenu {
            objectName: "thumbMenu.editPages"
            viewModel: root.viewModel
        }

        onObjectAdded: (index, menu) => {
            for (let i = 0; i < root.count; ++i) {
                if (root.itemAt(i) === selectGroup) {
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
}
