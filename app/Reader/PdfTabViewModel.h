#pragma once

#include "app/Reader/FitMode.h"
#include "app/Reader/MarkFrame.h"
#include "app/Reader/PageLayout.h"
#include "engine/PdfDocumentInfo.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::pdfengine {
struct PdfMark;
}
namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}
namespace quorin::ui {
class ObjectListModelBase;
template<typename T>
class ObjectListModel;
} // namespace quorin::ui
namespace quorin::ui::shell {
class ObjectRefListModel;
}

namespace lumivelle::reader {

class EditHistory;
class OutlineTreeModel;
class PageRenderPump;
class PdfPageViewModel;
class TabOutline;
class TabSearch;
class TextSelection;

// One open PDF as a document tab shows it: the document open in the worker, the file the user knows it
// by, its edit history, its pages laid out one under the other at a zoom and a view rotation in
// device-independent pixels (DIP), the scroll position and current page, single-page mode, the status
// texts, and the mapping between points on a displayed page and PDF page space. Its render pump turns
// the pages the view shows into images.
//
// A tab never changes its document: after a change the reader opens the new file in a new tab, copies
// the view into it and disposes the old one. UI thread only; every awaited step resumes there.
class PdfTabViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the reader")
    Q_PROPERTY(QString path READ Path CONSTANT)
    Q_PROPERTY(QString fileName READ FileName CONSTANT)
    Q_PROPERTY(QString title READ Title NOTIFY IsModifiedChanged)
    Q_PROPERTY(bool isModified READ IsModified NOTIFY IsModifiedChanged)
    Q_PROPERTY(bool isNew READ IsNew NOTIFY IsModifiedChanged)
    Q_PROPERTY(bool isPinned READ IsPinned WRITE SetIsPinned NOTIFY IsPinnedChanged)
    Q_PROPERTY(bool isNotPinned READ IsNotPinned NOTIFY IsPinnedChanged)
    Q_PROPERTY(bool hasForm READ HasForm CONSTANT)
    Q_PROPERTY(int pageCount READ PageCount CONSTANT)
    Q_PROPERTY(quorin::ui::ObjectListModelBase *pages READ PagesModel CONSTANT)
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *displayedPages READ DisplayedPages CONSTANT)
    Q_PROPERTY(bool isSinglePage READ IsSinglePage NOTIFY IsSinglePageChanged)
    Q_PROPERTY(double zoom READ Zoom NOTIFY ZoomChanged)
    Q_PROPERTY(double pointsToDip READ PointsToDip NOTIFY ZoomChanged)
    Q_PROPERTY(QString zoomText READ ZoomText NOTIFY ZoomChanged)
    Q_PROPERTY(lumivelle::reader::FitMode fitMode READ FitMode NOTIFY FitModeChanged)
    Q_PROPERTY(int rotation READ Rotation NOTIFY RotationChanged)
    Q_PROPERTY(int currentPage READ CurrentPage NOTIFY CurrentPageChanged)
    Q_PROPERTY(QString currentPageSizeText READ CurrentPageSizeText NOTIFY CurrentPageChanged)
    Q_PROPERTY(QString pageStatus READ PageStatus NOTIFY PageStatusChanged)
    Q_PROPERTY(QString fileSizeText READ FileSizeText NOTIFY TextsChanged)
    Q_PROPERTY(QString securityText READ SecurityText NOTIFY TextsChanged)
    Q_PROPERTY(double extentWidth READ ExtentWidth NOTIFY ExtentWidthChanged)
    Q_PROPERTY(double extentHeight READ ExtentHeight NOTIFY ExtentHeightChanged)
    Q_PROPERTY(double renderScaling READ RenderScaling WRITE SetRenderScaling NOTIFY RenderScalingChanged)
    // The bookmarks, the search and the text selection.
    Q_PROPERTY(lumivelle::reader::OutlineTreeModel *outline READ Outline CONSTANT)
    Q_PROPERTY(lumivelle::reader::OutlineTreeModel *visibleOutline READ VisibleOutline CONSTANT)
    Q_PROPERTY(bool hasOutline READ HasOutline NOTIFY HasOutlineChanged)
    Q_PROPERTY(QString outlineFilter READ OutlineFilter WRITE SetOutlineFilter NOTIFY OutlineFilterChanged)
    Q_PROPERTY(bool hasNoOutlineMatches READ HasNoOutlineMatches NOTIFY HasNoOutlineMatchesChanged)
    Q_PROPERTY(QString searchSummary READ SearchSummary NOTIFY SearchChanged)
    Q_PROPERTY(bool hasSearchResults READ HasSearchResults NOTIFY SearchChanged)
    Q_PROPERTY(bool isSearching READ IsSearching NOTIFY SearchChanged)
    Q_PROPERTY(int currentHit READ CurrentHit NOTIFY SearchChanged)
    Q_PROPERTY(bool searchTruncated READ SearchTruncated NOTIFY SearchChanged)
    Q_PROPERTY(QString lastQuery READ LastQuery NOTIFY SearchChanged)
    Q_PROPERTY(QString selectedText READ SelectedText NOTIFY SelectedTextChanged)
    Q_PROPERTY(bool hasTextSelection READ HasTextSelection NOTIFY SelectedTextChanged)
    Q_MOC_INCLUDE("app/Reader/Outline/OutlineTreeModel.h")
    Q_MOC_INCLUDE("ui/ObjectListModel.h")
    Q_MOC_INCLUDE("ui/shell/ObjectRefListModel.h")

