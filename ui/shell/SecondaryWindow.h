#pragma once

#include "ui/shell/ObjectRefListModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QRect;
class QWindow;

namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::shell {

class NotificationItem;
class WindowCloseGate;

// A plain top-level window into which a product view tears off part of its content (a document in its
// own window, for one). It shows the content over its data context, shows the shell's toasts in its own
// corner while it is the active window, owns the dialogs opened while it is active, and asks its content
// before it closes. The caller sets the title, position and close question and shows the window; the
// window knows nothing about what it shows. The layout at ViewUrl() reaches this object as its
// "secondary" property. UI thread only; the context and its shell view model outlive the window.
class SecondaryWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorin::ui::shell::ObjectRefListModel *toasts READ Toasts CONSTANT)
    Q_PROPERTY(bool isRightToLeft READ IsRightToLeft CONSTANT)

public:
    using CanClose = std::function<QCoro::Task<bool>()>;

    static constexpr double DefaultWidth = 1280;
    static constexpr double DefaultHeight = 860;
    static constexpr double MinimumWidth = 640;
    static constexpr double MinimumHeight = 420;
    // What the window manager's title bar and borders may take around the window, which is not known
    // before the window shows.
    static constexpr int FrameAllowance = 48;

    // Makes the window no larger than room, its screen's free area, less the frame allowance, and never
    // smaller than its minimum size: the declared size does not fit a small screen.
    static void FitToScreen(QWindow &window, const QRect &room);

    // The layout, compiled into the Quorin.Shell module.
    [[nodiscard]] static QUrl ViewUrl();

    // Builds the hidden window with content in its host and dataContext as the host's data context, mirrored
    // when the interface language is written right to left (decided once, here). A null context throws
    // ArgumentNullException naming "context"; a layout that does not load, InvalidOperationException.
    [[nodiscard]] static std::unique_ptr<SecondaryWindow> Create(
        QQmlEngine &engine, hosting::QuorinContext *context, QQuickItem *content, QObject *dataContext);
    ~SecondaryWindow() override;

    [[nodiscard]] QQuickWindow *Window() const;
    [[nodiscard]] RefList<NotificationItem> *Toasts() const { return m_toasts; }
    [[nodiscard]] bool IsRightToLeft() const { return m_rightToLeft; }
    [[nodiscard]] QQuickItem *Content() const;

    // Asked before the window closes; while it is absent the window closes without asking. Its failure
    // leaves the window open and reaches the safety net.
    [[nodiscard]] const CanClose &CanCloseAsync() const { return m_canClose; }
    void SetCanCloseAsync(CanClose canClose);

    // Makes this window the owner of dialogs and the place of new toasts.
    void TakeOver();
    // Gives both back to the main window when this window still has them.
    void GiveBack();

    // The dismiss button of a toast card: removes that card only.
    Q_INVOKABLE void dismiss(QObject *notification);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SecondaryWindow(hosting::QuorinContext &context);

    hosting::QuorinContext &m_context;
    RefList<NotificationItem> *m_toasts;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_content;
    WindowCloseGate *m_closeGate = nullptr;
    CanClose m_canClose;
    bool m_rightToLeft = false;
};

} // namespace quorin::ui::shell
