#include "ui/QmlEngineSetup.h"

#include <QQmlEngine>

namespace quorin::ui {

void ConfigureQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace quorin::ui
