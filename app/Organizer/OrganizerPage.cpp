/*
 * Holds the state of one card and turns it into an entry of a page plan. Source, page and size say
 * what is written, while separate origin fields say what the label shows, so an edited card can
 * draw on a new document and still name the page it came from. The setters signal real changes
 * only.
 */
#include "app/Organizer/OrganizerPage.h"

#include "platform/localization/Localizer.h"

#include <algorithm>

namespace lumivelle::organizer {

using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::PdfPageSize;

// The origin name is declared before m_source, so it is read before the pointer is moved away.
// Swapping those members would leave cards without a name.
OrganizerPage::OrganizerPage(SourcePointer source, int page, PdfPageSize size, QObject *parent)
    : QObject(parent)
    , m_originName(source ? std::optional(source->Name) : std::nullopt)
    , m_originPage(page)
    , m_source(std::move(source))
    , m_page(page)
    , m_size(size)
{ }

OrganizerPage::OrganizerPage(
    SourcePointer source, int page, PdfPageSize size, const OrganizerPage &origin, QObject *parent)
    : OrganizerPage(std::move(source), page, size, parent)
{
    // The delegated constructor has just filled these from the new source; they are overwritten so
    // the label keeps the first origin.
    m_originName = origin.m_originName;
    m_originPage = origin.m_originPage;
    m_isEdited = true;
}

void OrganizerPage::SetTurns(int value)
{
    if (m_turns != value) {
        m_turns = value;
        Q_EMIT TurnsChanged();
    }
}

PdfPageSize OrganizerPage::DisplayedSize() const
{
    return m_turns % 2 != 0 ? PdfPageSize {m_size.Height, m_size.Width} : m_size;
}

double OrganizerPage::ThumbnailHeight() const
{
    const PdfPageSize shown = DisplayedSize();
    // A 595 by 842 page gives about 186.8, or 93.3 after one turn; 100 by 200 would give 264 and
    // is cut to 211.2.
    return std::min(MaxThumbnailHeight, ThumbnailWidth * shown.Height / shown.Width);
}

QString OrganizerPage::Label() const
{
    const auto &texts = quorin::localization::Localizer::Current();
    if (IsBlank()) {
        return texts.Get(QStringLiteral("pdf.org.blank"));
    }
    // Pages are counted from zero inside and from one in the label.
    return texts.Format(QStringLiteral("pdf.org.pageOf"), {m_originPage + 1, OriginNameText()});
}

void OrganizerPage::SetIsSelected(bool value)
{
    if (m_isSelected != value) {
        m_isSelected = value;
        Q_EMIT IsSelectedChanged();
    }
}

void OrganizerPage::SetThumbnail(const QImage &value)
{
    // Pictures are compared by identity: a new render is always a change.
    if (m_thumbnail.cacheKey() != value.cacheKey()) {
        m_thumbnail = value;
        Q_EMIT ThumbnailChanged();
    }
}

void OrganizerPage::SetPosition(int value)
{
    if (m_position != value) {
        m_position = value;
        Q_EMIT PositionChanged();
    }
}

void OrganizerPage::SetIsDropTarget(bool value)
{
    if (m_isDropTarget != value) {
        m_isDropTarget = value;
        Q_EMIT IsDropTargetChanged();
    }
}

PdfPagePlan OrganizerPage::ToPlan(const std::vector<SourcePointer> &sources) const
{
    if (IsBlank()) {
        // A 595 by 842 blank turned once is planned as 842 by 595 without turns.
        const PdfPageSize shown = DisplayedSize();
        return PdfPagePlan::BlankPage(shown.Width, shown.Height);
    }
    return PdfPagePlan {IndexOf(sources, m_source.get()), m_page, m_turns, 0, 0};
}

int OrganizerPage::IndexOf(const std::vector<SourcePointer> &sources, const OrganizerSource *source)
{
    const auto found = std::find_if(
        sources.begin(), sources.end(), [source](const SourcePointer &each) { return each.get() == source; });
    return found == sources.end() ? -1 : static_cast<int>(found - sources.begin());
}

} // namespace lumivelle::organizer
