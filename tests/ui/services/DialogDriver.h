#pragma once

#include "ui/QuickItems.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace vellix::testing {

using quorin::ui::FindItem;

// The visible window of that objectName, built by the dialog service, or null.
inline QQuickWindow *OpenWindowNamed(const QString &name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name && window->isVisible()) {
            return qobject_cast<QQuickWindow *>(window);
        }
    }
    return nullptr;
}

// Finds the open dialog window built by the dialog service and acts on it like a user.
inline QQuickWindow *OpenCodeDialog()
{
    return OpenWindowNamed(QStringLiteral("CodeDialog"));
}

// The open file chooser of the dialog service, or null.
inline QQuickWindow *OpenFileChooser()
{
    return OpenWindowNamed(QStringLiteral("FileChooser"));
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

// Types text into the dialog's focused item, one key press per character.
inline void TypeText(QQuickWindow *dialog, const QString &text)
{
    for (const QChar character : text) {
        const int key = character.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QGuiApplication::sendEvent(dialog, &press);
        QGuiApplication::sendEvent(dialog, &release);
    }
}

} // namespace vellix::testing
