#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

class PdfPageViewModel;

// Shows a page's rendered image (or its thumbnail) scaled to the item. The image is uploaded as a
// texture once per image generation, straight from the worker's buffer that the page holds: the item
// keeps no pixels of its own. Until the page has an image the item draws nothing, so the view's page
// background shows.
class PageImageItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *page READ Page WRITE SetPage NOTIFY PageChanged)
    Q_PROPERTY(bool thumbnail READ IsThumbnail WRITE SetThumbnail NOTIFY ThumbnailChanged)
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")

public:
    explicit PageImageItem(QQuickItem *parent = nullptr);

    [[nodiscard]] PdfPageViewModel *Page() const;
    void SetPage(PdfPageViewModel *page);
    [[nodiscard]] bool IsThumbnail() const { return m_thumbnail; }
    void SetThumbnail(bool value);

Q_SIGNALS:
    void PageChanged();
    void ThumbnailChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    void Watch();
    void ImageReplaced();

    QPointer<PdfPageViewModel> m_page;
    bool m_thumbnail = false;
    QMetaObject::Connection m_imageConnection;
    // Set on the UI thread whenever the shown image changes (another page, the other picture, a new
    // render) and cleared by the render side, which runs while the UI thread waits. A flag rather than
    // the page's address and image generation: a new page may take a deleted one's address and have
    // the same generation count, and would then keep the old page's texture.
    bool m_textureStale = true;
};

} // namespace lumivelle::reader
