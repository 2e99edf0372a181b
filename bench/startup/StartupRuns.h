#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <zlib.h>

namespace vellix::bench {

// The long document the start-up benchmarks open: the manual of a package the setup installs (about 400
// pages, unpacked into folder), or the PDF that FIRST_PAGE_PDF names. Empty when there is none.
inline QString LongDocument(const QString &folder)
{
    const QString chosen
        = qEnvironmentVariable("FIRST_PAGE_PDF", QStringLiteral("/usr/share/doc/valgrind/valgrind_manual.pdf.gz"));
    if (!chosen.endsWith(QLatin1String(".gz"))) {
        return QFile::exists(chosen) ? chosen : QString();
    }
    gzFile packed = gzopen(QFile::encodeName(chosen).constData(), "rb");
    if (packed == nullptr) {
        return {};
    }
    const QString target = folder + QStringLiteral("/manual.pdf");
    QFile out(target);
    int read = 0;
    if (out.open(QIODevice::WriteOnly)) {
        char buffer[65536];
        while ((read = gzread(packed, buffer, sizeof buffer)) > 0) {
            out.write(buffer, read);
        }
    } else {
        read = -1;
    }
    gzclose(packed);
    return read == 0 ? target : QString();
}

// A private home for a started program that no earlier start has used: its data root (QUORIN_DATA_ROOT),
// its home and its own desktop folders, all below root.
inline QProcessEnvironment FreshProfile(const QString &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"home", "run", "data", "config", "cache"}) {
        QDir(root).mkpath(QString::fromLatin1(folder));
    }
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), root + QStringLiteral("/vellix"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    return environment;
}

} // namespace vellix::bench
