#pragma once

#include <QString>

#include <functional>

class QObject;

namespace quorin::ui {

// Posts work to the UI thread (the thread of the application object), from any thread. The work runs
// later, inside the exception boundary, so a throwing lambda reaches the safety net instead of the event
// loop. Notifications to QML must be raised there.
void PostToUiThread(std::function<void()> work, QString where = QStringLiteral("posted UI work"));

// Posts work to the thread of context; the work is dropped when context is destroyed before it runs.
void PostTo(QObject *context, std::function<void()> work, QString where = QStringLiteral("posted UI work"));

} // namespace quorin::ui
