pragma ComponentBehavior: Bound
import QtQuick
import Quorin.Themes

// A context menu of the reader whose entries come and go with the commands the reader has: before it
// opens it hides the separators that would open or close it or follow another one, so that only the
// groups shown are divided.
ContextMenu {
    id: root

    function tidySeparators() {
        let previous = null
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item.separatorShown !== undefined) {
                item.redundant = previous === null || previous.separatorShown !== undefined
                if (!item.redundant && item.shown)
                    previous = item
            } else if (item.visible) {
                previous = item
            }
        }
        if (previous !== null && previous.separatorShown !== undefined)
            previous.redundant = true
    }

    onAboutToShow: tidySeparators()
}
