// The reader's mark changes: adding and saving marks with reselection by id, drawn marks, text markup,
// and moving, resizing, restyling, duplicating, deleting, fitting and bordering the selected mark.

#include "app/Marks/MarksController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/Marks/MarkAuthoring.h"
#include "app/Reader/Marks/MarkGeometry.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TextSelection.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::marks {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkDeleteEdit;
using quorin::pdfengine::PdfMarkEdit;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfMarkPlaceEdit;
using quorin::pdfengine::PdfPageEdit;
using quorin::pdfengine::PdfPoint;
using quorin::ui::commands::WhileAlive;
using reader::MarkTool;
using reader::PdfPageViewModel;
using reader::PdfTabViewModel;

// Drags shorter than this (points, Manhattan for lines, per side for shapes) make nothing.
constexpr double minimumDrag = 3;
// Frames narrower or lower than this (DIP) are not saved.
constexpr double minimumFrame = 3;
// The grey border that a text box takes when its border is switched on.
constexpr quint32 textBorder = 0xFF6B7280;

double DipPerPoint(const PdfTabViewModel &tab)
{
    return tab.Zoom() * 96.0 / 72.0;
}

// The mark is moved into a shared, read-only object. Callers need its page and id for the later
// reselection, so they copy both before they hand the mark over.
PdfPageEdit AsEdit(PdfMark mark)
{
    return PdfMarkEdit {std::make_shared<const PdfMark>(std::move(mark))};
}

// A text box is anchored at its top-left corner: the worker lays out its text and completes the rest.
void CollapseToCorner(PdfMark &mark)
{
    // Left and Top stay as they are: a box from (100, 700) to (220, 660) becomes the single point
    // (100, 700).
    mark.Right = mark.Left;
    mark.Bottom = mark.Top;
}

// Tools that don't draw a mark give no kind, and AddDrawnMarkAsync then stops without a change.
std::optional<PdfMarkKind> DrawnKind(MarkTool tool)
{
    switch (tool) {
    case MarkTool::Pen:
        return PdfMarkKind::Ink;
    case MarkTool::Line:
        return PdfMarkKind::Line;
    case MarkTool::Arrow:
        return PdfMarkKind::Arrow;
    case MarkTool::Rectangle:
        return PdfMarkKind::Rectangle;
    case MarkTool::Ellipse:
        return PdfMarkKind::Ellipse;
    case MarkTool::Redact:
        return PdfMarkKind::Redact;
    default:
        return std::nullopt;
    }
}

// The mark's geometry from the drag's points (PDF points); none when the drag was too small.
std::optional<PdfMark> DrawnGeometry(PdfMarkKind kind, std::vector<QPointF> points, double zoom)
{
    PdfMark mark;
    mark.Kind = kind;
    // front and back need at least one point, which AddDrawnMarkAsync makes sure of.
    const QPointF first = points.front();
    const QPointF last = points.back();
    switch (kind) {
    case PdfMarkKind::Ink: {
        // A click without a drag becomes a stroke half a point long, so that the pen can set a
        // dot.
        if (points.size() < 2) {
            points.push_back(first + QPointF(0.5, 0));
        }
        // 1.2 DIP at the zoom of drawing, in points.
        const double tolerance = 0.6 / (zoom * 96.0 / 72.0) * 2;
        // Coordinates are stored flat, as x, y, x, y. The tolerance above is 0.9 points at zoom 1
        // and 0.45 at zoom 2, so a stroke drawn at a higher zoom keeps finer detail.
        std::vector<double> stroke;
        for (const QPointF &point : reader::MarkGeometry::Simplify(points, tolerance)) {
            stroke.push_back(point.x());
            stroke.push_back(point.y());
        }
        mark.Strokes.push_back(std::move(stroke));
        return mark;
    }
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        // The two distances are added: 2 across and 1 up make 3 and are kept, 1.5 and 1 make 2.5
        // and are dropped.
        if (std::abs(first.x() - last.x()) + std::abs(first.y() - last.y()) < minimumDrag) {
            return std::nullopt;
        }
        // First point, then last, so the mark keeps the direction of the drag.
        mark.Strokes.push_back({first.x(), first.y(), last.x(), last.y()});
        return mark;
    default:
        // Both sides must reach the minimum, so a drag of 200 by 2 points makes no shape.
        if (std::abs(first.x() - last.x()) < minimumDrag || std::abs(first.y() - last.y()) < minimumDrag) {
            return std::nullopt;
        }
        // The drag may run in any direction, so the corners are sorted. PDF y grows upwards, which
        // makes the larger y the top.
        mark.Left = std::min(first.x(), last.x());
        mark.Right = std::max(first.x(), last.x());
        mark.Bottom = std::min(first.y(), last.y());
        mark.Top = std::max(first.y(), last.y());
        return mark;
    }
}

