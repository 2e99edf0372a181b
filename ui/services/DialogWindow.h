#pragma once

#include <QVariantMap>

#include <memory>

class QObject;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace quorin::ui::services::DialogWindow {

// Deletes a dialog window later: a dialog reports from inside its own QML handlers, which must not see it
// destroyed under them.
struct LaterDeleter {
    void operator()(QObject *window) const;
};
using Owned = std::unique_ptr<QQuickWindow, LaterDeleter>;

// The QML engine that built owner, for the dialogs shown over it. Throws InvalidOperationException when
// owner is null or was not built by QML.
[[nodiscard]] QQmlEngine &EngineOf(QQuickWindow *owner);

// The window that component makes with properties, in owner's context and mirrored as owner is
// ("rightToLeft"). Throws InvalidOperationException with the component's errors when it cannot be made.
[[nodiscard]] Owned Create(QQmlComponent &component, QVariantMap properties, QQuickWindow &owner);

// Shows dialog over owner: centred on it, above it, with the keyboard.
void ShowOver(QQuickWindow &dialog, QQuickWindow &owner);

} // namespace quorin::ui::services::DialogWindow
