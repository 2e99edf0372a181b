/*
 * Holds the view state of one open document and turns each change of zoom, rotation, viewport or
 * page mode into a new layout, a scroll request and fresh renders. Those changes share one shape:
 * note the reading position, change the state, call Layout, ask the view to scroll through
 * RequestScroll, then requeue the visible pages in the pump. The view answers through OnScrolled,
 * which stores the offset and derives the current page from it. Point mapping and page geometry
 * feed the search hits, the selection and the mark frames. Coroutines take their own reference to
 * the document before they wait, so it outlives the tab if need be.
 */
#include "app/Reader/PdfTabViewModel.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/Outline/TabOutline.h"
#include "app/Reader/PageMapping.h"
#include "app/Reader/PageRenderPump.h"
#include "app/Reader/PageRendering.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextSelection.h"
#include "app/Reader/ZoomMath.h"
#include "engine/PdfException.h"
#include "engine/marks/PdfMark.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"
#include "ui/ObjectListModel.h"
#include "ui/SafetyNet.h"
#include "ui/shell/ObjectRefListModel.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace lumivelle::reader {

using quorin::core::RoundHalfToEven;
using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::PdfPageSize;
using quorin::pdfengine::PdfPoint;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfWorkerException;
namespace Format = quorin::core::Format;

namespace {

// Exact comparison, except that two NaN values count as equal. With a plain == a setter given NaN
// twice would announce a change each time.
bool SameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The page offset is at most this far below the viewport top when the view asks which page is current.
constexpr double currentPageProbe = 200;
// A page the user goes to shows its top this far below the viewport top.
constexpr double goToMargin = 9;

} // namespace

