pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes
import Lumivelle.ReaderKit
import Lumivelle.Navigation

// The Home tab: file actions, undo and history, clipboard, going to a page with the page-number box,
// zoom and presentation. Without a selected tab only New and Open can be used.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property QtObject tab: reader ? reader.selectedDocument ?? null : null
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "HomeTab"

    RibbonGroup {
        objectName: "home.file"
        titleKey: "pdf.ribbon.group.file"

        Command { objectName: "home.new"; large: true; commandName: "exporting.newDocumentCommand"; labelKey: "pdf.create.new"; tipKey: "pdf.create.tip"; iconKey: "Icon.FilePlus" }
        Command { objectName: "home.open"; large: true; commandName: "tabs.openCommand"; labelKey: "pdf.open"; tipKey: "pdf.cmd.open"; iconKey: "Icon.FolderOpen" }
        Command { objectName: "home.saveAs"; large: true; commandName: "editing.saveAsCommand"; enabledWhen: root.hasSelection; labelKey: "pdf.reader.saveAs"; tipKey: "pdf.reader.saveAs.tip"; iconKey: "Icon.Save" }
        RibbonColumn {
            enabled: root.hasSelection

            Command { objectName: "home.print"; commandName: "printing.printCommand"; labelKey: "pdf.ribbon.print"; tipKey: "pdf.cmd.print"; iconKey: "Icon.Printer" }
            Command { objectName: "home.close"; commandName: "tabs.closeCurrentCommand"; labelKey: "pdf.ribbon.close"; tipKey: "pdf.cmd.close"; iconKey: "Icon.Close" }
            Command { objectName: "home.organize"; commandName: "tabs.organizeCurrentCommand"; labelKey: "pdf.ribbon.organize"; tipKey: "pdf.cmd.organizeCurrent"; iconKey: "Icon.Apps" }
        }
    }
    RibbonGroup {
        objectName: "home.undo"
        titleKey: "pdf.ribbon.group.undo"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "home.undoEdit"; commandName: "editing.undoEditCommand"; labelKey: "pdf.org.undo"; tipKey: "pdf.reader.undo.tip"; iconKey: "Icon.Undo" }
            Command { objectName: "home.redoEdit"; commandName: "editing.redoEditCommand"; labelKey: "pdf.org.redo"; tipKey: "pdf.reader.redo.tip"; iconKey: "Icon.Redo" }
            Command { objectName: "home.history"; commandName: "versions.showHistoryCommand"; labelKey: "pdf.history.button"; tipKey: "pdf.history.tip"; iconKey: "Icon.Clock" }
        }
    }
    RibbonGroup {
        objectName: "home.clipboard"
        titleKey: "pdf.ribbon.group.clipboard"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "home.copy"; commandName: "search.copyCommand"; labelKey: "pdf.ribbon.copy"; tipKey: "pdf.cmd.copy"; iconKey: "Icon.Copy" }
            Command { objectName: "home.selectText"; commandName: "search.selectPageCommand"; labelKey: "pdf.ribbon.selectText"; tipKey: "pdf.cmd.selectPage"; iconKey: "Icon.TextBox" }
        }
    }
    RibbonGroup {
        objectName: "home.navigate"
        titleKey: "pdf.ribbon.group.navigate"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "home.previous"; commandName: "navigation.previousPageCommand"; labelKey: "pdf.ribbon.previous"; tipKey: "pdf.cmd.previousPage"; iconKey: "Icon.ArrowUp" }
            Command { objectName: "home.next"; commandName: "navigation.nextPageCommand"; labelKey: "pdf.ribbon.next"; tipKey: "pdf.cmd.nextPage"; iconKey: "Icon.ArrowDown" }
            PageNumberRow {
                reader: root.reader
            }
        }
        RibbonColumn {
            Command { objectName: "home.first"; commandName: "navigation.firstPageCommand"; labelKey: "pdf.ribbon.first"; tipKey: "pdf.cmd.firstPage"; iconKey: "Icon.PageFirst" }
            Command { objectName: "home.last"; commandName: "navigation.lastPageCommand"; labelKey: "pdf.ribbon.last"; tipKey: "pdf.cmd.lastPage"; iconKey: "Icon.PageLast" }
            Command { objectName: "home.goTo"; commandName: "navigation.goToPageCommand"; labelKey: "pdf.ribbon.goTo"; tipKey: "pdf.cmd.goToPage"; iconKey: "Icon.Hash" }
        }
    }
    RibbonGroup {
        objectName: "home.zoom"
        titleKey: "pdf.ribbon.group.zoom"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "home.zoomIn"; commandName: "navigation.zoomInCommand"; labelKey: "pdf.ribbon.zoomIn"; tipKey: "pdf.cmd.zoomIn"; iconKey: "Icon.ZoomIn" }
            Command { objectName: "home.zoomOut"; commandName: "navigation.zoomOutCommand"; labelKey: "pdf.ribbon.zoomOut"; tipKey: "pdf.cmd.zoomOut"; iconKey: "Icon.ZoomOut" }
            ZoomDropDown {
                objectName: "home.zoomMenu"
                reader: root.reader
            }
        }
        RibbonColumn {
            Command { objectName: "home.fitWidth"; commandName: "navigation.fitWidthCommand"; labelKey: "pdf.cmd.fitWidth"; tipKey: "pdf.cmd.fitWidth"; iconKey: "Icon.FitWidth" }
            Command { objectName: "home.fitPage"; commandName: "navigation.fitPageCommand"; labelKey: "pdf.cmd.fitPage"; tipKey: "pdf.cmd.fitPage"; iconKey: "Icon.FitPage" }
            Command { objectName: "home.actualSize"; commandName: "navigation.actualSizeCommand"; labelKey: "pdf.cmd.actualSize"; tipKey: "pdf.cmd.actualSize"; iconKey: "Icon.FileDocument" }
        }
    }
    RibbonGroup {
        objectName: "home.present"
        titleKey: "pdf.ribbon.group.present"
        enabled: root.hasSelection

        Command { objectName: "home.presentNow"; large: true; commandName: "panels.presentCommand"; labelKey: "pdf.ribbon.present"; tipKey: "pdf.cmd.present"; iconKey: "Icon.Present" }
    }

    component Command: CommandButton {
        reader: root.reader
    }
}
