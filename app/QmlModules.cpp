// Compiled into every program that links the application: pulls in the application's static QML module
// plugins so that their types register when a view imports them.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumivelle_WelcomePlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_ReaderPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_PrintingPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_VersionsPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_FieldPropertiesPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_HandSignaturesPlugin)
Q_IMPORT_QML_PLUGIN(Lumivelle_ToolDialogsPlugin)