// The document parameter is moved away first, so the later initialisers read m_document; this
// relies on m_document being declared before the path, history and info. The pump, outline, search
// and selection are made before the layout, zoom and viewport fields are initialised, so their
// constructors must not read those through the tab.
PdfTabViewModel::PdfTabViewModel(std::shared_ptr<IRemotePdfDocument> document, ErrorReporter reportError,
    std::optional<QString> path, std::shared_ptr<EditHistory> history, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_reportError(std::move(reportError))
    , m_path(path.value_or(m_document->Path()))
    , m_history(history ? std::move(history)
                        : std::make_shared<EditHistory>(m_document->Path(), m_document->Info().IsEncrypted))
    , m_info(m_document->Info())
    , m_pagesModel(new quorin::ui::ObjectListModel<PdfPageViewModel>(this))
    , m_displayedPages(new quorin::ui::shell::ObjectRefListModel(this))
    , m_pump(new PageRenderPump(*this))
    , m_outline(new TabOutline(m_document, this))
    , m_search(new TabSearch(*this))
    , m_selection(new TextSelection(*this))
{
    const std::vector<PdfPageSize> sizes = m_document->PageSizes();
    std::vector<std::unique_ptr<PdfPageViewModel>> pages;
    pages.reserve(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        pages.push_back(std::make_unique<PdfPageViewModel>(*this, static_cast<int>(i), sizes[i]));
        // The raw pointer is taken before ownership moves to the list model below. Moving a
        // unique_ptr leaves the page where it is in memory, so m_pages stays valid.
        m_pages.push_back(pages.back().get());
    }
    m_pagesModel->Reset(std::move(pages));
    for (PdfPageViewModel *page : m_pages) {
        m_displayedPages->Append(page);
    }
    // Needs m_pages filled. The viewport is still 0 by 0 here, so the pages get their sizes at
    // zoom 1 and a fit waits for SetViewport.
    Layout();
    connect(&Localizer::Current(), &Localizer::TextsChanged, this, &PdfTabViewModel::RaiseTexts);
    WireFinding();
}

PdfTabViewModel::~PdfTabViewModel() = default;

QString PdfTabViewModel::WorkingPath() const
{
    return m_document->Path();
}

QString PdfTabViewModel::FileName() const
{
    return QFileInfo(m_path).fileName();
}

QString PdfTabViewModel::Title() const
{
    return IsModified() ? FileName() + QStringLiteral(" \u2022") : FileName();
}

// A new document counts as modified even while its history holds no change.
bool PdfTabViewModel::IsModified() const
{
    return m_isNew || m_history->IsModified();
}

void PdfTabViewModel::SetIsNew(bool value)
{
    m_isNew = value;
    Q_EMIT IsModifiedChanged();
}

void PdfTabViewModel::SetIsPinned(bool value)
{
    if (m_isPinned == value) {
        return;
    }
    m_isPinned = value;
    Q_EMIT IsPinnedChanged();
}

quorin::ui::ObjectListModelBase *PdfTabViewModel::PagesModel() const
{
    return m_pagesModel;
}

void PdfTabViewModel::SetRenderScaling(double value)
{
    if (SameDouble(m_renderScaling, value)) {
        return;
    }
    m_renderScaling = value;
    Q_EMIT RenderScalingChanged();
    // A window on a denser screen wants sharper images of the pages already shown.
    m_pump->RequeueVisible();
}

void PdfTabViewModel::ReportFailure(const QString &title, const QString &detail) const
{
    if (m_reportError) {
        m_reportError(title, detail);
    }
}

// The page size in points as the view rotation shows it: odd quarter turns swap the sides, so 595
// by 842 becomes 842 by 595 at rotation 1 or 3.
PdfPageSize PdfTabViewModel::Displayed(const PdfPageViewModel &page) const
{
    const PdfPageSize size = page.Size();
    return m_rotation % 2 != 0 ? PdfPageSize {size.Height, size.Width} : size;
}

// Needs at least one page, which callers check first. With none, the upper bound of the clamp
// would be -1, below its lower bound, and there would be no page to return.
PdfPageViewModel &PdfTabViewModel::PageAtCurrent() const
{
    return *m_pages[static_cast<std::size_t>(std::clamp(m_currentPage - 1, 0, PageCount() - 1))];
}

// Rebuilds the sizes and offsets of all pages from the current zoom and rotation. It neither
// scrolls nor renders; callers do both afterwards, and must read any old position before calling,
// because the old offsets are gone once Build has run.
void PdfTabViewModel::Layout()
{
    const double oldWidth = ExtentWidth();
    const double oldHeight = ExtentHeight();
    std::vector<PdfPageSize> displayed;
    displayed.reserve(m_pages.size());
    for (const PdfPageViewModel *page : m_pages) {
        displayed.push_back(Displayed(*page));
    }
    m_layout.Build(displayed, m_zoom);
    for (PdfPageViewModel *page : m_pages) {
        const QSizeF size = m_layout.PageSize(page->Index());
        page->SetDisplayedSize(size.width(), size.height());
    }
    // Announced only after every page has its new size, so a listener that reads pages and extent
    // together sees one consistent layout.
    if (!SameDouble(oldHeight, ExtentHeight())) {
        Q_EMIT ExtentHeightChanged();
    }
    if (!SameDouble(oldWidth, ExtentWidth())) {
        Q_EMIT ExtentWidthChanged();
    }
}

void PdfTabViewModel::SetZoomValue(double value)
{
    if (SameDouble(m_zoom, value)) {
        return;
    }
    m_zoom = value;
    Q_EMIT ZoomChanged();
}

void PdfTabViewModel::SetFitMode(lumivelle::reader::FitMode value)
{
    if (m_fitMode == value) {
        return;
    }
    m_fitMode = value;
    Q_EMIT FitModeChanged();
}

void PdfTabViewModel::SetCurrentPage(int value)
{
    if (m_currentPage == value) {
        return;
    }
    m_currentPage = value;
    Q_EMIT CurrentPageChanged();
    Q_EMIT PageStatusChanged();
}

// Changes only the zoom number, so Layout has to follow. FitZoom does not clamp its result, hence
// the clamp here.
void PdfTabViewModel::RefitZoom()
{
    if (m_fitMode != lumivelle::reader::FitMode::None) {
        SetZoomValue(std::clamp(FitZoom(m_fitMode), MinZoom, MaxZoom));
    }
}

// Limits the offset at the top only; the bottom is left to the view. The offset is stored before
// the signal, so a listener that reads ScrollOffset gets the new value.
void PdfTabViewModel::RequestScroll(double offset)
{
    m_scrollOffset = std::max(0.0, offset);
    Q_EMIT ScrollRequested(m_scrollOffset);
}

// Where an offset lies in a page, as a share of its height: offset 1200 in a page that starts at
// 1000 and is 800 high gives 0.25. The result is negative above the page and over 1 below it.
// Without pages, or with a page of no height, it is 0.
double PdfTabViewModel::FractionInto(int index, double offset) const
{
    if (m_pages.empty()) {
        return 0;
    }
    const double height = m_pages[static_cast<std::size_t>(std::clamp(index, 0, PageCount() - 1))]->Height();
    return height > 0 ? (offset - OffsetOf(index)) / height : 0;
}

void PdfTabViewModel::SetViewport(double width, double height)
{
    // Changes under half a DIP in both directions are ignored, sparing a fitted tab a new layout
    // and renders for rounding noise. The stored size stays as it was, so slow drift adds up and
    // is taken once it reaches half a DIP.
    if (std::abs(width - m_viewportWidth) < 0.5 && std::abs(height - m_viewportHeight) < 0.5) {
        return;
    }
    m_viewportWidth = width;
    m_viewportHeight = height;
    if (m_fitMode != lumivelle::reader::FitMode::None) {
        ApplyZoom(FitZoom(m_fitMode), m_fitMode);
    }
}

void PdfTabViewModel::SetZoom(double zoom)
{
    ApplyZoom(zoom, lumivelle::reader::FitMode::None);
}

void PdfTabViewModel::Fit(lumivelle::reader::FitMode mode)
{
    ApplyZoom(FitZoom(mode), mode);
}

void PdfTabViewModel::ZoomIn()
{
    ApplyZoom(ZoomMath::StepIn(m_zoom), lumivelle::reader::FitMode::None);
}

void PdfTabViewModel::ZoomOut()
{
    ApplyZoom(ZoomMath::StepOut(m_zoom), lumivelle::reader::FitMode::None);
}

// The widest page is sought over the whole document, while page width and height come from the
// current page alone. All are measured as rotated, so the rotation must be set before a fit is
// computed.
double PdfTabViewModel::FitZoom(lumivelle::reader::FitMode mode) const
{
    if (m_pages.empty()) {
        return m_zoom;
    }
    ZoomMath::FitInput input;
    input.ViewportWidth = m_viewportWidth;
    input.ViewportHeight = m_viewportHeight;
    for (const PdfPageViewModel *page : m_pages) {
        input.WidestPage = std::max(input.WidestPage, Displayed(*page).Width);
    }
    const PdfPageSize current = Displayed(PageAtCurrent());
    input.PageWidth = current.Width;
    input.PageHeight = current.Height;
    return ZoomMath::FitZoom(mode, input, m_zoom);
}

void PdfTabViewModel::ApplyZoom(double zoom, lumivelle::reader::FitMode mode)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Set before the early return below, so that choosing a fit whose zoom equals the current one
    // still switches the mode.
    SetFitMode(mode);
    // An unchanged zoom may be skipped only when the layout already covers these pages.
    if (std::abs(zoom - m_zoom) < 0.0001 && m_layout.Count() == PageCount() && ExtentHeight() > 0) {
        return;
    }
    // The same place of the current page stays at the viewport top.
    const int p = m_currentPage - 1;
    // Must be measured before the zoom and layout change. The current page can start below the
    // viewport top, which gives a negative fraction; it is raised to 0, so that page's top then
    // moves to the viewport top.
    const double fraction = std::max(0.0, FractionInto(p, m_scrollOffset));
    SetZoomValue(zoom);
    Layout();
    const double height = m_pages.empty() ? 0 : PageAtCurrent().Height();
    RequestScroll(fraction * height + OffsetOf(p));
    m_pump->RequeueVisible();
}

