pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorin.Themes
import Lumivelle.ReaderKit
import Lumivelle.Navigation

// The View tab: zoom, one-page layout, presentation and a window of its own, turning the view, and the
// side panels. Every group needs a selected tab.
RibbonTab {
    id: root

    required property QtObject reader
    readonly property QtObject tab: reader ? reader.selectedDocument ?? null : null
    readonly property bool hasSelection: reader ? reader.hasSelection ?? false : false

    objectName: "ViewTab"

    RibbonGroup {
        objectName: "view.zoom"
        titleKey: "pdf.ribbon.group.zoom"
        enabled: root.hasSelection

        RibbonColumn {
            Command { objectName: "view.zoomIn"; commandName: "navigation.zoomInCommand"; labelKey: "pdf.ribbon.zoomIn"; tipKey: "pdf.cmd.zoomIn"; iconKey: "Icon.ZoomIn" }
            Command { objectName: "view.zoomOut"; commandName: "navigation.zoomOutCommand"; labelKey: "pdf.ribbon.zoomOut"; tipKey: "pdf.cmd.zoomOut"; iconKey: "Icon.ZoomOut" }
            ZoomDropDown {
                objectName: "view.zoomMenu"
                reader: root.reader
            }
        }
        RibbonColumn {
            Command { objectName: "view.fitWidth"; commandName: "navigation.fitWidthCommand"; labelKey: "pdf.cmd.fitWidth"; tipKey: "pdf.cmd.fitWidth"; iconKey: "Icon.FitWidth" }
            Command { objectName: "view.fitPage"; commandName: "navigation.fitPageCommand"; labelKey: "pdf.cmd.fitPage"; tipKey: "pdf.cmd.fitPage"; iconKey: "Icon.FitPage" }
            Command { objectName: "view.actualSize"; commandName: "navigation.actualSizeCommand"; labelKey: "pdf.cmd.actualSize"; tipKey: "pdf.cmd.actualSize"; iconKey: "Icon.FileDocument" }
        }
    }
    RibbonGroup {
        objectName: "view.layout"
        titleKey: "pdf.ribbon.group.layout"
        enabled: root.hasSelection

        Toggle { objectName: "view.singlePage"; large: true; commandName: "navigation.toggleSinglePageCommand"; pressedWhen: root.tab ? root.tab.isSinglePage ?? false : false; labelKey: "pdf.ribbon.singlePage"; tipKey: "pdf.cmd.singlePage"; iconKey: "Icon.File" }
        Command { objectName: "view.present"; large: true; commandName: "panels.presentCommand"; labelKey: "pdf.ribbon.present"; tipKey: "pdf.cmd.present"; iconKey: "Icon.Present" }
        Command { objectName: "view.newWindow"; large: true; commandName: "tabs.openInNewWindowCommand"; parameter: null; labelKey: "pdf.ribbon.newWindow"; tipKey: "pdf.tab.newWindow.tip"; iconKey: "Icon.External" }
    }
    RibbonGroup {
        objectName: "view.rotate"
        titleKey: "pdf.ribbon.group.rotateView"
        enabled: root.hasSelection

        RibbonColumn {
            // Turning arrows keep their direction in right-to-left languages.
            Command { objectName: "view.turnLeft"; commandName: "navigation.rotateCounterclockwiseCommand"; labelKey: "pdf.ribbon.viewLeft"; tipKey: "pdf.cmd.rotateBack"; iconKey: "Icon.RotateLeft"; LayoutMirroring.enabled: false }
            Command { objectName: "view.turnRight"; commandName: "navigation.rotateClockwiseCommand"; labelKey: "pdf.ribbon.viewRight"; tipKey: "pdf.cmd.rotate"; iconKey: "Icon.RotateRight"; LayoutMirroring.enabled: false }
        }
    }
    RibbonGroup {
        objectName: "view.panels"
        titleKey: "pdf.ribbon.group.panels"
        enabled: root.hasSelection

        RibbonColumn {
            Toggle { objectName: "view.thumbnails"; flagName: "panels.showThumbnails"; labelKey: "pdf.panel.pages"; tipKey: "pdf.cmd.thumbnails"; iconKey: "Icon.Apps" }
            Command { objectName: "view.bookmarks"; commandName: "panels.showBookmarksCommand"; labelKey: "pdf.panel.bookmarks"; tipKey: "pdf.cmd.bookmarks"; iconKey: "Icon.Tree" }
            Toggle { objectName: "view.properties"; flagName: "panels.showProperties"; labelKey: "pdf.cmd.properties"; tipKey: "pdf.cmd.properties"; iconKey: "Icon.Info" }
        }
    }

    component Command: CommandButton {
        reader: root.reader
    }

    component Toggle: RibbonToggle {
        reader: root.reader
    }
}
