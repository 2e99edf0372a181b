// Compiled into every program that links quorin_ui_modules: pulls in the static QML module plugins so
// that their types register when a view imports them.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorin_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(Quorin_UpdatesPlugin)
