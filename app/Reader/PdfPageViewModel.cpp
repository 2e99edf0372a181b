/*
 * Keeps what the view shows of one page, its displayed size, image, thumbnail and marks, and
 * signals when these change. The page image is tied to the shared PageImageBudget: replacing or
 * releasing it, or destroying the page, gives up its charge. The thumbnail is not charged there.
 */
#include "app/Reader/PdfPageViewModel.h"

#include "app/Reader/PageImageBudget.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"

namespace lumivelle::reader {

using quorin::localization::Localizer;

PdfPageViewModel::PdfPageViewModel(PdfTabViewModel &owner, int index, quorin::pdfengine::PdfPageSize size)
    : QObject()
    , m_owner(owner)
    , m_index(index)
    , m_size(size)
    , m_highlights(new quorin::ui::ValueListModel<PageHighlight>(this))
    , m_selection(new quorin::ui::ValueListModel<PageHighlight>(this))
    , m_fieldBoxes(new quorin::ui::ValueListModel<FieldBox>(this))
{
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, &PdfPageViewModel::AutomationNameChanged);
}

PdfPageViewModel::~PdfPageViewModel()
{
    PageImageBudget::Shared().Discharge(*this);
}

void PdfPageViewModel::SetDisplayedSize(double width, double height)
{
    // WidthChanged goes out before the height is stored, so a handler that reads both still sees
    // the old height.
    if (m_width != width) {
        m_width = width;
        Q_EMIT WidthChanged();
    }
    if (m_height != height) {
        m_height = height;
        Q_EMIT HeightChanged();
    }
}

void PdfPageViewModel::SetImage(QImage image, int turns)
{
    // Drops the old image's charge. The render pump therefore charges the new image only after
    // this call; the other way round, the new charge would be lost here.
    PageImageBudget::Shared().Discharge(*this);
    m_image = std::move(image);
    // The -1 makes PageRendering::NeedsRender answer true whatever the width.
    m_imageTurns = m_image.isNull() ? -1 : turns;
    ++m_imageGeneration;
    Q_EMIT ImageChanged();
}

void PdfPageViewModel::ReleaseImage()
{
    if (m_image.isNull()) {
        return;
    }
    SetImage({}, -1);
}

void PdfPageViewModel::SetThumbnail(QImage thumbnail)
{
    m_thumbnail = std::move(thumbnail);
    ++m_thumbnailGeneration;
    Q_EMIT ThumbnailChanged();
}

void PdfPageViewModel::ReleaseThumbnail()
{
    // RequeueThumbnails calls this for every page of the tab, so pages without a thumbnail must
    // not signal a change.
    if (m_thumbnail.isNull()) {
        return;
    }
    SetThumbnail({});
}

bool PdfPageViewModel::IsImageOnScreen() const
{
    // Hiding the tab through the pump leaves m_isRealized set, so the tab's own state is asked
    // too.
    return m_isRealized && m_owner.IsShown();
}

double PdfPageViewModel::ThumbnailHeight() const
{
    // An odd number of quarter turns swaps the sides: a 600 x 800 page gets 4/3 of ThumbnailWidth
    // upright, 3/4 of it turned.
    if (m_owner.Rotation() % 2 != 0) {
        return m_size.Width * ThumbnailWidth / m_size.Height;
    }
    return m_size.Height * ThumbnailWidth / m_size.Width;
}

void PdfPageViewModel::RaiseThumbnailSize()
{
    // ThumbnailHeight depends on the tab's rotation, which this page does not watch, so the pump
    // calls this for each page after a rotation.
    Q_EMIT ThumbnailSizeChanged();
}

void PdfPageViewModel::SetFrame(std::optional<MarkFrame> frame)
{
    if (m_frame == frame) {
        return;
    }
    m_frame = frame;
    Q_EMIT FrameChanged();
}

void PdfPageViewModel::SetIsDropBefore(bool value)
{
    if (m_isDropBefore == value) {
        return;
    }
    m_isDropBefore = value;
    Q_EMIT IsDropBeforeChanged();
}

void PdfPageViewModel::SetIsDropAfter(bool value)
{
    if (m_isDropAfter == value) {
        return;
    }
    m_isDropAfter = value;
    Q_EMIT IsDropAfterChanged();
}

QString PdfPageViewModel::AutomationName() const
{
    return Localizer::Current().Format(QStringLiteral("pdf.page.name"), {Number(), m_owner.PageCount()});
}

} // namespace lumivelle::reader