// Unlike DrawnKind this never refuses: every tool but underline and strike-out gives a highlight.
PdfMarkKind MarkupKind(MarkTool tool)
{
    switch (tool) {
    case MarkTool::Underline:
        return PdfMarkKind::Underline;
    case MarkTool::StrikeOut:
        return PdfMarkKind::StrikeOut;
    default:
        return PdfMarkKind::Highlight;
    }
}

} // namespace

// Keeps an id that the caller has already set and creates one otherwise. The author is always
// replaced by the current user, also on a duplicate of someone else's mark.
QCoro::Task<bool> MarksController::AddMarkAsync(PdfMark mark)
{
    if (mark.Id.isEmpty()) {
        mark.Id = reader::MarkAuthoring::NewMarkId();
    }
    mark.Author = reader::MarkAuthoring::UserName();
    // Copied first, because the mark is moved away in the same call that needs its page and id.
    const int page = mark.Page;
    const QString id = mark.Id;
    co_return co_await SaveMarksAsync({AsEdit(std::move(mark))}, page, id);
}

// The common path of all mark changes in this file. True means that the change was made, even when
// the mark could not be selected again afterwards; false means no tab, a busy document or a failed
// change. Without a selectId nothing is selected after a successful change.
QCoro::Task<bool> MarksController::SaveMarksAsync(
    std::vector<PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    if (m_document.IsBusy()) {
        // The pipeline would refuse without a word; the user is told, and the mark keeps its place.
        const Localizer &texts = Localizer::Current();
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Warning,
            texts.Get(QStringLiteral("pdf.marks.busy.title")), texts.Get(QStringLiteral("pdf.marks.busy")));
        RefreshMarkFrame();
        co_return false;
    }
    // Both are kept before the selection is cleared, so that a failed change can put it back. The
    // page is held weakly, as it may go away during the change.
    const std::optional<PdfMark> previous = m_selectedMark;
    const QPointer<PdfPageViewModel> previousPage = m_markPage;
    ClearMarkSelection();
    const bool ok = co_await WhileAlive(this,
        m_document.Editing().ChangeAsync(tab, reader::PagePlans::Identity(tab->PageCount()), std::move(edits), {},
            std::nullopt, std::nullopt, true));
    if (!ok) {
        // The pipeline reported the failure and the document is as it was: so is the selection, ready for
        // another try.
        if (previous && previousPage && m_document.SelectedTab() == tab) {
            // Only when the page still exists and the user is still on the same tab; otherwise the
            // selection stays empty.
            SelectMark(previousPage, previous);
        }
        co_return false;
    }
    // Read again after the wait, since another tab, or none, may be selected by now. The page
    // count may differ too, hence the range test.
    const PdfTabViewModel *shown = m_document.SelectedTab();
    if (!selectId || shown == nullptr || pageIndex < 0 || pageIndex >= shown->PageCount()) {
        co_return true;
    }
    PdfPageViewModel *page = shown->Pages().at(static_cast<std::size_t>(pageIndex));
    QPointer<PdfPageViewModel> guard(page);
    // The marks are read back from the page, so the selection holds the stored mark and not the
    // one that was sent.
    const std::vector<PdfMark> marks = co_await WhileAlive(this, MarksOfAsync(page));
    // The page went away during the second wait. The change itself was made, so the result is
    // still true.
    if (!guard) {
        co_return ok;
    }
    const auto found
        = std::find_if(marks.cbegin(), marks.cend(), [&selectId](const PdfMark &mark) { return mark.Id == *selectId; });
    // A mark that isn't found leaves the selection empty and is not a failure.
    if (found != marks.cend()) {
        SelectMark(page, *found);
    }
    co_return ok;
}