public:
    // Shows a failure to the user: a title and the failure's message.
    using ErrorReporter = std::function<void(const QString &title, const QString &detail)>;

    static constexpr double TopPadding = PageLayout::TopPadding;
    static constexpr double PageGap = PageLayout::PageGap;
    static constexpr double SidePadding = PageLayout::SidePadding;
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8;

    // Lays the pages out at zoom 1 in fit-width mode; the zoom follows once the view reports its
    // viewport. path defaults to the document's file; history is shared with the tab this one replaces
    // (a new history of the document's file when none is given).
    PdfTabViewModel(std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, ErrorReporter reportError,
        std::optional<QString> path = std::nullopt, std::shared_ptr<EditHistory> history = nullptr,
        QObject *parent = nullptr);
    ~PdfTabViewModel() override;

    [[nodiscard]] quorin::pdfengine::worker::IRemotePdfDocument &Document() const { return *m_document; }
    [[nodiscard]] const std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> &SharedDocument() const
    {
        return m_document;
    }
    [[nodiscard]] const QString &Path() const { return m_path; }
    [[nodiscard]] QString WorkingPath() const;
    [[nodiscard]] EditHistory &History() const { return *m_history; }
    [[nodiscard]] const std::shared_ptr<EditHistory> &SharedHistory() const { return m_history; }
    [[nodiscard]] QString FileName() const;
    [[nodiscard]] QString Title() const;
    [[nodiscard]] bool IsModified() const;
    [[nodiscard]] bool IsNew() const { return m_isNew; }
    // Announces IsModified and Title even when the value is unchanged.
    void SetIsNew(bool value);
    [[nodiscard]] bool IsPinned() const { return m_isPinned; }
    [[nodiscard]] bool IsNotPinned() const { return !m_isPinned; }
    void SetIsPinned(bool value);
    [[nodiscard]] const quorin::pdfengine::PdfDocumentInfo &Info() const { return m_info; }
    [[nodiscard]] bool HasForm() const { return m_info.HasForm; }

    [[nodiscard]] int PageCount() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] const std::vector<PdfPageViewModel *> &Pages() const { return m_pages; }
    [[nodiscard]] quorin::ui::ObjectListModelBase *PagesModel() const;
    [[nodiscard]] quorin::ui::shell::ObjectRefListModel *DisplayedPages() const { return m_displayedPages; }
    [[nodiscard]] bool IsSinglePage() const { return m_isSinglePage; }

    [[nodiscard]] double Zoom() const { return m_zoom; }
    [[nodiscard]] double PointsToDip() const { return m_zoom * PageLayout::DipPerPoint; }
    [[nodiscard]] lumivelle::reader::FitMode FitMode() const { return m_fitMode; }
    [[nodiscard]] int Rotation() const { return m_rotation; }
    [[nodiscard]] int CurrentPage() const { return m_currentPage; }
    [[nodiscard]] double ExtentWidth() const { return m_layout.ExtentWidth(); }
    [[nodiscard]] double ExtentHeight() const { return m_layout.ExtentHeight(); }
    [[nodiscard]] double ViewportWidth() const { return m_viewportWidth; }
    [[nodiscard]] double ViewportHeight() const { return m_viewportHeight; }
    [[nodiscard]] double ScrollOffset() const { return m_scrollOffset; }
    // Device pixels per DIP of the window that shows the tab.
    [[nodiscard]] double RenderScaling() const { return m_renderScaling; }
    void SetRenderScaling(double value);
    [[nodiscard]] bool IsDisposed() const { return m_disposed; }
    // Whether the tab is the one its window shows; a new tab counts as shown. A hidden tab renders no
    // pages and gives up its page images (its thumbnails stay); shown again, it renders its live pages.
    [[nodiscard]] bool IsShown() const { return m_shown; }
    void SetIsShown(bool value);
    // Shows a failure of the tab's own work (a page that could not be displayed) to the user.
    void ReportFailure(const QString &title, const QString &detail) const;

    // The view reports its viewport; a fitted tab follows the new size.
    void SetViewport(double width, double height);
    // Zoom to a factor (fit mode None), or fit a mode; both keep the reading position.
    void SetZoom(double zoom);
    void Fit(lumivelle::reader::FitMode mode);
    void ZoomIn();
    void ZoomOut();
    // One zoom step around the pointer, y DIP below the viewport top: the point under it stays there.
    void ZoomAt(bool zoomIn, double y);
    // The zoom that fits a mode into the viewport, not clamped; the current zoom while the viewport is
    // unknown.
    [[nodiscard]] double FitZoom(lumivelle::reader::FitMode mode) const;
    // Sets the zoom (clamped) and fit mode, keeping the same place of the current page at the viewport
    // top, and renders the pages in view again.
    void ApplyZoom(double zoom, lumivelle::reader::FitMode mode);
    // Adds clockwise quarter turns (negative turns back) to the view rotation.
    void Rotate(int turns);
    // The view scrolled: the current page becomes the last one whose top lies above a line a little
    // below the viewport top.
    void OnScrolled(double offset);
    // Shows a page (1-based, clamped to the document).
    void GoToPage(int number);
    // Scrolls to an offset after a document swap, taking the page there as current.
    void KeepScroll(double offset);
    // The top of a page (0-based) in DIP.
    [[nodiscard]] double OffsetOf(int index) const;
    void SetSinglePage(bool on);
    // Takes over another tab's view (scaling, pin, rotation, viewport, zoom, single-page mode) and goes
    // to a page.
    void CopyViewFrom(const PdfTabViewModel &other, int page);
    // Announces the texts again after the language changed.
    void RaiseTexts();

    [[nodiscard]] QString ZoomText() const;
    [[nodiscard]] QString PageStatus() const;
    // Empty when the working file's length cannot be read.
    [[nodiscard]] QString FileSizeText() const;
    [[nodiscard]] QString SecurityText() const;
    [[nodiscard]] QString CurrentPageSizeText() const;

    // Page-local coordinates: view DIP (origin top left of the page as shown) and PDF page space. A page
    // whose geometry is not loaded yet maps as an unrotated box at the origin; callers that need the
    // exact mapping await EnsureGeometryAsync first.
    [[nodiscard]] QPointF ToView(const PdfPageViewModel &page, double x, double y) const;
    [[nodiscard]] quorin::pdfengine::PdfPoint ToPdf(const PdfPageViewModel &page, double x, double y) const;
    // The selection frame of a mark, resizable for the kinds the reader can resize and not for marks of
    // other programs.
    [[nodiscard]] MarkFrame FrameOf(const PdfPageViewModel &page, const quorin::pdfengine::PdfMark &mark) const;
    // Loads the page's geometry once; a page whose geometry cannot be read maps as a plain box.
    [[nodiscard]] QCoro::Task<> EnsureGeometryAsync(PdfPageViewModel *page);

    // The view's containers: which pages and thumbnails are live, so that only they are rendered.
    void PageRealized(PdfPageViewModel *page);
    void PageUnrealized(PdfPageViewModel *page);
    void ThumbnailRealized(PdfPageViewModel *page);
    void ThumbnailUnrealized(PdfPageViewModel *page);

    // A page fitted into a pixel box, outside the pump; a null image when the engine or worker failed.
    [[nodiscard]] QCoro::Task<QImage> RenderFittedAsync(int pageIndex, int width, int height, int quarterTurns);
    // The worker's BGRA pixels of a page, for printing.
    [[nodiscard]] QCoro::Task<QByteArray> RenderPixelsAsync(
        int pageIndex, int width, int height, int quarterTurns, std::stop_token stop);
    [[nodiscard]] static QSize FittedPixels(
        quorin::pdfengine::PdfPageSize size, int width, int height, int quarterTurns);
    [[nodiscard]] static QImage ToBitmap(QByteArray pixels, int width, int height);

    // Stops rendering, drops every image and closes the document in the worker. Renders in flight are
    // dropped when they arrive.
    [[nodiscard]] QCoro::Task<> DisposeAsync();

    // Bookmarks, search and text selection (their own classes hold the work).

    // The outline as loaded and as the filter leaves it; empty until loaded.
    [[nodiscard]] OutlineTreeModel *Outline() const;
    [[nodiscard]] OutlineTreeModel *VisibleOutline() const;
    [[nodiscard]] bool HasOutline() const;
    [[nodiscard]] QString OutlineFilter() const;
    void SetOutlineFilter(const QString &value);
    [[nodiscard]] bool HasNoOutlineMatches() const;
    // Loads the outline once; a failed load is tried again on the next call.
    [[nodiscard]] QCoro::Task<> LoadOutlineAsync();

    [[nodiscard]] TabSearch &Search() const { return *m_search; }
    [[nodiscard]] QString SearchSummary() const;
    [[nodiscard]] bool HasSearchResults() const;
    [[nodiscard]] bool IsSearching() const;
    [[nodiscard]] int CurrentHit() const;
    [[nodiscard]] bool SearchTruncated() const;
    [[nodiscard]] QString LastQuery() const;

    [[nodiscard]] TextSelection &Selection() const { return *m_selection; }
    [[nodiscard]] QString SelectedText() const;
    [[nodiscard]] bool HasTextSelection() const;
    // The pointer's selection gestures on a page, in page DIP: a press with its click count, and a move
    // while the button is held.
    Q_INVOKABLE void beginSelection(lumivelle::reader::PdfPageViewModel *page, double x, double y, int clicks);
    Q_INVOKABLE void extendSelection(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    Q_INVOKABLE void clearSelection();

    // Makes a page (0-based) current and scrolls so that the place top DIP below its top rests margin DIP
    // below the viewport top.
    void RevealPlace(int index, double top, double margin);

Q_SIGNALS:
    void IsModifiedChanged();
    void IsPinnedChanged();
    void IsSinglePageChanged();
    void ZoomChanged();
    void FitModeChanged();
    void RotationChanged();
    void CurrentPageChanged();
    void PageStatusChanged();
    void TextsChanged();
    void ExtentWidthChanged();
    void ExtentHeightChanged();
    void RenderScalingChanged();
    // The view scrolls to this vertical offset in DIP.
    void ScrollRequested(double offset);
    void HasOutlineChanged();
    void OutlineFilterChanged();
    void HasNoOutlineMatchesChanged();
    // Any of the search's properties changed.
    void SearchChanged();
    void SelectedTextChanged();

private:
    [[nodiscard]] quorin::pdfengine::PdfPageSize Displayed(const PdfPageViewModel &page) const;
    [[nodiscard]] PdfPageViewModel &PageAtCurrent() const;
    void Layout();
    void SetZoomValue(double value);
    void SetFitMode(lumivelle::reader::FitMode value);
    void SetCurrentPage(int value);
    void RefitZoom();
    void RequestScroll(double offset);
    void ShowOnly(PdfPageViewModel *page);
    // Connects the bookmarks, search and selection to the tab's signals and view changes.
    void WireFinding();
    [[nodiscard]] double FractionInto(int index, double offset) const;

    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> m_document; // shared with renders in flight
    ErrorReporter m_reportError;
    QString m_path;
    std::shared_ptr<EditHistory> m_history; // handed from tab to tab while the document is edited
    quorin::pdfengine::PdfDocumentInfo m_info;
    std::vector<PdfPageViewModel *> m_pages; // children of this tab, in page order
    quorin::ui::ObjectListModel<PdfPageViewModel> *m_pagesModel = nullptr;
    quorin::ui::shell::ObjectRefListModel *m_displayedPages = nullptr;
    PageRenderPump *m_pump = nullptr;
    TabOutline *m_outline = nullptr; // child of this tab
    TabSearch *m_search = nullptr; // child of this tab
    TextSelection *m_selection = nullptr; // child of this tab
    PageLayout m_layout;
    bool m_isNew = false;
    bool m_isPinned = false;
    bool m_isSinglePage = false;
    double m_zoom = 1.0;
    lumivelle::reader::FitMode m_fitMode = lumivelle::reader::FitMode::Width;
    int m_rotation = 0;
    int m_currentPage = 1;
    double m_viewportWidth = 0;
    double m_viewportHeight = 0;
    double m_scrollOffset = 0;
    double m_renderScaling = 1.0;
    bool m_disposed = false;
    bool m_shown = true;
};

} // namespace lumivelle::reader
