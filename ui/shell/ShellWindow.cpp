#include "ui/shell/ShellWindow.h"

#include "ui/QmlEngineSetup.h"
#include "ui/QuickItems.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/SafetyNet.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogService.h"
#include "ui/services/PortalFileChooser.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellState.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/shell/WindowCloseGate.h"
#include "ui/theming/ThemeResources.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quorin::ui::shell {

namespace {

// A pixel count from a size that may be huge or not a number: too large saturates, not a number is 0.
int SaturatedPixels(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Wayland gives a window no say in where it goes: the compositor places it, and a restored position
// would be ignored. The size and the maximised state still apply.
bool CanPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

double ClampSidebarWidth(double width)
{
    return std::clamp(width, ShellViewModel::MinSidebarWidth, ShellViewModel::MaxSidebarWidth);
}

double ThemeNumber(const QString &key, double fallback)
{
    theming::ThemeResources *resources = theming::ThemeResources::Current();
    if (resources == nullptr) {
        return fallback;
    }
    bool ok = false;
    const double value = resources->Lookup(key).toDouble(&ok);
    return ok ? value : fallback;
}

void SetStyleClass(QQuickItem *item, const QString &name, bool on)
{
    QStringList classes = item->property("classes").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    classes.removeAll(name);
    if (on) {
        classes.append(name);
    }
    item->setProperty("classes", classes.join(QLatin1Char(' ')));
}

} // namespace

QUrl ShellWindow::ViewUrl()
{
    return QUrl(QStringLiteral("qrc:/Quorin/Shell/ShellWindow.qml"));
}

QUrl ShellWindow::LayoutUrl()
{
    return QUrl(QStringLiteral("qrc:/Quorin/Shell/ShellLayout.qml"));
}

ShellWindow::ShellWindow(const ViewRegistry &views)
    : m_views(views)
{
    if (theming::ThemeResources *resources = theming::ThemeResources::Current()) {
        connect(resources, &theming::ThemeResources::ResourcesChanged, this, &ShellWindow::BackgroundChanged);
    }
}

ShellWindow::~ShellWindow()
{
    // Window and layout read this object through their "shell" property: they go first, the layout
    // before the window it lies in.
    m_layout.reset();
    m_window.reset();
}

std::unique_ptr<ShellWindow> ShellWindow::Create(QQmlEngine &engine, const ViewRegistry &views)
{
    std::unique_ptr<ShellWindow> shell = CreateFrame(engine, views);
    shell->BuildLayout();
    return shell;
}

std::unique_ptr<ShellWindow> ShellWindow::CreateFrame(QQmlEngine &engine, const ViewRegistry &views)
{
    std::unique_ptr<ShellWindow> shell(new ShellWindow(views));
    QQmlComponent component(&engine, ViewUrl());
    std::unique_ptr<QObject> root(
        CreateWithProperties(component, {{QStringLiteral("shell"), QVariant::fromValue<QObject *>(shell.get())}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (window == nullptr) {
        throw core::InvalidOperationException(
            QStringLiteral("The main window could not be built: %1").arg(component.errorString()));
    }
    root.release();
    shell->m_window.reset(window);
    // What views load asynchronously is built between this window's frames. An application engine has
    // taken the window's controller already; another engine takes it here.
    if (engine.incubationController() == nullptr) {
        engine.setIncubationController(window->incubationController());
    }
    return shell;
}

void ShellWindow::PrepareLayout()
{
    if (!m_layout && m_layoutLoading == nullptr) {
        m_layoutLoading = new QQmlComponent(qmlEngine(m_window.get()), LayoutUrl(), QQmlComponent::Asynchronous, this);
    }
}

void ShellWindow::BuildLayout()
{
    if (m_layout) {
        throw core::InvalidOperationException(QStringLiteral("The main window's layout is already built."));
    }
    // Asked for at once, a load still going on in the background is finished here.
    QQmlComponent component(qmlEngine(m_window.get()), LayoutUrl());
    delete std::exchange(m_layoutLoading, nullptr);
    std::unique_ptr<QObject> root(CreateWithProperties(component,
        {{QStringLiteral("shell"), QVariant::fromValue<QObject *>(this)},
            {QStringLiteral("window"), QVariant::fromValue<QObject *>(m_window.get())},
            {QStringLiteral("parent"), QVariant::fromValue<QObject *>(m_window->contentItem())}}));
    auto *layout = qobject_cast<QQuickItem *>(root.get());
    if (layout == nullptr) {
        throw core::InvalidOperationException(
            QStringLiteral("The main window could not be built: %1").arg(component.errorString()));
    }
    root.release();
    m_layout.reset(layout);
}

QQuickWindow *ShellWindow::Window() const
{
    return m_window.get();
}

QColor ShellWindow::Background() const
{
    const theming::ThemeResources *resources = theming::ThemeResources::Current();
    return resources != nullptr ? resources->Lookup(QStringLiteral("Quorin.WindowBrush")).value<QColor>() : QColor();
}

QObject *ShellWindow::VmObject() const
{
    return m_vm;
}

QObject *ShellWindow::ViewsObject() const
{
    // QML reads the registry only through its invokables, which do not change it.
    return const_cast<ViewRegistry *>(&m_views);
}

QQuickItem *ShellWindow::Part(const QString &name) const
{
    return FindItem(m_window->contentItem(), name);
}

void ShellWindow::Attach(ShellViewModel *vm)
{
    if (vm == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("vm"));
    }
    if (m_vm != nullptr) {
        // A second attach would double every subscription and shortcut.
        throw core::InvalidOperationException(QStringLiteral("The main window is already attached."));
    }
    if (!m_layout) {
        throw core::InvalidOperationException(QStringLiteral("The main window's layout is not built yet."));
    }
    m_vm = vm;
    auto dialogs = std::make_shared<services::DialogService>(m_window.get());
    dialogs->UseDesktopChooser(std::make_unique<services::PortalFileChooser>(
        QDBusConnection::sessionBus(), vm->Context().CreateLogger(QStringLiteral("FileChooser"))));
    vm->Context().SetDialogs(std::move(dialogs));
    Subscribe();
    m_closeGate = new WindowCloseGate(
        m_window.get(),
        [vm = QPointer(vm)]() -> QCoro::Task<bool> {
            if (!vm) {
                co_return true;
            }
            co_return co_await vm->CanCloseAsync();
        },
        [this] { SavePlacement(); }, this);
    Q_EMIT Attached();
    ApplySidebarWidth();
    WireSidebarResizer();
    RebuildKeyBindings();
    if (!m_placed) {
        Place(StoredState());
    }
}

void ShellWindow::Subscribe()
{
    connect(m_vm, &ShellViewModel::FullScreenToggleRequested, this,
        GuardedSlot(QStringLiteral("toggling full screen"), [this] { ToggleFullScreen(); }));
    connect(m_vm, &ShellViewModel::ExitRequested, this, [this] { m_window->close(); });
    connect(m_window.get(), &QWindow::activeChanged, this, [this] {
        if (m_window->isActive()) {
            OnActivated();
        }
    });
    connect(m_vm, &ShellViewModel::IsSidebarCollapsedChanged, this, &ShellWindow::ApplySidebarWidth);
    connect(m_vm, &ShellViewModel::SidebarWidthChanged, this, &ShellWindow::ApplySidebarWidth);
    connect(m_vm, &ShellViewModel::CommandsChanged, this,
        GuardedSlot(QStringLiteral("rebuilding shortcuts"), [this] { RebuildKeyBindings(); }));
    connect(m_vm->Palette(), &CommandPaletteViewModel::IsOpenChanged, this, [this] {
        if (m_vm->Palette()->IsOpen()) {
            m_focusBeforePalette = m_window->activeFocusItem();
            FocusPaletteInput();
        } else {
            RestoreFocusAfterPalette();
        }
    });
}

void ShellWindow::OnActivated()
{
    // Dialogs and toasts follow the last activated window; a secondary window hands them back here.
    if (auto *dialogs = dynamic_cast<services::DialogService *>(&m_vm->Context().Dialogs())) {
        dialogs->UseOwner(nullptr);
    }
    m_vm->SetActiveToasts(nullptr);
    // A default application chosen in the desktop's settings meanwhile shows as soon as the user is back;
    // the first activation is the start, with nothing chosen meanwhile. The desktop's tool starts several
    // programs, so the answer comes from the thread pool and never holds up a frame.
    if (std::exchange(m_activatedBefore, true)) {
        m_vm->Context().DefaultApp().RefreshInBackground();
    }
}

void ShellWindow::ApplySidebarWidth()
{
    QQuickItem *sidebar = Part(QStringLiteral("Sidebar"));
    if (sidebar == nullptr || m_vm == nullptr) {
        return;
    }
    const bool collapsed = m_vm->IsSidebarCollapsed();
    const double width = !collapsed && m_vm->SidebarWidth() > 0
        ? ClampSidebarWidth(m_vm->SidebarWidth())
        : ThemeNumber(
            collapsed ? QStringLiteral("Quorin.SidebarCollapsedWidth") : QStringLiteral("Quorin.SidebarWidth"),
            FallbackSidebarWidth);
    sidebar->setWidth(width);
    if (QQuickItem *icon = Part(QStringLiteral("CollapseIcon"))) {
        icon->setRotation(collapsed ? 180 : 0);
    }
}

void ShellWindow::WireSidebarResizer()
{
    QQuickItem *resizer = Part(QStringLiteral("SidebarResizer"));
    QQuickItem *sidebar = Part(QStringLiteral("Sidebar"));
    if (resizer == nullptr || sidebar == nullptr) {
        return;
    }
    m_resizer = resizer;
    m_sidebar = sidebar;
    resizer->setAcceptedMouseButtons(Qt::LeftButton);
    resizer->installEventFilter(this);
}

bool ShellWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_resizer && m_sidebar && m_vm != nullptr) {
        bool handled = false;
        Guarded(QStringLiteral("resizing the sidebar"), [&] { handled = OnResizerEvent(event); });
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

bool ShellWindow::OnResizerEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton) {
            return false;
        }
        m_dragging = true;
        SetStyleClass(m_resizer, QStringLiteral("dragging"), true);
        press->accept(); // the accepted press keeps the pointer on the resizer until release
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // A double click restores the theme's width and starts no drag.
        EndDrag();
        m_vm->SetSidebarWidth(0);
        event->accept();
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPointF scene = static_cast<QMouseEvent *>(event)->scenePosition();
            const double x = m_sidebar->mapFromScene(scene).x();
            const bool mirrored = m_vm->IsRightToLeft();
            SetSidebarWidthFrom(mirrored ? m_sidebar->width() - x : x);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::UngrabMouse:
        EndDrag();
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right) {
            return false;
        }
        double step = key == Qt::Key_Left ? -KeyboardResizeStep : KeyboardResizeStep;
        if (m_vm->IsRightToLeft()) {
            step = -step;
        }
        SetSidebarWidthFrom(m_sidebar->width() + step);
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

void ShellWindow::EndDrag()
{
    m_dragging = false;
    if (m_resizer) {
        SetStyleClass(m_resizer, QStringLiteral("dragging"), false);
    }
}

void ShellWindow::SetSidebarWidthFrom(double width)
{
    m_vm->SetSidebarWidth(ClampSidebarWidth(width));
}

void ShellWindow::RebuildKeyBindings()
{
    // Only the shortcuts made here go; shortcuts that other code put on the window stay.
    qDeleteAll(m_commandBindings);
    m_commandBindings.clear();
    for (ShellCommand *command : m_vm->Commands()) {
        for (const QKeySequence &keys : command->KeyBindings()) {
            auto *shortcut = new QShortcut(keys, m_window.get());
            connect(shortcut, &QShortcut::activated, command,
                GuardedSlot(QStringLiteral("running a shortcut"), [command] { (void)command->TryExecute(); }));
            m_commandBindings.append(shortcut);
        }
    }
}

void ShellWindow::ToggleFullScreen()
{
    if (m_window->windowStates().testFlag(Qt::WindowFullScreen)) {
        m_window->setWindowState(m_stateBeforeFullScreen);
        return;
    }
    m_stateBeforeFullScreen = m_window->windowState();
    m_window->setWindowState(Qt::WindowFullScreen);
}

void ShellWindow::titleBarDragStarted(QPointF scenePosition)
{
    m_manualMove.reset();
    if (m_window->windowStates().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen)) {
        return;
    }
    // The window manager moves the window when it can; without one (or with one that does not offer the
    // move to clients) the window follows the pointer itself.
    if (!m_window->startSystemMove()) {
        m_manualMove = ManualMove {m_window->position(), m_window->position() + scenePosition};
    }
}

