#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariantList>
#include <QWindow>

#include "ui/shell/ShellState.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QShortcut;

namespace quorin::ui::shell {

class ShellViewModel;
class ViewRegistry;
class WindowCloseGate;

// A window size in device-independent units and its top-left corner in screen coordinates.
struct WindowPlacement {
    double Width = 0;
    double Height = 0;
    QPoint Position;

    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// The application's one main window: the window at ViewUrl(), the layout at LayoutUrl() built into it, and
// the code behind them. It attaches to the shell view model, installs the dialog service bound to itself,
// turns the shell's commands into shortcuts, drives the command palette from the keyboard, resizes the
// sidebar, restores its placement (at attach, unless placed before) and saves it at a confirmed close,
// routes dropped files to the pages, and closes only after the shell agreed. Window and layout reach this
// object as their "shell" property. UI thread only.
//
// Start-up, window first: auto window = ShellWindow::CreateFrame(engine, views); window->Place(stored);
// window->Window()->show(); after its first frame window->PrepareLayout(), the rest of the start, then
// window->BuildLayout(); window->Attach(&shell);
// or all at once: auto window = ShellWindow::Create(engine, views); window->Attach(&shell); then show.
// The engine, the view registry and the view model outlive the window.
class ShellWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *vm READ VmObject NOTIFY Attached)
    Q_PROPERTY(QObject *views READ ViewsObject CONSTANT)
    Q_PROPERTY(QColor background READ Background NOTIFY BackgroundChanged)

public:
    static constexpr double MinimumWidth = 760;
    static constexpr double MinimumHeight = 500;
    static constexpr double DefaultWidth = 1320;
    static constexpr double DefaultHeight = 840;
    static constexpr double KeyboardResizeStep = 16;
    static constexpr double FallbackSidebarWidth = 220;

    // The window and its layout, compiled into the Quorin.Shell module.
    [[nodiscard]] static QUrl ViewUrl();
    [[nodiscard]] static QUrl LayoutUrl();

    // Builds the window with its layout, hidden and not yet attached. views finds each page's view and
    // must outlive the window. Throws InvalidOperationException when the window or its layout does not load.
    [[nodiscard]] static std::unique_ptr<ShellWindow> Create(QQmlEngine &engine, const ViewRegistry &views);
    // Builds the bare window, hidden. Throws InvalidOperationException when the window does not load.
    [[nodiscard]] static std::unique_ptr<ShellWindow> CreateFrame(QQmlEngine &engine, const ViewRegistry &views);
    // Starts loading the layout's modules (the controls among them) on the engine's loader thread, for a
    // BuildLayout to come.
    void PrepareLayout();
    // Builds the layout into the window, once, before Attach. Throws InvalidOperationException when it
    // does not load.
    void BuildLayout();
    ~ShellWindow() override;

    [[nodiscard]] QQuickWindow *Window() const;
    [[nodiscard]] ShellViewModel *Vm() const { return m_vm; }
    [[nodiscard]] const ViewRegistry *Views() const { return &m_views; }
    // The theme's window background.
    [[nodiscard]] QColor Background() const;

    // Sizes and places the window from a stored state (centred on its screen without one), before it is
    // first shown; Attach then leaves the placement alone.
    void Place(const std::optional<ShellState> &stored);
    // Binds the window to vm once, after BuildLayout: the dialog service, the subscriptions, the sidebar,
    // the shortcuts and, unless placed before, the stored placement. A null vm throws ArgumentNullException
    // naming "vm"; a second attach, or one before the layout, throws InvalidOperationException.
    void Attach(ShellViewModel *vm);
    // Asks like a user's close and, when agreed, saves the placement and closes; true when closed.
    [[nodiscard]] QCoro::Task<bool> CloseAfterConfirmAsync();
    // The system asks the program to end (a logout, SIGTERM): saves the placement and the shell's state and
    // closes as an agreed close does, without asking the pages. Does nothing before Attach.
    void CloseWithoutAsking();

    // The size and position that keep a window of width × height (device-independent units) at position
    // inside workingArea (pixels) at the given scale.
    [[nodiscard]] static WindowPlacement FitOnScreen(
        const QRect &workingArea, double scale, double width, double height, QPoint position);

    // Handlers of the layout.
    // A drag on the title bar's free space moves the window: through the window manager when it offers
    // that, else by following the pointer (scene positions, in the window's coordinates).
    Q_INVOKABLE void titleBarDragStarted(QPointF scenePosition);
    Q_INVOKABLE void titleBarDragged(QPointF scenePosition);
    Q_INVOKABLE void titleBarDragEnded();
    Q_INVOKABLE void titleBarDoubleTapped();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void close();
    Q_INVOKABLE void paletteBackdropPressed();
    // True when the key was used by the palette (the text box must not see it).
    Q_INVOKABLE bool paletteKeyDown(int key);
    Q_INVOKABLE void paletteDoubleTapped();
    // Whether a drag carries files this window takes; then, the drop itself.
    [[nodiscard]] Q_INVOKABLE bool acceptsDrag(const QList<QUrl> &urls) const;
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);

Q_SIGNALS:
    void Attached();
    void BackgroundChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShellWindow(const ViewRegistry &views);

    [[nodiscard]] QObject *VmObject() const;
    [[nodiscard]] QObject *ViewsObject() const;
    [[nodiscard]] QQuickItem *Part(const QString &name) const;
    void Subscribe();
    void OnActivated();
    void ApplySidebarWidth();
    void WireSidebarResizer();
    bool OnResizerEvent(QEvent *event);
    void EndDrag();
    void SetSidebarWidthFrom(double width);
    void RebuildKeyBindings();
    void ToggleFullScreen();
    [[nodiscard]] std::optional<ShellState> StoredState() const;
    void Centre();
    void SavePlacement();
    void FocusPaletteInput();
    // Gives the keyboard back to the item that had it when the palette opened (or to the window's content).
    void RestoreFocusAfterPalette();

    const ViewRegistry &m_views;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_layout; // goes before the window
    QQmlComponent *m_layoutLoading = nullptr; // the background load PrepareLayout started, until BuildLayout
    bool m_placed = false;
    ShellViewModel *m_vm = nullptr;
    WindowCloseGate *m_closeGate = nullptr;
    QList<QShortcut *> m_commandBindings;
    Qt::WindowState m_stateBeforeFullScreen = Qt::WindowNoState;
    QPointer<QQuickItem> m_focusBeforePalette; // while the palette is open
    QPointer<QQuickItem> m_resizer;
    QPointer<QQuickItem> m_sidebar; // found once with the resizer: a drag reads it on every move
    bool m_dragging = false;
    bool m_activatedBefore = false;
    // A move that this window does itself: where the window and the pointer (on screen) were at its start.
    struct ManualMove {
        QPoint WindowStart;
        QPointF PointerStart;
    };
    std::optional<ManualMove> m_manualMove;
};

} // namespace quorin::ui::shell
