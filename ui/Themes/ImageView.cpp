/*
 * Draws a QImage as one textured rectangle in the Qt Quick scene graph. The setters store state
 * and call update(); the scene graph later calls updatePaintNode, which turns that state into a
 * texture and two rectangles. m_uploaded links both sides: SetImage clears it, and the next paint
 * that has something to draw uploads the image and sets it.
 */
#include "ui/Themes/ImageView.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

namespace quorin::ui::themes {

ImageView::ImageView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void ImageView::SetImage(const QImage &value)
{
    if (m_image.cacheKey() == value.cacheKey()) {
        return;
    }
    m_image = value;
    m_uploaded = false;
    update();
    Q_EMIT ImageChanged();
}

void ImageView::SetCrop(bool value)
{
    if (m_crop == value) {
        return;
    }
    m_crop = value;
    update();
    Q_EMIT CropChanged();
}

QRectF ImageView::SourceRect() const
{
    const QRectF whole(QPointF(0, 0), QSizeF(m_image.size()));
    if (!m_crop) {
        return whole;
    }
    // The largest part of the image with the item's proportions, centred.
    const QSizeF part = QSizeF(width(), height()).scaled(whole.size(), Qt::KeepAspectRatio);
    // A 400x200 image in a 100x100 item gives a 200x200 part starting at (100, 0).
    return QRectF(QPointF((whole.width() - part.width()) / 2, (whole.height() - part.height()) / 2), part);
}

QSGNode *ImageView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    if (!node) {
        node = new QSGSimpleTextureNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    // A node made after an empty spell has no texture although m_uploaded may still be true, hence
    // the second test.
    if (!m_uploaded || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_uploaded = true;
    }
    node->setRect(boundingRect());
    node->setSourceRect(SourceRect());
    return node;
}

} // namespace quorin::ui::themes
