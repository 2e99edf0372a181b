/*
 * Derives the name, folder and size shown for a listed file from its stored path, asking the disk
 * for the size at each call.
 */
#include "app/Batch/BatchFile.h"

#include "app/ToolDialogs/CompressViewModel.h"

#include <QFileInfo>

namespace lumivelle::batch {

BatchFile::BatchFile(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{ }

QString BatchFile::Name() const
{
    return QFileInfo(m_path).fileName();
}

QString BatchFile::Folder() const
{
    // "/a.pdf" gives "/", "a.pdf" gives an empty string.
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : m_path.left(slash));
}

QString BatchFile::Size() const
{
    const QFileInfo file(m_path);
    return file.isFile() ? tooldialogs::CompressViewModel::Size(file.size()) : QString();
}

} // namespace lumivelle::batch
