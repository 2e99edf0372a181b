#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui::themes {

// Shows an image made in C++ (a rendered page, a preview, a thumbnail), uploaded as a texture once per
// image. It is stretched to the item, or with crop set scaled uniformly to fill the item, the overflow cut
// off evenly on both sides. Without an image it draws nothing, so what lies behind it shows.
class ImageView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ Image WRITE SetImage NOTIFY ImageChanged)
    Q_PROPERTY(bool hasImage READ HasImage NOTIFY ImageChanged)
    Q_PROPERTY(bool crop READ Crop WRITE SetCrop NOTIFY CropChanged)

public:
    explicit ImageView(QQuickItem *parent = nullptr);

    [[nodiscard]] const QImage &Image() const { return m_image; }
    void SetImage(const QImage &value);
    [[nodiscard]] bool HasImage() const { return !m_image.isNull(); }
    [[nodiscard]] bool Crop() const { return m_crop; }
    void SetCrop(bool value);

Q_SIGNALS:
    void ImageChanged();
    void CropChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    [[nodiscard]] QRectF SourceRect() const;

    QImage m_image;
    bool m_crop = false;
    bool m_uploaded = false; // the current image is the node's texture
};

} // namespace quorin::ui::themes