void ShellWindow::titleBarDragged(QPointF scenePosition)
{
    if (m_manualMove) {
        // The pointer's screen position: the window has moved under it since the drag began.
        const QPointF global = m_window->position() + scenePosition;
        m_window->setPosition(m_manualMove->WindowStart + (global - m_manualMove->PointerStart).toPoint());
    }
}

void ShellWindow::titleBarDragEnded()
{
    m_manualMove.reset();
}

void ShellWindow::titleBarDoubleTapped()
{
    m_window->setWindowState(m_window->windowState() == Qt::WindowMaximized ? Qt::WindowNoState : Qt::WindowMaximized);
}

void ShellWindow::minimize()
{
    m_window->showMinimized();
}

void ShellWindow::close()
{
    m_window->close();
}

void ShellWindow::Centre()
{
    const QScreen *screen = m_window->screen() != nullptr ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The default size suits a large screen; on a small one (1366 × 768, or 1080p at twice the scale) the
    // window shrinks to the working area, so that its title bar, its only handle, is never off screen.
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(area.center());
    const WindowPlacement fitted = FitOnScreen(area, 1.0, m_window->width(), m_window->height(), frame.topLeft());
    m_window->resize(std::max(1, SaturatedPixels(std::floor(fitted.Width))),
        std::max(1, SaturatedPixels(std::floor(fitted.Height))));
    if (CanPlaceWindows()) {
        m_window->setPosition(fitted.Position);
    }
}

