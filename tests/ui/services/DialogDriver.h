#pragma once

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace vellix::testing {

// Finds the open dialog window built by the dialog service and acts on it like a user.
inline QQuickWindow *OpenCodeDialog()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("CodeDialog") && window->isVisible()) {
            return qobject_cast<QQuickWindow *>(window);
        }
    }
    return nullptr;
}

// The item named name in the dialog, searching the visual tree (QML items are not always QObject
// children of the item they sit in). Null when there is none.
inline QQuickItem *FindItem(QQuickItem *item, const QString &name)
{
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

inline QObject *DialogPart(QQuickWindow *dialog, const char *name)
{
    return FindItem(dialog->contentItem(), QString::fromLatin1(name));
}

inline void PressKey(QQuickWindow *dialog, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QGuiApplication::sendEvent(dialog, &press);
    QGuiApplication::sendEvent(dialog, &release);
}

} // namespace vellix::testing
