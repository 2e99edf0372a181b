#include "app/Reader/View/PageImageItem.h"

#include "app/Reader/PdfPageViewModel.h"
#include "ui/hosting/FirstScreen.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <memory>

namespace lumivelle::reader {

PageImageItem::PageImageItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

PdfPageViewModel *PageImageItem::Page() const
{
    return m_page;
}

void PageImageItem::SetPage(PdfPageViewModel *page)
{
    if (m_page == page) {
        return;
    }
    m_page = page;
    Watch();
    Q_EMIT PageChanged();
}

void PageImageItem::SetThumbnail(bool value)
{
    if (m_thumbnail == value) {
        return;
    }
    m_thumbnail = value;
    Watch();
    Q_EMIT ThumbnailChanged();
}

void PageImageItem::Watch()
{
    disconnect(m_imageConnection);
    if (m_page) {
        m_imageConnection = m_thumbnail
            ? connect(m_page, &PdfPageViewModel::ThumbnailChanged, this, &PageImageItem::ImageReplaced)
            : connect(m_page, &PdfPageViewModel::ImageChanged, this, &PageImageItem::ImageReplaced);
    }
    ImageReplaced();
}

void PageImageItem::ImageReplaced()
{
    m_textureStale = true;
    update();
}

QSGNode *PageImageItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const QImage *image = nullptr;
    if (m_page) {
        image = m_thumbnail ? &m_page->Thumbnail() : &m_page->Image();
    }
    if (!image || image->isNull() || width() <= 0 || height() <= 0) {
        // An item that returns no node owns the old one: it goes here, with its texture.
        const std::unique_ptr<QSGNode> stale(old);
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_textureStale = true;
    }
    if (m_textureStale) {
        // Pages are drawn on white, so the texture needs no blending.
        node->setTexture(window()->createTextureFromImage(*image, QQuickWindow::TextureIsOpaque));
        m_textureStale = false;
        if (!m_thumbnail) {
            // A start given documents is ready once the frame holding a page is on screen.
            quorin::ui::hosting::FirstScreen::ContentSynchronised();
        }
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace lumivelle::reader
