#include "ui/ObjectChangeRelay.h"

namespace quorin::ui {

ObjectChangeRelay::ObjectChangeRelay(QObject &item, const QList<int> &signalIndexes, Handler handler)
    : QObject(&item)
    , m_item(item)
    , m_handler(std::move(handler))
{
    const int slot = staticMetaObject.indexOfSlot("OnChanged()");
    for (const int signal : signalIndexes) {
        QMetaObject::connect(&item, signal, this, slot);
    }
}

void ObjectChangeRelay::OnChanged()
{
    // The relay receives from its one item only, so finding the signal looks at a handful of connections.
    m_handler(&m_item, senderSignalIndex());
}

} // namespace quorin::ui
