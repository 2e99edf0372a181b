pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A context menu of the reader whose entries come and go with the commands the reader has: the view
// opens it only when some entry is shown, and before it opens it hides the separators that would open or close it or follow another one, so that only the
// groups shown are divided.
ContextMenu {
    id: root

    // Whether an item is part of the menu. `visible` cannot tell: it stays false until the menu is open,
    // and the separators are tidied just before.
    function isPart(item): bool {
        if (item.offered !== undefined)
            return item.offered
        if (item.shown !== undefined)
            return item.shown
        return (item.subMenu ?? null) !== null || item.visible
    }

    function tidySeparators() {
        let previous = null
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item.separatorShown !== undefined) {
                item.redundant = previous === null || previous.separatorShown !== undefined
                if (!item.redundant && item.shown)
                    previous = item
            } else if (isPart(item)) {
                previous = item
            }
        }
        if (previous !== null && previous.separatorShown !== undefined)
            previous.redundant = true
    }

    // Whether some entry would show: a menu of the commands the reader has may have none. A submenu
    // joins the menu only while it has entries.
    function hasEntries(): bool {
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item.offered === true || (item.subMenu ?? null) !== null)
                return true
        }
        return false
    }

    onAboutToShow: tidySeparators()
}