void PdfTabViewModel::ZoomAt(bool zoomIn, double y)
{
    const double target = std::clamp(zoomIn ? ZoomMath::StepIn(m_zoom) : ZoomMath::StepOut(m_zoom), MinZoom, MaxZoom);
    if (std::abs(target - m_zoom) < 0.0001 || m_pages.empty()) {
        return;
    }
    // The point under the pointer stays under it.
    const double d = y + m_scrollOffset;
    // The column layout says nothing about what lies under the pointer in single-page mode, where
    // the current page is the only one on display.
    const int p = m_isSinglePage ? std::clamp(m_currentPage - 1, 0, PageCount() - 1) : m_layout.PageAt(d);
    const double fraction = FractionInto(p, d);
    SetFitMode(lumivelle::reader::FitMode::None);
    SetZoomValue(target);
    Layout();
    // Example: pointer at y 300 and scroll 900 give place 1200, a quarter into a page that starts
    // at 1000 and is 800 high. If the new layout puts that page at 1250 with height 1000, the
    // place moves to 1500 and the scroll to 1200. Near the document's top the offset stops at 0
    // and the point shifts.
    RequestScroll(fraction * m_pages[static_cast<std::size_t>(p)]->Height() + OffsetOf(p) - y);
    m_pump->RequeueVisible();
}

