/*
 * Picks out PDF files by the ending of their names alone, without opening them.
 */
#include "app/Batch/PdfFolder.h"

#include <QDir>

namespace lumivelle::batch {

bool IsPdfName(const QString &name)
{
    return name.size() >= 4 && name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

QStringList PdfsIn(const QString &folder)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (IsPdfName(name)) {
            // entryList gives bare names, so the folder is put back in front.
            paths.push_back(dir.filePath(name));
        }
    }
    return paths;
}

} // namespace lumivelle::batch
