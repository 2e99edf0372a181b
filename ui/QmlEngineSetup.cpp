/*
 * Creates QML objects from ready components only, and adds the embedded resource root to an
 * engine's import paths.
 */
#include "ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace quorin::ui {

QObject *CreateWithProperties(QQmlComponent &component, const QVariantMap &properties, QQmlContext *context)
{
    // A component that is still loading is not ready either, so it also gives null.
    return component.isReady() ? component.createWithInitialProperties(properties, context) : nullptr;
}

void ConfigureQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace quorin::ui