// The distance comes in view units and is turned into PDF points here. A sum below 1 counts as no
// move: 0.5 and 0.4 leave the mark where it is.
QCoro::Task<bool> MarksController::MoveSelectedMarkAsync(double dx, double dy)
{
    // Another feature's selected item moves there first.
    for (const reader::SelectableItems &items : m_document.Selectables()) {
        // An empty optional means that this feature doesn't take the move, so the next one is
        // asked. The first task returned decides the result, and the mark selected here is left
        // alone.
        if (std::optional<QCoro::Task<bool>> moved = items.MoveSelected(dx, dy)) {
            co_return co_await std::move(*moved);
        }
    }
    if (!m_selectedMark || !m_markPage || std::abs(dx) + std::abs(dy) < 1) {
        co_return false;
    }
    const PdfPageViewModel &page = *m_markPage;
    // The shift is the difference of two converted points, so the page's own origin cancels out
    // and the y direction is right. On an unturned page at zoom 1, 20 DIP down becomes 15 points
    // less in y.
    const PdfPoint origin = page.Owner().ToPdf(page, 0, 0);
    const PdfPoint moved = page.Owner().ToPdf(page, dx, dy);
    const double ox = moved.X - origin.X;
    const double oy = moved.Y - origin.Y;
    // Works on a copy. m_selectedMark changes only through SaveMarksAsync, which can then restore
    // it after a failure.
    PdfMark mark = *m_selectedMark;
    if (mark.Foreign) {
        // Another program's mark: the worker moves its rectangle and leaves the rest to that mark's own look.
        co_return co_await SaveMarksAsync(
            {PdfMarkPlaceEdit {mark.Page, mark.Id, mark.Left + ox, mark.Bottom + oy, mark.Right + ox, mark.Top + oy}},
            mark.Page, mark.Id);
    }
    mark.Offset(ox, oy);
    const int pageIndex = mark.Page;
    const QString id = mark.Id;
    co_return co_await SaveMarksAsync({AsEdit(std::move(mark))}, pageIndex, id);
}

QCoro::Task<bool> MarksController::ResizeSelectedMarkAsync(reader::MarkFrame frame)
{
    // Another feature's selected item takes the frame there first.
    for (const reader::SelectableItems &items : m_document.Selectables()) {
        if (std::optional<QCoro::Task<bool>> placed = items.PlaceSelected(frame)) {
            co_return co_await std::move(*placed);
        }
    }
    // Unlike a move, a resize is refused for foreign marks. The frame is in DIP, so this limit
    // doesn't depend on the zoom.
    if (!m_selectedMark || m_selectedMark->Foreign || !m_markPage || frame.Width < minimumFrame
        || frame.Height < minimumFrame) {
        co_return false;
    }
    const PdfPageViewModel &page = *m_markPage;
    const PdfTabViewModel &tab = page.Owner();
    const PdfPoint topLeft = tab.ToPdf(page, frame.Left, frame.Top);
    const PdfPoint bottomRight = tab.ToPdf(page, frame.Right(), frame.Bottom());
    PdfMark mark = *m_selectedMark;
    if (mark.Kind == PdfMarkKind::TextBox) {
        // The worker wraps the text to the new width and lays the box out again from its corner.
        const double scale = DipPerPoint(tab);
        // At zoom 1.5 a frame 200 DIP wide gives a wrap width of 100 points. The lower limit
        // follows the font: at size 12 the box can't get narrower than 18 points.
        mark.WrapWidth = std::max(frame.Width / scale, mark.FontSize * 1.5);
        mark.MinHeight = frame.Height / scale;
        // Has the effect of CollapseToCorner, but at the corner of the new frame.
        mark.Left = mark.Right = topLeft.X;
        mark.Top = mark.Bottom = topLeft.Y;
    } else {
        // The frame's y grows downwards and PDF y upwards, so the corners are sorted again. The
        // order is left, bottom, right, top.
        mark.Resize(std::min(topLeft.X, bottomRight.X), std::min(topLeft.Y, bottomRight.Y),
            std::max(topLeft.X, bottomRight.X), std::max(topLeft.Y, bottomRight.Y));
    }
    const int pageIndex = mark.Page;
    const QString id = mark.Id;
    co_return co_await SaveMarksAsync({AsEdit(std::move(mark))}, pageIndex, id);
}

