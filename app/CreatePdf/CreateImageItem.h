#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::creation {

// One picture of the create-PDF dialog's list: its file and, once decoded in the background, a small
// preview. UI thread only.
class CreateImageItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the create-PDF dialog's model")
    Q_PROPERTY(QString path READ Path CONSTANT)
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QImage thumbnail READ Thumbnail NOTIFY ThumbnailChanged)

public:
    explicit CreateImageItem(QString path, QObject *parent = nullptr);

    [[nodiscard]] const QString &Path() const { return m_path; }
    // The file name with its extension.
    [[nodiscard]] QString Name() const;
    [[nodiscard]] const QImage &Thumbnail() const { return m_thumbnail; }
    void SetThumbnail(const QImage &value);
    // Drops the preview, so that its pixels are freed while the item stays listed.
    void ReleaseThumbnail() { SetThumbnail({}); }

Q_SIGNALS:
    void ThumbnailChanged();

private:
    const QString m_path;
    QImage m_thumbnail;
};

} // namespace lumivelle::creation
