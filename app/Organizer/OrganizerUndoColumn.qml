pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes
import Lumivelle.ReaderKit

// Undo and redo of the organizer's cards, one above the other; shown in the Home and the Edit tab. They
// wait while the organizer is busy, whose work expects the cards as they are.
RibbonColumn {
    id: root

    required property QtObject organizer
    // Names the buttons apart in each tab.
    required property string prefix
    readonly property bool idle: !(organizer.isBusy ?? false)

    CommandButton { objectName: root.prefix + ".undo"; reader: root.organizer.commands ?? null; commandName: "undoCommand"; enabledWhen: root.idle; labelKey: "pdf.org.undo"; tipKey: "pdf.org.undo"; iconKey: "Icon.Undo" }
    CommandButton { objectName: root.prefix + ".redo"; reader: root.organizer.commands ?? null; commandName: "redoCommand"; enabledWhen: root.idle; labelKey: "pdf.org.redo"; tipKey: "pdf.org.redo"; iconKey: "Icon.Redo" }
}