// Points arrive in page view coordinates and are converted to PDF points here. The result is false
// when the drag is too small, the tool draws nothing, the view is turned or the page goes away.
QCoro::Task<bool> MarksController::AddDrawnMarkAsync(PdfPageViewModel *page, MarkTool tool, std::vector<QPointF> points)
{
    // ViewIsUpright comes last because it shows a notice: an empty drag stays silent. It stands
    // before the loop, so the other features' tools need an upright view too.
    if (points.empty() || page == nullptr || !ViewIsUpright()) {
        co_return false;
    }
    // The drags of another feature's tools (a form field, a link) are handed to that feature.
    for (const reader::SelectableItems &items : m_document.Selectables()) {
        // The points are passed on but not moved, as they are still needed here when no feature
        // takes the drag.
        if (std::optional<QCoro::Task<bool>> drawn = items.Draw(page, tool, points)) {
            co_return co_await std::move(*drawn);
        }
    }
    const std::optional<PdfMarkKind> kind = DrawnKind(tool);
    if (!kind) {
        co_return false;
    }
    QPointer<PdfPageViewModel> guard(page);
    // The conversion below relies on the page's geometry, so it is awaited first; the page may
    // vanish meanwhile, which the guard detects.
    co_await WhileAlive(this, page->Owner().EnsureGeometryAsync(page));
    if (!guard) {
        co_return false;
    }
    const PdfTabViewModel &tab = page->Owner();
    for (QPointF &point : points) {
        const PdfPoint at = tab.ToPdf(*page, point.x(), point.y());
        point = QPointF(at.X, at.Y);
    }
    // The zoom is needed only for the smoothing of pen strokes; the points are already in PDF
    // units.
    std::optional<PdfMark> mark = DrawnGeometry(*kind, std::move(points), tab.Zoom());
    if (!mark) {
        co_return false;
    }
    // DrawnGeometry fills in the kind and the shape only, so page and style are added here and id
    // and author in AddMarkAsync.
    mark->Page = page->Index();
    // A redaction area keeps the record's own look: the worker draws it in its red.
    if (*kind != PdfMarkKind::Redact) {
        m_markStyle->ApplyTo(*mark);
    }
    co_return co_await AddMarkAsync(std::move(*mark));
}

// With text selected the tool acts on it at once and doesn't become the current tool; without it
// the tool is switched on for later use.
QCoro::Task<> MarksController::MarkupOrToolAsync(MarkTool tool)
{
    if (m_document.SelectedTab() && !m_document.SelectedTab()->SelectedText().isEmpty()) {
        (void)co_await MarkSelectedTextAsync(tool);
        co_return;
    }
    UseTool(tool);
}

QCoro::Task<bool> MarksController::MarkSelectedTextAsync(MarkTool tool)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return false;
    }
    // One group for each page with selected text, and each group becomes one mark, since a mark
    // belongs to a single page.
    const std::vector<reader::PageQuads> groups = tab->Selection().SelectionQuads();
    if (groups.empty()) {
        co_return false;
    }
    const QString author = reader::MarkAuthoring::UserName();
    std::vector<PdfPageEdit> edits;
    QString firstId;
    for (const reader::PageQuads &group : groups) {
        PdfMark mark;
        mark.Id = reader::MarkAuthoring::NewMarkId();
        mark.Author = author;
        mark.Page = group.Page;
        mark.Kind = MarkupKind(tool);
        mark.Quads = group.Quads;
        m_markStyle->ApplyTo(mark);
        if (firstId.isEmpty()) {
            firstId = mark.Id;
        }
        edits.push_back(AsEdit(std::move(mark)));
    }
    const int firstPage = groups.front().Page;
    // Marks on several pages are one change, and none of them is selected afterwards.
    const std::optional<QString> select = groups.size() == 1 ? std::optional(firstId) : std::nullopt;
    // The quads were copied into the marks above, so the text selection is no longer needed. It is
    // cleared before the save, whatever the save returns.
    tab->clearSelection();
    co_return co_await SaveMarksAsync(std::move(edits), firstPage, select);
}

QCoro::Task<bool> MarksController::DuplicateMarkAsync()
{
    // Text markup lies on the quads of particular words, so a shifted copy would mark the wrong
    // place.
    if (!m_selectedMark || m_selectedMark->Foreign || m_selectedMark->Kind == PdfMarkKind::Highlight
        || m_selectedMark->Kind == PdfMarkKind::Underline || m_selectedMark->Kind == PdfMarkKind::StrikeOut) {
        co_return false;
    }
    PdfMark copy = *m_selectedMark;
    // A new id lets the reselection find the copy and not the original.
    copy.Id = reader::MarkAuthoring::NewMarkId();
    const double height = std::abs(copy.Top - copy.Bottom);
    // Below the original when the page has room there, else beside it.
    if (std::min(copy.Top, copy.Bottom) - 10 - height >= 0) {
        // A box from 660 to 700 is 40 high, and 660 - 10 - 40 = 610 fits, so the copy lies 50
        // lower, at 610 to 650. From 30 to 70 the result is -20, so the copy goes to the right by
        // its width plus 10.
        copy.Offset(0, -(height + 10));
    } else {
        copy.Offset(std::abs(copy.Right - copy.Left) + 10, 0);
    }
    if (copy.Kind == PdfMarkKind::TextBox) {
        // Must come after the shift, which needs the full width and height of the box.
        CollapseToCorner(copy);
    }
    co_return co_await AddMarkAsync(std::move(copy));
}

