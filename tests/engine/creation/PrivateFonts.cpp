#include "tests/engine/creation/PrivateFonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace vellix::testing {

namespace {

constexpr const char *fontFolders[] = {
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/opentype/dancingscript",
};

QString Install()
{
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    QString config = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    for (const char *fonts : fontFolders) {
        config += QStringLiteral("  <dir>%1</dir>\n").arg(QString::fromUtf8(fonts));
    }
    // The system's metric aliases (Arial to Liberation Sans and the like) and generic families ("emoji")
    // apply here as they do for the application, so that a family rule that trusts substitutes fails here.
    for (const char *rules : {"30-metric-aliases.conf", "45-generic.conf", "60-generic.conf"}) {
        config += QStringLiteral("  <include ignore_missing=\"yes\">/etc/fonts/conf.d/%1</include>\n")
                      .arg(QString::fromUtf8(rules));
    }
    // New caches go to the private folder; the system's caches of the same folders are read when still valid,
    // which spares every test process a scan of the font files.
    config += QStringLiteral("  <cachedir>%1</cachedir>\n  <cachedir>/var/cache/fontconfig</cachedir>\n</fontconfig>\n")
                  .arg(folder.filePath(QStringLiteral("cache")));
    const QString path = folder.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        return {};
    }
    file.close();
    setenv("FONTCONFIG_FILE", QFile::encodeName(path).constData(), 1);
    return path;
}

const QString installed = Install();

} // namespace

QString PrivateFontConfigFile()
{
    return installed;
}

} // namespace vellix::testing
