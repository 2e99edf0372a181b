#include "tests/support/TestSupport.h"
#include "ui/QmlEngineSetup.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every module that a view of the program imports, from its QML files and from the QML written inside
// its C++ sources.
QSet<QString> ImportedModules()
{
    static const QRegularExpression importLine(QStringLiteral(R"(^\s*import\s+([A-Za-z][\w.]*))"),
                                               QRegularExpression::MultilineOption);
    QSet<QString> modules;
    for (const char *folder : {"/app", "/ui"}) {
        QDirIterator files(QStringLiteral(VELLIX_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.qml"), QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto found = importLine.globalMatch(text); found.hasNext();) {
                modules.insert(found.next().captured(1));
            }
        }
    }
    return modules;
}

// A module the program imports but this machine cannot provide breaks a view only when it is shown
// (Qt's own dialogs, for one, fail that way without their helper modules): each must resolve here.
TEST(QmlImportsTest, EveryImportedModuleResolves)
{
    const QSet<QString> modules = ImportedModules();
    ASSERT_TRUE(modules.contains(QStringLiteral("QtQuick")));
    QQmlEngine engine;
    quorin::ui::ConfigureQmlEngine(engine);
    for (const QString &module : modules) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import %1\nimport QtQml\nQtObject {}\n").arg(module).toUtf8(), QUrl());
        EXPECT_FALSE(component.isError()) << module.toStdString() << ": " << component.errorString().toStdString();
    }
}

} // namespace
