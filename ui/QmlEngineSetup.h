#pragma once

class QQmlEngine;

namespace quorin::ui {

// Makes the compiled QML modules of the UI layer importable by engine: they live under qrc:/, which
// Qt 6.4 does not search by default.
void ConfigureQmlEngine(QQmlEngine &engine);

} // namespace quorin::ui
