/*
 * Pairs a picture's path with a replaceable preview and signals when the preview changes.
 */
#include "app/CreatePdf/CreateImageItem.h"

#include <QFileInfo>

namespace lumivelle::creation {

CreateImageItem::CreateImageItem(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{ }

QString CreateImageItem::Name() const
{
    return QFileInfo(m_path).fileName();
}

void CreateImageItem::SetThumbnail(const QImage &value)
{
    // The keys identify image data without comparing pixels. Null images share a key, so releasing
    // an empty preview emits nothing.
    if (m_thumbnail.cacheKey() == value.cacheKey()) {
        return;
    }
    m_thumbnail = value;
    Q_EMIT ThumbnailChanged();
}

} // namespace lumivelle::creation