void PdfTabViewModel::Rotate(int turns)
{
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: from rotation 0, one turn back gives -1, then 3.
    const int rotation = ((m_rotation + turns) % 4 + 4) % 4;
    // Kept from before the layout, since the view may react to the new extent by scrolling, and
    // OnScrolled would then change the current page. The scroll below goes to this page's top, not
    // to the exact reading position.
    const int current = m_currentPage;
    if (rotation != m_rotation) {
        m_rotation = rotation;
        Q_EMIT RotationChanged();
    }
    RefitZoom();
    Layout();
    m_pump->RequeueThumbnails();
    RequestScroll(OffsetOf(current - 1));
    m_pump->RequeueVisible();
}

// Takes the offset as the view reports it and requests no scroll in return, which would set view
// and tab answering each other. In single-page mode the current page changes through GoToPage
// instead, because offsets there do not refer to the column of pages.
void PdfTabViewModel::OnScrolled(double offset)
{
    m_scrollOffset = offset;
    if (m_pages.empty() || m_isSinglePage) {
        return;
    }
    // The line lies a third of the viewport down, but no more than 200 DIP: 150 for a viewport 450
    // high, 200 for one 900 high.
    const double probe = offset + std::min(currentPageProbe, m_viewportHeight / 3);
    SetCurrentPage(std::clamp(m_layout.PageAt(probe) + 1, 1, PageCount()));
}

void PdfTabViewModel::GoToPage(int number)
{
    if (m_pages.empty()) {
        return;
    }
    const int n = std::clamp(number, 1, PageCount());
    SetCurrentPage(n);
    if (!m_isSinglePage) {
        RequestScroll(OffsetOf(n - 1) - goToMargin);
        return;
    }
    ShowOnly(m_pages[static_cast<std::size_t>(n - 1)]);
    RequestScroll(0);
}

void PdfTabViewModel::ShowOnly(PdfPageViewModel *page)
{
    // Refilling a list that already shows just this page would make the view rebuild it for
    // nothing.
    if (m_displayedPages->Count() == 1 && m_displayedPages->ObjectAt(0) == page) {
        return;
    }
    m_displayedPages->Clear();
    m_displayedPages->Append(page);
}

// Takes the page at the offset itself, not at the lower line that OnScrolled uses.
void PdfTabViewModel::KeepScroll(double offset)
{
    if (!m_pages.empty()) {
        SetCurrentPage(m_layout.PageAt(offset) + 1);
    }
    RequestScroll(offset);
}

// In single-page mode the page shown lies alone below the top padding, whatever its index.
double PdfTabViewModel::OffsetOf(int index) const
{
    return m_isSinglePage ? TopPadding : m_layout.OffsetOf(index);
}

// Does its work even when the mode is unchanged; only the signal depends on a change. The flag is
// set first because OffsetOf reads it.
void PdfTabViewModel::SetSinglePage(bool on)
{
    if (m_isSinglePage != on) {
        m_isSinglePage = on;
        Q_EMIT IsSinglePageChanged();
    }
    const int current = m_currentPage;
    if (on && !m_pages.empty()) {
        ShowOnly(&PageAtCurrent());
    } else if (!on) {
        m_displayedPages->Clear();
        for (PdfPageViewModel *page : m_pages) {
            m_displayedPages->Append(page);
        }
    }
    RefitZoom();
    Layout();
    RequestScroll(on ? 0 : OffsetOf(current - 1));
    m_pump->RequeueVisible();
}

// The order matters. Rotation and viewport come before the fit, which is computed from both, and
// single-page mode comes before GoToPage, which scrolls differently in it. Rotate adds turns, so
// this tab must still be at rotation 0 to end at the other's rotation.
void PdfTabViewModel::CopyViewFrom(const PdfTabViewModel &other, int page)
{
    SetRenderScaling(other.RenderScaling());
    SetIsPinned(other.IsPinned());
    SetIsNew(other.IsNew());
    if (other.Rotation() != 0) {
        Rotate(other.Rotation());
    }
    SetViewport(other.ViewportWidth(), other.ViewportHeight());
    if (other.FitMode() != lumivelle::reader::FitMode::None) {
        Fit(other.FitMode());
    } else {
        SetZoom(other.Zoom());
    }
    if (other.IsSinglePage()) {
        SetSinglePage(true);
    }
    GoToPage(page);
}

void PdfTabViewModel::RaiseTexts()
{
    Q_EMIT PageStatusChanged();
    Q_EMIT TextsChanged();
    Q_EMIT SearchChanged();
}

