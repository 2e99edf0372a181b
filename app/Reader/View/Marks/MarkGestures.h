#pragma once

#include "app/Reader/MarkFrame.h"
#include "app/Reader/Marks/MarkTool.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace lumivelle {
class ReaderPageViewModel;
}
namespace lumivelle::reader {
class PdfPageViewModel;
}

namespace lumivelle::reader::view {

// The pointer gestures of the marks on the page canvas: which tool gets a left press, the drawing of a
// new mark with its live preview, moving and resizing the selected item's frame, and the text selection
// that a markup tool marks on release. The canvas forwards presses, moves and releases in DIP from the
// top-left corner of the sheet under the pointer (for moves, of the sheet of Page()). UI thread only.
class MarkGestures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The ReaderPageViewModel; null leaves every press to the canvas's own text selection.
    Q_PROPERTY(QObject *reader READ ReaderObject WRITE SetReader NOTIFY ReaderChanged)
    Q_PROPERTY(lumivelle::reader::PdfPageViewModel *page READ Page NOTIFY ActiveChanged)
    Q_PROPERTY(bool active READ IsActive NOTIFY ActiveChanged)
    Q_PROPERTY(bool drawing READ IsDrawing NOTIFY ActiveChanged)
    Q_PROPERTY(QString previewPath READ PreviewPath NOTIFY PreviewChanged)
    Q_PROPERTY(QColor previewStroke READ PreviewStroke NOTIFY PreviewChanged)
    Q_PROPERTY(QColor previewFill READ PreviewFill NOTIFY PreviewChanged)
    Q_PROPERTY(double previewThickness READ PreviewThickness NOTIFY PreviewChanged)
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")

public:
    // A press and a drag of at least this much (|dx| + |dy|, DIP) moves or resizes a frame.
    static constexpr double DragThreshold = 6;
    // A press this close (DIP) outside a frame still grabs it.
    static constexpr double FrameTolerance = 3;
    // No resize makes a frame narrower or lower than this (DIP).
    static constexpr double MinimumFrame = 4;

    enum class MarkDrag { None = 0, Move = 1, Resize = 2 };

    explicit MarkGestures(QObject *parent = nullptr);

    [[nodiscard]] QObject *ReaderObject() const;
    void SetReader(QObject *reader);
    // The page of the drawing or frame drag under way, or null.
    [[nodiscard]] PdfPageViewModel *Page() const;
    // A drawing or frame drag runs, or a select-tool press waits to learn what lies under it.
    [[nodiscard]] bool IsActive() const { return IsDrawing() || m_markDrag != MarkDrag::None || IsPending(); }
    [[nodiscard]] bool IsDrawing() const { return !m_drawPage.isNull(); }
    [[nodiscard]] bool IsPending() const { return !m_pendingPage.isNull(); }
    // The drawing preview as an SVG path in the page's DIP; empty without a drawing.
    [[nodiscard]] const QString &PreviewPath() const { return m_previewPath; }
    [[nodiscard]] QColor PreviewStroke() const { return m_previewStroke; }
    [[nodiscard]] QColor PreviewFill() const { return m_previewFill; }
    [[nodiscard]] double PreviewThickness() const { return m_previewThickness; }

    // A left press with its click count; it starts a drawing, arms a frame drag or starts a text selection.
    Q_INVOKABLE void press(lumivelle::reader::PdfPageViewModel *page, double x, double y, int clicks);
    // A right press, before the canvas menu opens: with the select tool, the item under the point becomes
    // the selection that the menu acts on; the page becomes the page selection unless it is part of it.
    Q_INVOKABLE void pressRight(lumivelle::reader::PdfPageViewModel *page, double x, double y);
    // A move with the button held, relative to Page()'s sheet. While a press waits for the worker, its
    // moves and its release are kept and replayed once the press knows what it started, so that a quick
    // drag loses nothing.
    Q_INVOKABLE void move(double x, double y);
    // Whether a move to at, with the button held since a press of clicks at pressedAt, extends the text
    // selection: after several clicks the word or line chosen stays until the pointer really moves.
    [[nodiscard]] Q_INVOKABLE static bool movesSelection(int clicks, QPointF pressedAt, QPointF at);
    // The release: a drawing becomes a mark, a moved frame is saved, a markup tool marks the selection.
    Q_INVOKABLE void release();
    // Ends a drawing and a frame drag without saving (Escape, a lost pointer grab); the frame goes back.
    Q_INVOKABLE void cancel();

    // The frame after dragging corner handle by (dx, dy): the opposite corner stays, and the frame never
    // gets narrower or lower than MinimumFrame.
    [[nodiscard]] static MarkFrame Resized(const MarkFrame &frame, int handle, double dx, double dy);
    // An arrow from from to to as an SVG path: the shaft, then the head with wings at ±0.5 radian.
    [[nodiscard]] static QString ArrowPath(QPointF from, QPointF to, double headLength);

Q_SIGNALS:
    void ReaderChanged();
    void ActiveChanged();
    void PreviewChanged();

private:
    void SelectForMenu(PdfPageViewModel *page, double x, double y);
    [[nodiscard]] QCoro::Task<> PressSelectAsync(QPointer<PdfPageViewModel> page, double x, double y, int clicks);
    // What a select-tool press starts; true when it is a text selection.
    [[nodiscard]] QCoro::Task<bool> ChooseSelectPressAsync(
        QPointer<PdfPageViewModel> page, double x, double y, int clicks);
    // The select tool's press while the page's own content is edited.
    [[nodiscard]] QCoro::Task<> PressContentAsync(QPointer<PdfPageViewModel> page, double x, double y, int clicks);
    [[nodiscard]] QCoro::Task<> FinishAsync();
    void BeginMarkDrag(PdfPageViewModel *page, const MarkFrame &frame, QPointF at, int handle);
    void BeginDrawing(PdfPageViewModel *page, MarkTool tool, QPointF at);
    void UpdatePreview();
    void ClearDrawing();
    void BeginPending(PdfPageViewModel *page);
    // Replays the kept moves and release: to the drag or drawing now armed, else to the text selection of
    // selecting, if the press started one (several clicks only once the pointer really moved).
    void ReplayPending(PdfPageViewModel *selecting, QPointF pressedAt, int clicks);

    QPointer<ReaderPageViewModel> m_reader;
    bool m_pressed = false; // the button is down: an awaited press may still arm a drag
    QPointer<PdfPageViewModel> m_drawPage;
    MarkTool m_drawTool = MarkTool::Select;
    std::vector<QPointF> m_drawPoints;
    MarkDrag m_markDrag = MarkDrag::None;
    QPointer<PdfPageViewModel> m_dragPage;
    std::optional<MarkFrame> m_dragFrame;
    QPointF m_dragStart;
    int m_handle = -1;
    bool m_dragMoved = false;
    std::optional<MarkTool> m_markupTool;
    bool m_editTextOnRelease = false; // a double click on a page's text opens its editor on the release
    int m_press = 0; // bumped by every select-tool press and every cancel: a stale answer replays nothing
    QPointer<PdfPageViewModel> m_pendingPage; // the page of the press waiting for the worker
    std::vector<QPointF> m_pendingMoves;
    bool m_pendingRelease = false;
    QString m_previewPath;
    QColor m_previewStroke;
    QColor m_previewFill;
    double m_previewThickness = 0;
};

} // namespace lumivelle::reader::view
