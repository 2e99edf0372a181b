#pragma once

#include <QString>

class QQuickItem;

namespace quorin::ui {

// The item named name among item and its visual descendants, depth first; null when there is none.
// QML items are not always QObject children of the item they sit in, so the search follows the
// visual tree.
[[nodiscard]] QQuickItem *FindItem(QQuickItem *item, const QString &name);

} // namespace quorin::ui
