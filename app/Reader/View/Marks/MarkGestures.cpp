/*
 * Turns presses, moves and releases on a page into drawings, frame drags, text selections and
 * edits. press() picks the path from the current tool; a select-tool press must first ask the
 * controllers what lies under it, so meanwhile move() and release() only record, and ReplayPending
 * feeds the record back afterwards. move() changes nothing but the preview path or the page's
 * frame, and release() saves through FinishAsync. The coroutines can resume after the page, the
 * reader or this object is gone, so they hold QPointers and test them after a wait. m_press tells
 * the latest press from stale ones.
 */
#include "app/Reader/View/Marks/MarkGestures.h"

#include "app/Content/ContentController.h"
#include "app/Editing/EditingController.h"
#include "app/Forms/FormsController.h"
#include "app/Marks/MarksController.h"
#include "app/Marks/NotesController.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Signing/CertificateSigningController.h"
#include "ui/SafetyNet.h"

#include <QCoreApplication>
#include <QRectF>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace lumivelle::reader::view {

namespace {

// Redaction areas preview in the red the worker draws them in.
constexpr quint32 redactStroke = 0xFFD32F2F;
constexpr quint32 redactFill = 0x3CD32F2F;

// QString::number ignores the user's locale, so the decimal separator is a point as SVG needs: 7
// gives "7.00".
QString Number(double value)
{
    return QString::number(value, 'f', 2);
}

QString Point(QPointF point)
{
    return QStringLiteral("%1 %2").arg(Number(point.x()), Number(point.y()));
}

// Tools that are dragged out on the sheet. Field tools count too, through the default branch.
bool DrawsShape(MarkTool tool)
{
    switch (tool) {
    case MarkTool::Pen:
    case MarkTool::Rectangle:
    case MarkTool::Ellipse:
    case MarkTool::Line:
    case MarkTool::Arrow:
    case MarkTool::Redact:
    case MarkTool::Link:
        return true;
    default:
        return IsFieldTool(tool);
    }
}

QString RectanglePath(const QRectF &r)
{
    return QStringLiteral("M%1 L%2 L%3 L%4 Z")
        .arg(Point(r.topLeft()), Point(r.topRight()), Point(r.bottomRight()), Point(r.bottomLeft()));
}

// Two half arcs, from the left point to the right and back, because an SVG arc whose ends coincide
// draws nothing. A box from (0, 0) to (10, 6) starts at "0.00 3.00" with radii "5.00 3.00".
QString EllipsePath(const QRectF &r)
{
    const QString radii = QStringLiteral("%1 %2").arg(Number(r.width() / 2), Number(r.height() / 2));
    const QPointF left(r.left(), r.center().y());
    const QPointF right(r.right(), r.center().y());
    return QStringLiteral("M%1 A%2 0 1 0 %3 A%2 0 1 0 %1 Z").arg(Point(left), radii, Point(right));
}

// Needs at least one point, since front() on an empty vector is undefined. A single point gives
// just the "M" command, which draws no line.
QString PolylinePath(const std::vector<QPointF> &points)
{
    QString path = QStringLiteral("M") + Point(points.front());
    for (std::size_t at = 1; at < points.size(); ++at) {
        path += QStringLiteral(" L") + Point(points[at]);
    }
    return path;
}

// The reader's tools for the views, by name: MarkTool.Rectangle. The enumeration lives with the reader,
// outside this module, so it is registered here rather than by the module's generated registrations.
void RegisterMarkTool()
{
    qmlRegisterUncreatableMetaObject(MarkTools::staticMetaObject, "Lumivelle.Reader", 1, 0, "MarkTool",
        QStringLiteral("MarkTool is an enumeration"));
}
// Runs when the application object is constructed, so the name is known before QML that uses it is
// loaded.
Q_COREAPP_STARTUP_FUNCTION(RegisterMarkTool)

} // namespace

MarkGestures::MarkGestures(QObject *parent)
    : QObject(parent)
{ }

QObject *MarkGestures::ReaderObject() const
{
    return m_reader;
}

