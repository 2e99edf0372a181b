pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorin.Localization
import Quorin.Themes
import Lumivelle.Navigation
import Lumivelle.ReaderKit

// The zoom drop-down of the Home and View tabs: it reads the selected tab's zoom ("—" without a tab) and
// opens a menu of the three fit commands and the zoom presets. A preset applies its factor (its tag,
// read with a point as the decimal separator in every language) to the selected tab. Offered while the
// reader has one of the fit commands.
DropDownButton {
    id: root

    required property QtObject reader
    readonly property QtObject tab: reader ? reader.selectedDocument ?? null : null
    readonly property bool offered: fitWidth.command !== null || fitPage.command !== null || actualSize.command !== null
    // The presets zoom the selected tab; without one there is nothing to zoom.
    readonly property bool presetsOffered: tab !== null

    classes: "tool ribbon-small"
    text: tab ? tab.zoomText ?? "—" : "—"
    toolTip: Tr.t("pdf.zoom")
    Accessible.name: Tr.t("pdf.zoom")
    iconGeometry: Theme.icon("Icon.Search")
    visible: offered
    flyout: ContextMenu {
        objectName: root.objectName + ".menu"

        Entry { id: fitWidth; objectName: root.objectName + ".fitWidth"; commandName: "navigation.fitWidthCommand"; text: Tr.t("pdf.cmd.fitWidth"); gestureText: "Ctrl+2" }
        Entry { id: fitPage; objectName: root.objectName + ".fitPage"; commandName: "navigation.fitPageCommand"; text: Tr.t("pdf.cmd.fitPage"); gestureText: "Ctrl+0" }
        Entry { id: actualSize; objectName: root.objectName + ".actualSize"; commandName: "navigation.actualSizeCommand"; text: Tr.t("pdf.cmd.actualSize"); gestureText: "Ctrl+1" }
        B.MenuSeparator {
            visible: root.presetsOffered
            height: visible ? implicitHeight : 0
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.tokens["Quorin.BorderBrush"]
            }
        }
        Preset { text: "50%"; tag: "0.5" }
        Preset { text: "75%"; tag: "0.75" }
        Preset { text: "100%"; tag: "1" }
        Preset { text: "125%"; tag: "1.25" }
        Preset { text: "150%"; tag: "1.5" }
        Preset { text: "200%"; tag: "2" }
        Preset { text: "300%"; tag: "3" }
        Preset { text: "400%"; tag: "4" }
    }

    // A menu entry that runs a command of the reader, shown while the reader has it.
    component Entry: ContextMenuItem {
        property string commandName
        readonly property QtObject command: root.reader ? CommandPath.resolve(root.reader, commandName) : null

        visible: command !== null
        enabled: command !== null && command.canExecute
        onTriggered: command.execute(undefined)
    }

    component Preset: ContextMenuItem {
        property string tag

        objectName: root.objectName + ".preset" + tag
        visible: root.presetsOffered
        onTriggered: ZoomPreset.apply(root.tab, tag)
    }
}
