#pragma once

#include <QVariantMap>

class QObject;
class QQmlComponent;
class QQmlContext;
class QQmlEngine;

namespace quorin::ui {

// Makes the compiled QML modules of the UI layer importable by engine: they live under qrc:/, which
// Qt 6.4 does not search by default.
void ConfigureQmlEngine(QQmlEngine &engine);

// The component's object with its initial properties, made in context (the engine's root context when
// null); null when the component did not load or the object could not be made, as its errorString says.
// Qt 6.4 crashes when asked to create from a component that failed to load, so that is checked first.
[[nodiscard]] QObject *CreateWithProperties(
    QQmlComponent &component, const QVariantMap &properties, QQmlContext *context = nullptr);

} // namespace quorin::ui