void MarkGestures::SetReader(QObject *reader)
{
    // An object of another type casts to null and so counts as no reader.
    auto *typed = qobject_cast<ReaderPageViewModel *>(reader);
    if (m_reader == typed) {
        return;
    }
    // Cancelled while m_reader is still the old reader, because cancel() asks that one to restore
    // the frame of an open drag.
    cancel();
    m_reader = typed;
    Q_EMIT ReaderChanged();
}

PdfPageViewModel *MarkGestures::Page() const
{
    if (m_drawPage) {
        return m_drawPage.data();
    }
    return m_dragPage ? m_dragPage.data() : m_pendingPage.data();
}

void MarkGestures::press(PdfPageViewModel *page, double x, double y, int clicks)
{
    if (!m_reader || page == nullptr) {
        return;
    }
    // Set before the press is dispatched: the select coroutines read it to decide whether a drag
    // may still be armed.
    m_pressed = true;
    const MarkTool tool = m_reader->Marks()->Tool();
    if (tool == MarkTool::Select) {
        // Must come before the coroutine starts, which copies m_press as its own number and later
        // empties the record prepared here.
        BeginPending(page);
        quorin::ui::StartAndReport(PressSelectAsync(page, x, y, clicks), QStringLiteral("selecting on a page"));
    } else if (IsMarkupTool(tool)) {
        page->Owner().beginSelection(page, x, y, clicks);
        // Remembered from the press, so the release marks the text with this tool even if the tool
        // has changed since.
        m_markupTool = tool;
    } else if (DrawsShape(tool)) {
        BeginDrawing(page, tool, QPointF(x, y));
    } else if (tool == MarkTool::Signature) {
        m_reader->CertificateSigning()->PlaceSignatureAt(page, x, y);
    } else if (tool == MarkTool::Text || tool == MarkTool::Note) {
        m_reader->Notes()->startText(page, x, y, tool == MarkTool::Note);
    }
}

void MarkGestures::pressRight(PdfPageViewModel *page, double x, double y)
{
    if (!m_reader || page == nullptr) {
        return;
    }
    if (m_reader->Marks()->Tool() == MarkTool::Select) {
        SelectForMenu(page, x, y);
    }
    m_reader->Editing()->SelectPageForMenu(page->Index());
}

void MarkGestures::SelectForMenu(PdfPageViewModel *page, double x, double y)
{
    // While content is edited the menu acts on the page's own object or link under the pointer; otherwise
    // on the form field there, else on the mark there. The menu opens at once and its groups follow.
    if (!m_reader->Content()->IsEditingContent() && m_reader->Forms()->selectFieldForMenu(page, x, y)) {
        return;
    }
    // The lambda captures nothing and takes everything as parameters: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    quorin::ui::StartAndReport(
        [](QPointer<ReaderPageViewModel> reader, QPointer<PdfPageViewModel> at, double x, double y) -> QCoro::Task<> {
            if (reader && at) {
                (void)co_await (reader->Content()->IsEditingContent()
                        ? reader->Content()->SelectContentAtAsync(at, x, y)
                        : reader->Marks()->SelectMarkAtAsync(at, x, y));
            }
        }(m_reader, page, x, y),
        QStringLiteral("selecting for the page menu"));
}