std::optional<ShellState> ShellWindow::StoredState() const
{
    try {
        if (m_vm->Context().Settings().Current().RestoreWorkspace) {
            return m_vm->Context().State().Get<ShellState>(QLatin1String(ShellViewModel::StateKey));
        }
    } catch (const std::exception &) {
        // An unreadable state document opens the window as on a first start.
    }
    return std::nullopt;
}

void ShellWindow::Place(const std::optional<ShellState> &state)
{
    m_placed = true;
    if (!state) {
        Centre();
        return;
    }
    if (state->Width >= MinimumWidth && state->Height >= MinimumHeight) {
        m_window->resize(SaturatedPixels(std::ceil(state->Width)), SaturatedPixels(std::ceil(state->Height)));
    }
    const QPoint position(state->X, state->Y);
    const QList<QScreen *> screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(), [&position](const QScreen *candidate) {
        const QRect area = candidate->availableGeometry();
        // The right and bottom edges belong to the screen too.
        return position.x() >= area.left() && position.x() <= area.left() + area.width() && position.y() >= area.top()
            && position.y() <= area.top() + area.height();
    });
    if (screen == screens.end()) {
        Centre();
    } else {
        // Qt places windows in device-independent coordinates, so the working area is taken in those too.
        const WindowPlacement fitted
            = FitOnScreen((*screen)->availableGeometry(), 1.0, m_window->width(), m_window->height(), position);
        m_window->resize(SaturatedPixels(fitted.Width), SaturatedPixels(fitted.Height));
        if (CanPlaceWindows()) {
            m_window->setPosition(fitted.Position);
        }
    }
    if (state->Maximized) {
        m_window->setWindowState(Qt::WindowMaximized);
    }
}

