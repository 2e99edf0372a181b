#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace quorin::ui {

// Passes the change signals of one list item on to its list model, naming the item and the signal. A
// model connected to its items directly would have to ask Qt which item sent a signal, and Qt answers
// by walking every connection of the receiver: with hundreds of items (a manual's pages) a change of
// every item would cost time in the square of their number, all of it on the UI thread.
// A child of its item, so that it goes with the item; UI thread only.
class ObjectChangeRelay : public QObject
{
    Q_OBJECT
public:
    // Called with the item and the index of the signal it sent.
    using Handler = std::function<void(QObject *item, int signalIndex)>;

    // Connects the item's signals with the given indexes and becomes the item's child.
    ObjectChangeRelay(QObject &item, const QList<int> &signalIndexes, Handler handler);

private Q_SLOTS:
    void OnChanged();

private:
    QObject &m_item;
    Handler m_handler;
};

} // namespace quorin::ui