QString PdfTabViewModel::ZoomText() const
{
    const QLocale culture = Localizer::Current().FormatCulture();
    // Halves round to the even neighbour: a zoom of 1.125 is 112.5 and shows as 112%.
    return Format::Number(RoundHalfToEven(m_zoom * 100), u"0", culture) + QLatin1Char('%');
}

QString PdfTabViewModel::PageStatus() const
{
    return Localizer::Current().Format(QStringLiteral("pdf.page.status"), {m_currentPage, PageCount()});
}

// Measures the working file, which can differ from the path the user knows. Kilobytes are cut to
// whole numbers and at least 1, so 500 and 1536 bytes both show 1 KB; from 1048576 bytes on it
// shows megabytes with one decimal.
QString PdfTabViewModel::FileSizeText() const
{
    const QFileInfo file(WorkingPath());
    if (!file.isFile()) {
        return {};
    }
    constexpr qint64 mebibyte = 1048576;
    const qint64 length = file.size();
    const QLocale culture = Localizer::Current().FormatCulture();
    if (length < mebibyte) {
        return Format::Integer(std::max<qint64>(1, length / 1024), u"N0", culture) + QStringLiteral(" KB");
    }
    return Format::Number(double(length) / mebibyte, u"N1", culture) + QStringLiteral(" MB");
}

QString PdfTabViewModel::SecurityText() const
{
    const Localizer &texts = Localizer::Current();
    if (!m_info.IsEncrypted) {
        return texts.Get(QStringLiteral("pdf.security.none"));
    }
    return QStringList {texts.Get(QStringLiteral("pdf.security.protected")),
        texts.Get(m_info.CanPrint ? QStringLiteral("pdf.security.print") : QStringLiteral("pdf.security.noPrint")),
        texts.Get(m_info.CanCopy ? QStringLiteral("pdf.security.copy") : QStringLiteral("pdf.security.noCopy"))}
        .join(QStringLiteral(" \u00B7 "));
}

QString PdfTabViewModel::CurrentPageSizeText() const
{
    if (m_pages.empty()) {
        return {};
    }
    // The document's own page size, which the view rotation does not swap. At 72 points to the
    // inch of 25.4 mm, 595 by 842 points shows as 210 × 297 mm.
    const PdfPageSize size = PageAtCurrent().Size();
    const QLocale culture = Localizer::Current().FormatCulture();
    const auto whole = [&culture](double value) { return Format::Number(value, u"0", culture); };
    constexpr double millimetresPerPoint = 25.4 / 72;
    return whole(size.Width * millimetresPerPoint) + QStringLiteral(" \u00D7 ")
        + whole(size.Height * millimetresPerPoint) + QStringLiteral(" mm (") + whole(size.Width)
        + QStringLiteral(" \u00D7 ") + whole(size.Height) + QStringLiteral(" pt)");
}

// The mapping is built anew for each call from the current zoom and rotation, so a stored result
// is out of date after either changes. ToPdf builds its mapping from the same values, and the two
// must stay alike for points to convert there and back.
QPointF PdfTabViewModel::ToView(const PdfPageViewModel &page, double x, double y) const
{
    const PdfPageSize size = page.Size();
    const PageMapping mapping {
        page.Geometry().value_or(PdfPageGeometry::Plain(size.Width, size.Height)), size, m_rotation, PointsToDip()};
    return mapping.ToView(x, y);
}

PdfPoint PdfTabViewModel::ToPdf(const PdfPageViewModel &page, double x, double y) const
{
    const PdfPageSize size = page.Size();
    const PageMapping mapping {
        page.Geometry().value_or(PdfPageGeometry::Plain(size.Width, size.Height)), size, m_rotation, PointsToDip()};
    return mapping.ToPdf(x, y);
}

MarkFrame PdfTabViewModel::FrameOf(const PdfPageViewModel &page, const PdfMark &mark) const
{
    // Two opposite corners are enough, but PDF y grows upward, view y downward, and rotation can
    // swap sides. Minimum and absolute difference restore the order: corners at (300, 40) and
    // (100, 90) give a frame at (100, 40), 200 wide and 50 high.
    const QPointF a = ToView(page, mark.Left, mark.Bottom);
    const QPointF b = ToView(page, mark.Right, mark.Top);
    static constexpr PdfMarkKind resizable[] {PdfMarkKind::TextBox, PdfMarkKind::Ink, PdfMarkKind::Rectangle,
        PdfMarkKind::Ellipse, PdfMarkKind::Image, PdfMarkKind::Redact};
    const bool canResize
        = !mark.Foreign && std::find(std::begin(resizable), std::end(resizable), mark.Kind) != std::end(resizable);
    return MarkFrame {
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()), canResize};
}