WindowPlacement ShellWindow::FitOnScreen(
    const QRect &workingArea, double scale, double width, double height, QPoint position)
{
    const double fittedWidth = std::min(width, workingArea.width() / scale);
    const double fittedHeight = std::min(height, workingArea.height() / scale);
    const int pixelWidth = SaturatedPixels(std::ceil(fittedWidth * scale));
    const int pixelHeight = SaturatedPixels(std::ceil(fittedHeight * scale));
    const auto clampAxis = [](int value, int start, int length, int size) {
        const qint64 last = std::max<qint64>(start, qint64(start) + length - size);
        return static_cast<int>(std::clamp<qint64>(value, start, last));
    };
    return {fittedWidth, fittedHeight,
        QPoint(clampAxis(position.x(), workingArea.x(), workingArea.width(), pixelWidth),
            clampAxis(position.y(), workingArea.y(), workingArea.height(), pixelHeight))};
}

void ShellWindow::SavePlacement()
{
    const bool maximized = m_window->windowStates().testFlag(Qt::WindowMaximized);
    const ShellState state
        = m_vm->CaptureState(m_window->width(), m_window->height(), m_window->x(), m_window->y(), maximized);
    try {
        m_vm->Context().State().Set(QLatin1String(ShellViewModel::StateKey), state);
    } catch (const std::exception &) {
        // The window still closes; only the placement is lost.
    }
}