QCoro::Task<> MarkGestures::PressSelectAsync(QPointer<PdfPageViewModel> page, double x, double y, int clicks)
{
    QPointer self(this);
    // This press's number. If m_press differs after the wait, a newer press or a cancel owns the
    // pending state and this one must leave it alone.
    const int press = m_press;
    std::exception_ptr failure;
    bool selecting = false;
    try {
        selecting = co_await ChooseSelectPressAsync(page, x, y, clicks);
    } catch (...) {
        // Kept rather than thrown at once, so that ReplayPending still ends the pending state
        // after a failure. Otherwise move() and release() would go on recording. The rethrow below
        // then lets the caller report it.
        failure = std::current_exception();
    }
    if (self && press == m_press) {
        ReplayPending(selecting ? page.data() : nullptr, QPointF(x, y), clicks);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Tries the candidates in order: page content in content editing, the frame already selected, a
// mark under the pointer, a link on a single click, and last a text selection. Only the last
// returns true, which tells ReplayPending to extend the selection with the kept moves.
QCoro::Task<bool> MarkGestures::ChooseSelectPressAsync(QPointer<PdfPageViewModel> page, double x, double y, int clicks)
{
    if (m_reader->Content()->IsEditingContent()) {
        co_await PressContentAsync(page, x, y, clicks);
        co_return false;
    }
    QPointer self(this);
    const std::optional<MarkFrame> &frame = page->Frame();
    // -1 means that no corner handle was hit, or that there is no frame.
    const int handle = frame ? frame->HandleAt(x, y) : -1;
    if (m_reader->Marks()->HasSelectedItem() && frame && (handle >= 0 || frame->Contains(x, y, FrameTolerance))) {
        // A double click on an editable text box or note opens its editor.
        if (clicks >= 2 && handle < 0 && m_reader->Marks()->CanEditSelectedMark()) {
            (void)co_await m_reader->Notes()->EditMarkTextAsync(page, *m_reader->Marks()->SelectedMark());
            co_return false;
        }
        // Nothing has been awaited on this path, so the button cannot have come up yet and
        // m_pressed needs no test.
        BeginMarkDrag(page, *frame, QPointF(x, y), handle);
        co_return false;
    }
    const bool selected = co_await m_reader->Marks()->SelectMarkAtAsync(page, x, y);
    // The wait may have outlived this object, the page or the reader; self is tested first because
    // m_reader is a member.
    if (!self || !page || !m_reader) {
        co_return false;
    }
    if (selected && page->Frame()) {
        // The mark takes over from the text selection, so both are not shown as selected together.
        page->Owner().clearSelection();
        // The button may have come up while the marks were read: then there is nothing left to drag.
        if (m_pressed) {
            BeginMarkDrag(page, *page->Frame(), QPointF(x, y), -1);
        }
        co_return false;
    }
    // A click on a link of the document follows it instead of selecting text.
    if (clicks == 1 && (co_await m_reader->Content()->FollowLinkAtAsync(page, x, y) || !self || !page || !m_reader)) {
        co_return false;
    }
    page->Owner().beginSelection(page, x, y, clicks);
    co_return true;
}

QCoro::Task<> MarkGestures::PressContentAsync(QPointer<PdfPageViewModel> page, double x, double y, int clicks)
{
    QPointer self(this);
    const std::optional<MarkFrame> &frame = page->Frame();
    // A press on the item already selected skips the lookup and can drag it at once.
    const bool onSelection = (m_reader->Content()->HasSelectedContent() || m_reader->Content()->HasSelectedLink())
        && frame && frame->Contains(x, y, FrameTolerance);
    if (!onSelection) {
        const bool selected = co_await m_reader->Content()->SelectContentAtAsync(page, x, y);
        if (!self || !page || !m_reader || !selected || !page->Frame()) {
            co_return;
        }
    }
    // A double click on a text object opens its text editor; otherwise a drag moves the object. Content
    // objects are never resized.
    if (clicks >= 2 && m_reader->Content()->IsTextContentSelected()) {
        // The editor is a modal dialog: opened under a held button, it would keep the release from the
        // canvas, so it waits for the release.
        if (m_pressed) {
            m_editTextOnRelease = true;
        } else {
            co_await m_reader->Content()->EditContentTextAsync();
        }
        co_return;
    }
    // The button may have come up while the worker answered: then there is nothing left to drag. A link
    // keeps its place: only page objects are moved.
    if (m_pressed && m_reader->Content()->HasSelectedContent()) {
        BeginMarkDrag(page, *page->Frame(), QPointF(x, y), -1);
    }
}

void MarkGestures::BeginMarkDrag(PdfPageViewModel *page, const MarkFrame &frame, QPointF at, int handle)
{
    m_markDrag = handle < 0 ? MarkDrag::Move : MarkDrag::Resize;
    m_dragPage = page;
    // A copy, not a reference: the preview overwrites the page's frame, while move() and
    // FinishAsync measure from the frame as it was at the press.
    m_dragFrame = frame;
    m_dragStart = at;
    m_handle = handle;
    m_dragMoved = false;
    Q_EMIT ActiveChanged();
}

void MarkGestures::BeginDrawing(PdfPageViewModel *page, MarkTool tool, QPointF at)
{
    m_drawPage = page;
    m_drawTool = tool;
    m_drawPoints.clear();
    m_drawPoints.push_back(at);
    Q_EMIT ActiveChanged();
    UpdatePreview();
}

void MarkGestures::BeginPending(PdfPageViewModel *page)
{
    // Makes the answer to an earlier press stale. The moves and release kept for that press are
    // dropped below.
    ++m_press;
    m_pendingPage = page;
    m_pendingMoves.clear();
    m_pendingRelease = false;
    Q_EMIT ActiveChanged();
}

void MarkGestures::ReplayPending(PdfPageViewModel *selecting, QPointF pressedAt, int clicks)
{
    // The record is taken out and m_pendingPage cleared before anything is replayed; otherwise
    // move() and release() would see a pending press and just record the same events again.
    const std::vector<QPointF> moves = std::exchange(m_pendingMoves, {});
    const bool released = std::exchange(m_pendingRelease, false);
    m_pendingPage = nullptr;
    Q_EMIT ActiveChanged();
    for (const QPointF at : moves) {
        // Pending is over here, so active means that the press armed a drag.
        if (IsActive()) {
            move(at.x(), at.y());
        } else if (selecting != nullptr && movesSelection(clicks, pressedAt, at)) {
            selecting->Owner().extendSelection(selecting, at.x(), at.y());
        }
    }
    // Comes last, after the moves: a quick drag whose release arrived during the wait is first
    // moved to its end point and then saved.
    if (released) {
        release();
    }
}

// After a double click at (10, 10), a move to (13, 12) leaves the word alone, while (15, 10)
// extends the selection, since 5 is more than 4 on one axis. A single click extends with any move.
bool MarkGestures::movesSelection(int clicks, QPointF pressedAt, QPointF at)
{
    constexpr double stillDistance = 4;
    return clicks == 1 || std::abs(at.x() - pressedAt.x()) > stillDistance
        || std::abs(at.y() - pressedAt.y()) > stillDistance;
}

void MarkGestures::move(double x, double y)
{
    if (IsPending()) {
        m_pendingMoves.emplace_back(x, y);
        return;
    }
    if (m_drawPage) {
        // Keeps the drawing on the sheet when the pointer leaves it with the button held.
        const QPointF at(std::clamp(x, 0.0, m_drawPage->Width()), std::clamp(y, 0.0, m_drawPage->Height()));
        // A freehand stroke keeps every point; every other drawing only its start and its end.
        if (m_drawTool == MarkTool::Pen || m_drawPoints.size() == 1) {
            m_drawPoints.push_back(at);
        } else {
            // A rectangle begun at (10, 10) and moved to (20, 20), then (30, 40), holds just (10,
            // 10) and (30, 40).
            m_drawPoints.back() = at;
        }
        UpdatePreview();
        return;
    }
    if (m_markDrag == MarkDrag::None || !m_dragPage || !m_dragFrame) {
        return;
    }
    const double dx = x - m_dragStart.x();
    const double dy = y - m_dragStart.y();
    // Offsets of 3 and 2 add up to 5 and are ignored as a shaky click; 4 and 2 reach 6 and start
    // the drag. Once started, smaller offsets count too, so the frame can be brought back to its
    // place.
    if (!m_dragMoved && std::abs(dx) + std::abs(dy) < DragThreshold) {
        return;
    }
    m_dragMoved = true;
    // Only a preview: nothing is saved before the release.
    if (m_markDrag == MarkDrag::Move) {
        // Starts from the frame at the press, because dx and dy are total offsets; adding them to
        // the previewed frame would sum them up again with each move.
        MarkFrame moved = *m_dragFrame;
        moved.Left += dx;
        moved.Top += dy;
        m_dragPage->SetFrame(moved);
    } else {
        m_dragPage->SetFrame(Resized(*m_dragFrame, m_handle, dx, dy));
    }
}

void MarkGestures::release()
{
    if (IsPending()) {
        m_pendingRelease = true; // the button counts as held until the press is replayed
        return;
    }
    m_pressed = false;
    // The flag is cleared as it is read, so one double click opens the editor once.
    if (std::exchange(m_editTextOnRelease, false) && m_reader) {
        quorin::ui::StartAndReport(
            m_reader->Content()->EditContentTextAsync(), QStringLiteral("editing the text of a page"));
        return;
    }
    quorin::ui::StartAndReport(FinishAsync(), QStringLiteral("finishing a gesture on a page"));
}

// Handles the one gesture that is open: a drawing, a frame drag or a markup selection. Its state
// is copied and reset before the save is awaited, so a new press during the save does not meet the
// old gesture.
QCoro::Task<> MarkGestures::FinishAsync()
{
    if (!m_reader) {
        co_return;
    }
    QPointer<ReaderPageViewModel> reader = m_reader;
    if (m_drawPage) {
        QPointer<PdfPageViewModel> page = m_drawPage;
        // Copied before ClearDrawing, which empties m_drawPoints.
        std::vector<QPointF> points = m_drawPoints;
        const MarkTool tool = m_drawTool;
        ClearDrawing();
        (void)co_await reader->Marks()->AddDrawnMarkAsync(page, tool, std::move(points));
        co_return;
    }
    if (m_markDrag != MarkDrag::None) {
        const MarkDrag drag = m_markDrag;
        const bool moved = m_dragMoved;
        const std::optional<MarkFrame> start = m_dragFrame;
        // The previewed frame holds the result: a start Left of 10 and a current Left of 25 save a
        // move by 15.
        const std::optional<MarkFrame> current = m_dragPage ? m_dragPage->Frame() : std::nullopt;
        m_markDrag = MarkDrag::None;
        Q_EMIT ActiveChanged();
        // A click that never reached the threshold, or a page that has gone or lost its frame,
        // saves nothing.
        if (!moved || !start || !current) {
            co_return;
        }
        if (drag == MarkDrag::Move) {
            (void)co_await reader->Marks()->MoveSelectedMarkAsync(
                current->Left - start->Left, current->Top - start->Top);
        } else {
            (void)co_await reader->Marks()->ResizeSelectedMarkAsync(*current);
        }
        co_return;
    }
    // Taken out, so a later release of another tool does not mark text again.
    const std::optional<MarkTool> markup = std::exchange(m_markupTool, std::nullopt);
    PdfTabViewModel *tab = reader->SelectedDocument();
    if (markup && tab != nullptr && !tab->SelectedText().isEmpty()) {
        (void)co_await reader->Marks()->MarkSelectedTextAsync(*markup);
    }
}

void MarkGestures::cancel()
{
    m_markupTool.reset();
    m_editTextOnRelease = false;
    const bool wasDragging = m_markDrag != MarkDrag::None;
    // Read before the reset below, which makes IsActive() false.
    const bool wasActive = IsActive();
    // A press still waiting for the worker arms nothing once it is cancelled.
    ++m_press;
    m_pressed = false;
    m_pendingPage = nullptr;
    m_pendingMoves.clear();
    m_pendingRelease = false;
    ClearDrawing();
    m_markDrag = MarkDrag::None;
    if (wasDragging && m_reader) {
        // The preview replaced the frame on the page without saving, so the controller has to set
        // it again.
        m_reader->Marks()->RefreshMarkFrame();
    }
    if (wasActive) {
        Q_EMIT ActiveChanged();
    }
}

void MarkGestures::ClearDrawing()
{
    // Read before the page is cleared, so that ActiveChanged is emitted only if a drawing was
    // open.
    const bool was = IsDrawing();
    m_drawPage = nullptr;
    m_drawPoints.clear();
    if (!m_previewPath.isEmpty()) {
        m_previewPath.clear();
        Q_EMIT PreviewChanged();
    }
    if (was) {
        Q_EMIT ActiveChanged();
    }
}

void MarkGestures::UpdatePreview()
{
    if (!m_drawPage || !m_reader || m_drawPoints.empty()) {
        return;
    }
    const MarkStyle &style = *m_reader->Marks()->MarkStyle();
    // Scales from 72 to 96 units per inch and by the zoom: at zoom 1.5, k is 2 and a style width
    // of 3 previews 6 DIP thick.
    const double k = 96.0 * m_drawPage->Owner().Zoom() / 72.0;
    const QPointF first = m_drawPoints.front();
    const QPointF last = m_drawPoints.back();
    // Normalized, so a drag up or to the left works too: (30, 40) to (10, 10) gives a box at (10,
    // 10), 20 wide and 30 high.
    const QRectF box = QRectF(first, last).normalized();
    const bool shape = m_drawTool == MarkTool::Rectangle || m_drawTool == MarkTool::Ellipse;
    m_previewStroke = MarkStyle::Brush(style.Color());
    m_previewThickness = style.Width() * k;
    m_previewFill = shape && style.Filled() ? MarkStyle::Brush(style.Fill()) : QColor(Qt::transparent);
    // Redaction ignores the user's mark style and replaces the three values just set.
    if (m_drawTool == MarkTool::Redact) {
        m_previewStroke = MarkStyle::Brush(redactStroke);
        m_previewThickness = 1.5 * k;
        m_previewFill = MarkStyle::Brush(redactFill);
    }
    switch (m_drawTool) {
    case MarkTool::Ellipse:
        m_previewPath = EllipsePath(box);
        break;
    case MarkTool::Line:
        m_previewPath = QStringLiteral("M%1 L%2").arg(Point(first), Point(last));
        break;
    case MarkTool::Arrow:
        // The head grows with the line but has a lower bound: width 3 gives 12 and width 1 gives
        // 8, each times k.
        m_previewPath = ArrowPath(first, last, std::max(8.0, 4 * style.Width()) * k);
        break;
    case MarkTool::Pen:
        m_previewPath = PolylinePath(m_drawPoints);
        break;
    default:
        // Covers the rectangle tool as well as redaction, link and form field areas.
        m_previewPath = RectanglePath(box);
        break;
    }
    Q_EMIT PreviewChanged();
}

// Corners count clockwise from the top left: 0 and 3 move the left edge, 1 and 2 the right, 0 and
// 1 the top, 2 and 3 the bottom. With Left 10 and Right 30, dragging handle 1 by dx -50 stops the
// right edge at 14, so the width is 4 and the frame never flips over.
MarkFrame MarkGestures::Resized(const MarkFrame &frame, int handle, double dx, double dy)
{
    double left = frame.Left;
    double top = frame.Top;
    double right = frame.Right();
    double bottom = frame.Bottom();
    if (handle == 1 || handle == 2) {
        right = std::max(frame.Left + MinimumFrame, frame.Right() + dx);
    } else {
        left = std::min(frame.Left + dx, frame.Right() - MinimumFrame);
    }
    if (handle == 0 || handle == 1) {
        top = std::min(frame.Top + dy, frame.Bottom() - MinimumFrame);
    } else {
        bottom = std::max(frame.Top + MinimumFrame, frame.Bottom() + dy);
    }
    return MarkFrame {left, top, right - left, bottom - top, frame.Resizable};
}

QString MarkGestures::ArrowPath(QPointF from, QPointF to, double headLength)
{
    // atan2 gives 0 for equal points, so an arrow just begun shows a head pointing right. From (0,
    // 0) to (10, 0) with head length 5, the wings end near (5.61, 2.40) and (5.61, -2.40).
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF wing1 = to - headLength * QPointF(std::cos(theta - 0.5), std::sin(theta - 0.5));
    const QPointF wing2 = to - headLength * QPointF(std::cos(theta + 0.5), std::sin(theta + 0.5));
    return QStringLiteral("M%1 L%2 M%3 L%2 L%4").arg(Point(from), Point(to), Point(wing1), Point(wing2));
}

} // namespace lumivelle::reader::view
