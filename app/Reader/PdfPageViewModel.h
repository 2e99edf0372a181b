#pragma once

#include "app/Reader/FieldBox.h"
#include "app/Reader/IPageImageHolder.h"
#include "app/Reader/MarkFrame.h"
#include "app/Reader/PageHighlight.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/forms/PdfFormField.h"
#include "engine/marks/PdfMark.h"
#include "ui/ValueListModel.h"

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace lumivelle::reader {

class PdfTabViewModel;

// One page of a document tab, the object the reader view binds a page and its thumbnail to: its fixed
// identity and size, its displayed size, its rendered image and thumbnail, the rectangles of search hits
// and of the text selection, the form-field boxes and the selection frame drawn over it. The tab makes
// every page when it is made, and its page list owns them for the tab's life. UI thread only.
//
// The tab writes the size, the images, the geometry and the render bookkeeping; the reader's features
// write the fields, marks, field boxes and frame; the view writes the drop markers and, while it drags,
// the frame. The render pump charges the page's image to the shared page image budget, which may drop
// it while the page is off screen or its tab hidden; a new image or none takes the charge off.
class PdfPageViewModel : public QObject, public IPageImageHolder
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by its tab")
    Q_PROPERTY(int index READ Index CONSTANT)
    Q_PROPERTY(int number READ Number CONSTANT)
    Q_PROPERTY(double width READ Width NOTIFY WidthChanged)
    Q_PROPERTY(double height READ Height NOTIFY HeightChanged)
    Q_PROPERTY(bool hasImage READ HasImage NOTIFY ImageChanged)
    Q_PROPERTY(quint64 imageGeneration READ ImageGeneration NOTIFY ImageChanged)
    Q_PROPERTY(bool hasThumbnail READ HasThumbnail NOTIFY ThumbnailChanged)
    Q_PROPERTY(quint64 thumbnailGeneration READ ThumbnailGeneration NOTIFY ThumbnailChanged)
    Q_PROPERTY(double thumbnailWidth READ ThumbnailWidthDip CONSTANT)
    Q_PROPERTY(double thumbnailHeight READ ThumbnailHeight NOTIFY ThumbnailSizeChanged)
    Q_PROPERTY(lumivelle::reader::MarkFrame frame READ FrameOrEmpty NOTIFY FrameChanged)
    Q_PROPERTY(bool hasFrame READ HasFrame NOTIFY FrameChanged)
    Q_PROPERTY(bool isDropBefore READ IsDropBefore WRITE SetIsDropBefore NOTIFY IsDropBeforeChanged)
    Q_PROPERTY(bool isDropAfter READ IsDropAfter WRITE SetIsDropAfter NOTIFY IsDropAfterChanged)
    Q_PROPERTY(QString automationName READ AutomationName NOTIFY AutomationNameChanged)
    Q_PROPERTY(quorin::ui::ValueListModelBase *highlights READ HighlightsModel CONSTANT)
    Q_PROPERTY(quorin::ui::ValueListModelBase *selection READ SelectionModel CONSTANT)
    Q_PROPERTY(quorin::ui::ValueListModelBase *fieldBoxes READ FieldBoxesModel CONSTANT)

public:
    // Thumbnails are this many DIP wide.
    static constexpr double ThumbnailWidth = 120;

    PdfPageViewModel(PdfTabViewModel &owner, int index, quorin::pdfengine::PdfPageSize size);
    ~PdfPageViewModel() override;

    [[nodiscard]] PdfTabViewModel &Owner() const { return m_owner; }
    [[nodiscard]] int Index() const { return m_index; }
    [[nodiscard]] int Number() const { return m_index + 1; }
    // Points, as the document shows the page (its own rotation applied).
    [[nodiscard]] quorin::pdfengine::PdfPageSize Size() const { return m_size; }

    // The displayed size in DIP, from the tab's layout.
    [[nodiscard]] double Width() const { return m_width; }
    [[nodiscard]] double Height() const { return m_height; }
    void SetDisplayedSize(double width, double height);

    // The rendered page: null without one. ImagePixelWidth and ImageTurns describe it (0 and -1 without).
    [[nodiscard]] const QImage &Image() const { return m_image; }
    [[nodiscard]] bool HasImage() const { return !m_image.isNull(); }
    [[nodiscard]] int ImagePixelWidth() const { return m_image.isNull() ? 0 : m_image.width(); }
    [[nodiscard]] int ImageTurns() const { return m_imageTurns; }
    // Counts every change of the image, so that a view that uploaded one knows when it is stale.
    [[nodiscard]] quint64 ImageGeneration() const { return m_imageGeneration; }
    // Holds image, rendered for the view rotation turns, in place of the previous one.
    void SetImage(QImage image, int turns);
    // Drops the image; a page without one stays as it is.
    void ReleaseImage();

    [[nodiscard]] const QImage &Thumbnail() const { return m_thumbnail; }
    [[nodiscard]] bool HasThumbnail() const { return !m_thumbnail.isNull(); }
    [[nodiscard]] quint64 ThumbnailGeneration() const { return m_thumbnailGeneration; }
    void SetThumbnail(QImage thumbnail);
    void ReleaseThumbnail();
    [[nodiscard]] static double ThumbnailWidthDip() { return ThumbnailWidth; }
    // The thumbnail's height for the owner's current rotation.
    [[nodiscard]] double ThumbnailHeight() const;
    // Announces the thumbnail size again (after the owner's rotation changed).
    void RaiseThumbnailSize();

    // The page's visible box and own rotation, once loaded.
    [[nodiscard]] const std::optional<quorin::pdfengine::PdfPageGeometry> &Geometry() const { return m_geometry; }
    void SetGeometry(quorin::pdfengine::PdfPageGeometry geometry) { m_geometry = geometry; }
    // The page's form fields and marks as last loaded by the features that show them.
    [[nodiscard]] const std::optional<std::vector<quorin::pdfengine::PdfFormField>> &Fields() const { return m_fields; }
    void SetFields(std::optional<std::vector<quorin::pdfengine::PdfFormField>> fields) { m_fields = std::move(fields); }
    [[nodiscard]] const std::optional<std::vector<quorin::pdfengine::PdfMark>> &Marks() const { return m_marks; }
    void SetMarks(std::optional<std::vector<quorin::pdfengine::PdfMark>> marks) { m_marks = std::move(marks); }

    [[nodiscard]] quorin::ui::ValueListModel<PageHighlight> &Highlights() { return *m_highlights; }
    [[nodiscard]] quorin::ui::ValueListModel<PageHighlight> &Selection() { return *m_selection; }
    [[nodiscard]] quorin::ui::ValueListModel<FieldBox> &FieldBoxes() { return *m_fieldBoxes; }
    [[nodiscard]] quorin::ui::ValueListModelBase *HighlightsModel() const { return m_highlights; }
    [[nodiscard]] quorin::ui::ValueListModelBase *SelectionModel() const { return m_selection; }
    [[nodiscard]] quorin::ui::ValueListModelBase *FieldBoxesModel() const { return m_fieldBoxes; }

    // The selection frame of the selected mark or field on this page; a frame equal to the current one
    // changes nothing.
    [[nodiscard]] const std::optional<MarkFrame> &Frame() const { return m_frame; }
    [[nodiscard]] bool HasFrame() const { return m_frame.has_value(); }
    [[nodiscard]] MarkFrame FrameOrEmpty() const { return m_frame.value_or(MarkFrame {}); }
    void SetFrame(std::optional<MarkFrame> frame);

    [[nodiscard]] bool IsDropBefore() const { return m_isDropBefore; }
    void SetIsDropBefore(bool value);
    [[nodiscard]] bool IsDropAfter() const { return m_isDropAfter; }
    void SetIsDropAfter(bool value);

    // "Page 3 of 10" in the current language.
    [[nodiscard]] QString AutomationName() const;

    // Render bookkeeping of the tab: whether the page's and the thumbnail's containers are live in the
    // view.
    [[nodiscard]] bool IsRealized() const { return m_isRealized; }
    void SetIsRealized(bool value) { m_isRealized = value; }
    [[nodiscard]] bool IsThumbnailRealized() const { return m_isThumbnailRealized; }
    void SetIsThumbnailRealized(bool value) { m_isThumbnailRealized = value; }

    // The budget's view of the page: its image is on screen while the page is realized in a shown tab.
    [[nodiscard]] bool IsImageOnScreen() const override;
    void DropImage() override { ReleaseImage(); }

Q_SIGNALS:
    void WidthChanged();
    void HeightChanged();
    void ImageChanged();
    void ThumbnailChanged();
    void ThumbnailSizeChanged();
    void FrameChanged();
    void IsDropBeforeChanged();
    void IsDropAfterChanged();
    void AutomationNameChanged();

private:
    PdfTabViewModel &m_owner;
    const int m_index;
    const quorin::pdfengine::PdfPageSize m_size;
    double m_width = 0;
    double m_height = 0;
    QImage m_image;
    int m_imageTurns = -1;
    quint64 m_imageGeneration = 0;
    QImage m_thumbnail;
    quint64 m_thumbnailGeneration = 0;
    std::optional<quorin::pdfengine::PdfPageGeometry> m_geometry;
    std::optional<std::vector<quorin::pdfengine::PdfFormField>> m_fields;
    std::optional<std::vector<quorin::pdfengine::PdfMark>> m_marks;
    quorin::ui::ValueListModel<PageHighlight> *m_highlights;
    quorin::ui::ValueListModel<PageHighlight> *m_selection;
    quorin::ui::ValueListModel<FieldBox> *m_fieldBoxes;
    std::optional<MarkFrame> m_frame;
    bool m_isDropBefore = false;
    bool m_isDropAfter = false;
    bool m_isRealized = false;
    bool m_isThumbnailRealized = false;
};

} // namespace lumivelle::reader