QCoro::Task<bool> ShellWindow::CloseAfterConfirmAsync()
{
    if (m_closeGate == nullptr) {
        throw core::InvalidOperationException(QStringLiteral("The main window is not attached."));
    }
    co_return co_await m_closeGate->CloseAfterConfirmAsync();
}

void ShellWindow::CloseWithoutAsking()
{
    if (m_closeGate != nullptr) {
        m_closeGate->CloseWithoutAsking();
    }
}

void ShellWindow::FocusPaletteInput()
{
    // After the event that opened the palette, so that the focus is not taken back by its target.
    PostTo(
        this,
        [this] {
            if (QQuickItem *input = Part(QStringLiteral("PaletteInput"))) {
                input->forceActiveFocus(Qt::OtherFocusReason);
            }
        },
        QStringLiteral("focusing the command palette"));
}

void ShellWindow::RestoreFocusAfterPalette()
{
    // A hidden query box would otherwise keep the keyboard, and with it keys such as Ctrl+Z (its own undo)
    // that belong to the page behind.
    QQuickItem *back = m_focusBeforePalette;
    m_focusBeforePalette.clear();
    if (back == nullptr || !back->isVisible()) {
        back = m_window->contentItem();
    }
    back->forceActiveFocus(Qt::OtherFocusReason);
}

void ShellWindow::paletteBackdropPressed()
{
    m_vm->Palette()->Close();
}

bool ShellWindow::paletteKeyDown(int key)
{
    CommandPaletteViewModel *palette = m_vm->Palette();
    switch (key) {
    case Qt::Key_Up:
        palette->MoveSelection(-1);
        return true;
    case Qt::Key_Down:
        palette->MoveSelection(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Guarded(QStringLiteral("running a command"), [palette] { palette->ExecuteSelected(); });
        return true;
    case Qt::Key_Escape:
        palette->Close();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The palette is modal: focus behind its backdrop would take the typing and Escape with it.
        return true;
    default:
        return false;
    }
}

void ShellWindow::paletteDoubleTapped()
{
    Guarded(QStringLiteral("running a command"), [this] { m_vm->Palette()->ExecuteSelected(); });
}

bool ShellWindow::acceptsDrag(const QList<QUrl> &urls) const
{
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

void ShellWindow::dropFiles(const QList<QUrl> &urls)
{
    if (m_vm == nullptr || urls.isEmpty()) {
        return;
    }
    QStringList paths;
    for (const QUrl &url : urls) {
        // Items without a local path (a virtual file system's) are skipped.
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    StartAndReport(m_vm->HandleDroppedFilesAsync(paths), QStringLiteral("opening dropped files"));
}

} // namespace quorin::ui::shell
