#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::printing {

// Shows the print preview's page image stretched to the item, uploaded as a texture once per image.
// Without an image it draws nothing, so the sheet behind it stays blank.
class PrintPreviewItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ Image WRITE SetImage NOTIFY ImageChanged)

public:
    explicit PrintPreviewItem(QQuickItem *parent = nullptr);

    [[nodiscard]] const QImage &Image() const { return m_image; }
    void SetImage(const QImage &value);

Q_SIGNALS:
    void ImageChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    QImage m_image;
    bool m_uploaded = false; // the current image is the node's texture
};

} // namespace lumivelle::printing