QCoro::Task<> PdfTabViewModel::EnsureGeometryAsync(PdfPageViewModel *page)
{
    if (page->Geometry()) {
        co_return;
    }
    // The tab can be destroyed during the wait. Its pages go with it, so this pointer is checked
    // before the page is touched again.
    QPointer<PdfTabViewModel> self(this);
    const auto document = m_document;
    const PdfPageSize size = page->Size();
    PdfPageGeometry geometry = PdfPageGeometry::Plain(size.Width, size.Height);
    try {
        geometry = co_await document->GetPageGeometryAsync(page->Index());
    } catch (const PdfException &) {
        // Mapped as a plain box: points land where an unrotated page would have them.
    } catch (const PdfWorkerException &) {
    }
    if (self) {
        // Stored even when loading failed, so the plain box stays and the worker is not asked
        // again. It has to come before the two refreshes, which place their rectangles anew.
        page->SetGeometry(geometry);
        // Hits and selection drawn before the geometry came were placed on a plain box.
        m_search->RefreshHighlights(page->Index());
        m_selection->Reapply();
    }
}

void PdfTabViewModel::SetIsShown(bool value)
{
    if (m_shown == value) {
        return;
    }
    m_shown = value;
    if (m_shown) {
        m_pump->RequeueVisible();
    } else {
        m_pump->Hide();
    }
}

// The geometry loads on its own and the pump gets the page without waiting for it, so an image may
// appear before the exact mapping is known.
void PdfTabViewModel::PageRealized(PdfPageViewModel *page)
{
    quorin::ui::StartAndReport(EnsureGeometryAsync(page), QStringLiteral("Loading the geometry of a page"));
    m_pump->PageRealized(page);
}

void PdfTabViewModel::PageUnrealized(PdfPageViewModel *page)
{
    m_pump->PageUnrealized(page);
}

void PdfTabViewModel::ThumbnailRealized(PdfPageViewModel *page)
{
    m_pump->ThumbnailRealized(page);
}

void PdfTabViewModel::ThumbnailUnrealized(PdfPageViewModel *page)
{
    m_pump->ThumbnailUnrealized(page);
}

QCoro::Task<QImage> PdfTabViewModel::RenderFittedAsync(int pageIndex, int width, int height, int quarterTurns)
{
    if (pageIndex < 0 || pageIndex >= PageCount()) {
        throw quorin::core::ArgumentOutOfRangeException(QStringLiteral("pageIndex"));
    }
    const QSize pixels
        = FittedPixels(m_pages[static_cast<std::size_t>(pageIndex)]->Size(), width, height, quarterTurns);
    const auto document = m_document;
    // Only engine and worker failures become a null image; other exceptions, like the one for a
    // bad index above, reach the caller when it awaits the task.
    try {
        co_return co_await document->RenderImageAsync(pageIndex, pixels.width(), pixels.height(), quarterTurns);
    } catch (const PdfException &) {
    } catch (const PdfWorkerException &) {
    }
    co_return QImage(); // the caller decides what a page that cannot be shown looks like
}

// Unlike RenderFittedAsync, it checks no index and catches nothing: the caller gets the worker's
// failures and must handle them.
QCoro::Task<QByteArray> PdfTabViewModel::RenderPixelsAsync(
    int pageIndex, int width, int height, int quarterTurns, std::stop_token stop)
{
    const auto document = m_document;
    co_return co_await document->RenderAsync(pageIndex, width, height, quarterTurns, stop);
}

QSize PdfTabViewModel::FittedPixels(PdfPageSize size, int width, int height, int quarterTurns)
{
    return PageRendering::FittedPixels(size, width, height, quarterTurns);
}

QImage PdfTabViewModel::ToBitmap(QByteArray pixels, int width, int height)
{
    return PageRendering::ToBitmap(std::move(pixels), width, height);
}

QCoro::Task<> PdfTabViewModel::DisposeAsync()
{
    if (m_disposed) {
        co_return;
    }
    // Set before the wait, so a second call returns at once, possibly while the first is still
    // closing the document.
    m_disposed = true;
    for (PdfPageViewModel *page : m_pages) {
        page->ReleaseImage();
        page->ReleaseThumbnail();
    }
    // The local reference keeps the document alive until it has closed, even if the tab is deleted
    // meanwhile; no member is used after the wait.
    const auto document = m_document;
    co_await document->DisposeAsync();
}

} // namespace lumivelle::reader
