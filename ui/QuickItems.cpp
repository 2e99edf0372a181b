/*
 * Searches a tree of visual items recursively by object name and stops at the first match.
 */
#include "ui/QuickItems.h"

#include <QQuickItem>

namespace quorin::ui {

QQuickItem *FindItem(QQuickItem *item, const QString &name)
{
    // Tested before the children, so a parent wins over a descendant of the same name; item must
    // not be null.
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = FindItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace quorin::ui
