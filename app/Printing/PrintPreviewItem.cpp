/*
 * Carries the preview image from the property setter to the scene graph: SetImage stores it and
 * asks for a repaint, and updatePaintNode makes it a texture.
 */
#include "app/Printing/PrintPreviewItem.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

namespace lumivelle::printing {

PrintPreviewItem::PrintPreviewItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void PrintPreviewItem::SetImage(const QImage &value)
{
    if (m_image.cacheKey() == value.cacheKey()) {
        return;
    }
    m_image = value;
    m_uploaded = false;
    update();
    Q_EMIT ImageChanged();
}

QSGNode *PrintPreviewItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    if (!node) {
        node = new QSGSimpleTextureNode();
        // The node deletes its texture when it is replaced or the node itself goes.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    // A new node has no texture even if m_uploaded is still true from a node deleted at zero size.
    if (!m_uploaded || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_uploaded = true;
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace lumivelle::printing
