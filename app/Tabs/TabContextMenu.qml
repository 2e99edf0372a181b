pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Localization
import Quorin.Themes
import Lumivelle.ReaderKit
import Lumivelle.Tabs

// The context menu of a document tab: save and print, the close entries, a window of its own, pin,
// and the file's path, folder and properties. Every entry runs a reader command with the tab as its
// parameter. openFor fills it for the tab under the pointer at each opening; the bulk close entries are
// enabled only when they would close some tab that is not pinned, and "Show in folder" only for a file
// of the user's (not one in the application's own folders).
ContextMenu {
    id: root

    required property QtObject viewModel
    required property TabStripState strip

    // The tab the menu was opened for; null while it is closed.
    property QtObject tab: null
    property bool canCloseOthers: false
    property bool canCloseToTheRight: false
    property bool canCloseAll: false
    property bool canReveal: false

    // Opens the menu for an open tab, below anchor when given (the keyboard's way), else at the pointer;
    // returns whether it opened (no menu without a view model or for a tab that is no longer open).
    function openFor(target: QtObject, anchor: Item): bool {
        if (viewModel === null || !strip.isListed(target))
            return false
        tab = target
        canCloseOthers = strip.canCloseOthers(target)
        canCloseToTheRight = strip.canCloseToTheRight(target)
        canCloseAll = strip.canCloseAll()
        canReveal = viewModel.tabs.canRevealTab(target)
        if (anchor !== null)
            popup(anchor, 0, anchor.height)
        else
            popup()
        return true
    }

    objectName: "tabMenu"
    onClosed: tab = null

    Entry { objectName: "tabMenu.saveAs"; commandName: "editing.saveTabAsCommand"; text: Tr.t("pdf.tab.saveAs"); iconKey: "Icon.Save"; gestureText: "Ctrl+S" }
    Entry { objectName: "tabMenu.print"; commandName: "printing.printTabCommand"; text: Tr.t("pdf.tab.print"); iconKey: "Icon.Printer"; gestureText: "Ctrl+P" }
    CommandMenuSeparator {}
    Entry { objectName: "tabMenu.close"; commandName: "tabs.closeCommand"; text: Tr.t("pdf.tab.close"); iconKey: "Icon.Close"; gestureText: "Ctrl+W" }
    Entry { objectName: "tabMenu.closeOthers"; commandName: "tabs.closeOthersCommand"; text: Tr.t("pdf.tab.closeOthers"); enabledWhen: root.canCloseOthers }
    Entry { objectName: "tabMenu.closeRight"; commandName: "tabs.closeToTheRightCommand"; text: Tr.t("pdf.tab.closeRight"); enabledWhen: root.canCloseToTheRight }
    Entry { objectName: "tabMenu.closeAll"; commandName: "tabs.closeAllCommand"; parameter: undefined; text: Tr.t("pdf.tab.closeAll"); enabledWhen: root.canCloseAll }
    CommandMenuSeparator {}
    Entry { objectName: "tabMenu.newWindow"; commandName: "tabs.openInNewWindowCommand"; text: Tr.t("pdf.tab.newWindow"); iconKey: "Icon.External" }
    CommandMenuSeparator {}
    Entry {
        readonly property bool pinned: root.tab !== null && root.tab.isPinned

        objectName: "tabMenu.pin"
        commandName: "tabs.togglePinCommand"
        text: Tr.t(pinned ? "pdf.tab.unpin" : "pdf.tab.pin")
        iconKey: pinned ? "Icon.PinOff" : "Icon.Pin"
    }
    CommandMenuSeparator {}
    Entry { objectName: "tabMenu.copyPath"; commandName: "tabs.copyTabPathCommand"; text: Tr.t("pdf.tab.copyPath"); iconKey: "Icon.Copy" }
    Entry { objectName: "tabMenu.reveal"; commandName: "tabs.revealTabCommand"; text: Tr.t("pdf.tab.reveal"); iconKey: "Icon.FolderOpen"; enabledWhen: root.canReveal }
    Entry { objectName: "tabMenu.properties"; commandName: "tabs.showTabPropertiesCommand"; text: Tr.t("pdf.tab.properties"); iconKey: "Icon.Info"; gestureText: "Ctrl+D" }

    // An entry for the menu's tab: the tab is its command's parameter.
    component Entry: CommandMenuItem {
        viewModel: root.viewModel
        parameter: root.tab
    }
}