// Foreign marks can be deleted too; unlike duplicating or resizing, there is no test for them
// here.
QCoro::Task<bool> MarksController::DeleteMarkAsync()
{
    // Another feature's selected item is deleted there first.
    for (const reader::SelectableItems &items : m_document.Selectables()) {
        if (std::optional<QCoro::Task<bool>> deleted = items.DeleteSelected()) {
            co_return co_await std::move(*deleted);
        }
    }
    if (!m_selectedMark) {
        co_return false;
    }
    const int page = m_selectedMark->Page;
    // No id is passed, so nothing is selected after the deletion; if it fails, the mark is
    // selected again.
    co_return co_await SaveMarksAsync({PdfMarkDeleteEdit {page, m_selectedMark->Id}}, page, std::nullopt);
}

QCoro::Task<bool> MarksController::FitTextBoxAsync()
{
    if (!IsTextBoxSelected()) {
        co_return false;
    }
    PdfMark mark = *m_selectedMark;
    // Both zeros drop the size that an earlier resize has set, so the box is laid out from its
    // text again.
    mark.WrapWidth = 0;
    mark.MinHeight = 0;
    CollapseToCorner(mark);
    const int page = mark.Page;
    const QString id = mark.Id;
    co_return co_await SaveMarksAsync({AsEdit(std::move(mark))}, page, id);
}

QCoro::Task<bool> MarksController::ToggleTextBorderAsync()
{
    if (!IsTextBoxSelected()) {
        co_return false;
    }
    PdfMark mark = *m_selectedMark;
    // The top byte is the opacity: 0 means no border, which becomes the opaque grey, and a visible
    // border becomes 0. A border of another colour therefore comes back grey after two toggles.
    mark.Border = (mark.Border >> 24) == 0 ? textBorder : 0;
    CollapseToCorner(mark);
    const int page = mark.Page;
    const QString id = mark.Id;
    co_return co_await SaveMarksAsync({AsEdit(std::move(mark))}, page, id);
}

// Applies a new pen style to the selected mark at once. Text boxes, images and foreign marks are
// left out, as are changes that arrive while m_loadingStyle is set.
void MarksController::OnMarkStyleChanged()
{
    if (m_loadingStyle || !m_selectedMark || m_selectedMark->Foreign || m_selectedMark->Kind == PdfMarkKind::TextBox
        || m_selectedMark->Kind == PdfMarkKind::Image) {
        return;
    }
    PdfMark copy = *m_selectedMark;
    m_markStyle->ApplyTo(copy);
    // Saves only when colour, fill or width really differ. Widths of 2 and 2.005 count as equal, 2
    // and 2.5 don't.
    if (copy.Color == m_selectedMark->Color && copy.Fill == m_selectedMark->Fill
        && std::abs(copy.Width - m_selectedMark->Width) <= 0.01) {
        return;
    }
    const int page = copy.Page;
    const QString id = copy.Id;
    // This handler can't await, so the save is started and left running. The lambda only drops the
    // bool result to fit the expected task type; it captures nothing, so its coroutine doesn't
    // depend on the temporary closure.
    quorin::ui::StartAndReport([](QCoro::Task<bool> save) -> QCoro::Task<> { (void)co_await std::move(save); }(
                                                              SaveMarksAsync({AsEdit(std::move(copy))}, page, id)),
        QStringLiteral("restyling a mark"));
}

// More than a query: on a turned view it also tells the user why nothing happens, so call it only
// when an action is really about to start. Without a tab it returns true and leaves that case to
// the caller.
bool MarksController::ViewIsUpright() const
{
    if (!m_document.SelectedTab() || m_document.SelectedTab()->Rotation() == 0) {
        return true;
    }
    const Localizer &texts = Localizer::Current();
    m_document.Notify(quorin::ui::shell::NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.text.turned.title")),
        texts.Get(QStringLiteral("pdf.text.turned")));
    return false;
}

} // namespace lumivelle::marks
