#pragma once

#include "app/Organizer/OrganizerSource.h"
#include "engine/PdfPagePlan.h"
#include "engine/PdfPageSize.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace lumivelle::organizer {

// One card of the organizer: a page of a source, or a blank page, as it will be written, with its own
// quarter turns, its selection, its thumbnail and its place in the row. A card keeps its identity for
// life: undo and redo put the very same objects back, so a card keeps its thumbnail, selection and
// edited mark across them. Only Turns, IsSelected, Thumbnail, ThumbnailTurns, Position and IsDropTarget
// change after construction. UI thread only.
class OrganizerPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cards are made by the organizer page")
    Q_PROPERTY(QString originName READ OriginNameText CONSTANT)
    Q_PROPERTY(int originPage READ OriginPage CONSTANT)
    Q_PROPERTY(bool isEdited READ IsEdited CONSTANT)
    Q_PROPERTY(bool isBlank READ IsBlank CONSTANT)
    Q_PROPERTY(QString label READ Label CONSTANT)
    Q_PROPERTY(int turns READ Turns NOTIFY TurnsChanged)
    Q_PROPERTY(bool isTurned READ IsTurned NOTIFY TurnsChanged)
    Q_PROPERTY(double thumbnailWidth READ ThumbnailBoxWidth CONSTANT)
    Q_PROPERTY(double thumbnailHeight READ ThumbnailHeight NOTIFY TurnsChanged)
    Q_PROPERTY(bool isSelected READ IsSelected WRITE SetIsSelected NOTIFY IsSelectedChanged)
    Q_PROPERTY(QImage thumbnail READ Thumbnail NOTIFY ThumbnailChanged)
    Q_PROPERTY(bool hasThumbnail READ HasThumbnail NOTIFY ThumbnailChanged)
    Q_PROPERTY(int position READ Position NOTIFY PositionChanged)
    Q_PROPERTY(bool isDropTarget READ IsDropTarget WRITE SetIsDropTarget NOTIFY IsDropTargetChanged)

public:
    // Width of the thumbnail box in device-independent pixels; the box is at most 1.6 times as high.
    static constexpr double ThumbnailWidth = 132;
    static constexpr double MaxThumbnailHeight = ThumbnailWidth * 1.6;
    // The size of a blank page when there is no card to take one from (A4 portrait, points).
    static constexpr quorin::pdfengine::PdfPageSize DefaultBlankSize {595, 842};

    // A card of page of source (none for a blank card of that size), labelled with the source's name.
    OrganizerPage(SourcePointer source, int page, quorin::pdfengine::PdfPageSize size, QObject *parent = nullptr);
    // A card of an edited page that keeps the label of the card it was made from, marked as edited.
    OrganizerPage(SourcePointer source, int page, quorin::pdfengine::PdfPageSize size, const OrganizerPage &origin,
        QObject *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &OriginName() const { return m_originName; }
    [[nodiscard]] QString OriginNameText() const { return m_originName.value_or(QString()); }
    [[nodiscard]] int OriginPage() const { return m_originPage; }
    [[nodiscard]] bool IsEdited() const { return m_isEdited; }
    [[nodiscard]] const SourcePointer &Source() const { return m_source; }
    [[nodiscard]] int Page() const { return m_page; }
    [[nodiscard]] quorin::pdfengine::PdfPageSize Size() const { return m_size; }
    [[nodiscard]] bool IsBlank() const { return !m_source; }

    // Quarter turns clockwise on top of the page's own rotation, 0 to 3.
    [[nodiscard]] int Turns() const { return m_turns; }
    void SetTurns(int value);
    [[nodiscard]] bool IsTurned() const { return m_turns % 4 != 0; }
    // Size with its sides exchanged when the turns are odd.
    [[nodiscard]] quorin::pdfengine::PdfPageSize DisplayedSize() const;
    [[nodiscard]] static double ThumbnailBoxWidth() { return ThumbnailWidth; }
    // 132 times the displayed height over the displayed width, at most 211.2.
    [[nodiscard]] double ThumbnailHeight() const;
    // "Page 5 · a.pdf", or "Blank page"; made in the language of the moment it is read.
    [[nodiscard]] QString Label() const;

    [[nodiscard]] bool IsSelected() const { return m_isSelected; }
    void SetIsSelected(bool value);
    [[nodiscard]] const QImage &Thumbnail() const { return m_thumbnail; }
    [[nodiscard]] bool HasThumbnail() const { return !m_thumbnail.isNull(); }
    void SetThumbnail(const QImage &value);
    // The turns the present thumbnail was rendered for; -1 on a new card, so that every card gets one.
    [[nodiscard]] int ThumbnailTurns() const { return m_thumbnailTurns; }
    void SetThumbnailTurns(int value) { m_thumbnailTurns = value; }
    // One-based place in the row; 0 until the organizer numbers the card.
    [[nodiscard]] int Position() const { return m_position; }
    void SetPosition(int value);
    [[nodiscard]] bool IsDropTarget() const { return m_isDropTarget; }
    void SetIsDropTarget(bool value);

    // The card's entry of a page plan over sources (which must hold the card's source): the source's
    // index found by identity, the page and the turns; for a blank card a blank page of its displayed
    // size, so that its turns are folded into the size.
    [[nodiscard]] quorin::pdfengine::PdfPagePlan ToPlan(const std::vector<SourcePointer> &sources) const;
    // The position of that very source in sources, -1 when it is not there.
    [[nodiscard]] static int IndexOf(const std::vector<SourcePointer> &sources, const OrganizerSource *source);

Q_SIGNALS:
    void TurnsChanged();
    void IsSelectedChanged();
    void ThumbnailChanged();
    void PositionChanged();
    void IsDropTargetChanged();

private:
    std::optional<QString> m_originName;
    int m_originPage;
    bool m_isEdited = false;
    SourcePointer m_source;
    int m_page;
    quorin::pdfengine::PdfPageSize m_size;
    int m_turns = 0;
    bool m_isSelected = false;
    QImage m_thumbnail;
    int m_thumbnailTurns = -1;
    int m_position = 0;
    bool m_isDropTarget = false;
};

} // namespace lumivelle::organizer
