pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit

// The organizer's Home tab: adding files, saving, extracting and splitting; undo and redo; the
// selection and starting over. Commands that change the cards wait while the organizer is busy.
RibbonTab {
    id: root

    required property QtObject organizer
    readonly property bool hasPages: organizer.hasPages ?? false
    readonly property bool idle: !(organizer.isBusy ?? false)

    objectName: "HomeTab"

    RibbonGroup {
        objectName: "home.file"
        titleKey: "pdf.ribbon.group.file"

        Command { objectName: "home.add"; large: true; commandName: "addFilesCommand"; enabledWhen: root.idle; labelKey: "pdf.org.add"; tipKey: "pdf.org.add.title"; iconKey: "Icon.Plus" }
        Command { objectName: "home.saveAs"; large: true; commandName: "saveAsCommand"; enabledWhen: root.organizer.canSave ?? false; labelKey: "pdf.org.save"; tipKey: "pdf.org.save.title"; iconKey: "Icon.Save" }
        Command { objectName: "home.extract"; large: true; commandName: "extractSelectedCommand"; enabledWhen: root.organizer.hasSelection ?? false; labelKey: "pdf.org.extract"; tipKey: "pdf.org.extract.tip"; iconKey: "Icon.Download" }
        SplitMenu {
            reader: root.organizer
            command: root.organizer.commands?.splitCommand ?? null
            choice: root.organizer.split
            large: true
            enabled: root.hasPages
        }
    }
    RibbonGroup {
        objectName: "home.history"
        titleKey: "pdf.ribbon.group.undo"

        OrganizerUndoColumn {
            organizer: root.organizer
            prefix: "home"
        }
    }
    RibbonGroup {
        objectName: "home.selection"
        titleKey: "pdf.ribbon.group.selection"
        enabled: root.hasPages

        RibbonColumn {
            Command { objectName: "home.selectAll"; commandName: "selectAllCommand"; labelKey: "pdf.org.selectAll"; tipKey: "pdf.org.selectAll"; iconKey: "Icon.CheckCircle" }
            Command { objectName: "home.selectNone"; commandName: "selectNoneCommand"; labelKey: "pdf.org.selectNone"; tipKey: "pdf.org.selectNone"; iconKey: "Icon.Close" }
            Command { objectName: "home.clear"; commandName: "clearCommand"; enabledWhen: root.idle; labelKey: "pdf.org.clear"; tipKey: "pdf.org.clear"; iconKey: "Icon.Refresh" }
        }
    }

    component Command: CommandButton {
        reader: root.organizer.commands ?? null
    }
}
