/*
 * Builds a top-level window around a content item and lets it borrow two things from the main
 * shell: ownership of dialogs and the place where new toasts appear. Create loads the layout,
 * sizes the window, puts the content into the host item and then wires up closing and activation.
 * When the window becomes active, TakeOver claims both; a close that goes through, or destruction,
 * hands them back through GiveBack. The shared state lives in the context's dialog service and
 * shell, so GiveBack compares before it clears anything.
 */
#include "ui/shell/SecondaryWindow.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/QmlEngineSetup.h"
#include "ui/QuickItems.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogService.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/shell/WindowCloseGate.h"

#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace quorin::ui::shell {

#include <algorithm>

QUrl SecondaryWindow::ViewUrl()
{
    return QUrl(QStringLiteral("qrc:/Quorin/Shell/SecondaryWindow.qml"));
}

SecondaryWindow::SecondaryWindow(hosting::QuorinContext &context)
    : m_context(context)
    , m_toasts(new RefList<NotificationItem>(this))
    , m_rightToLeft(context.Localizer().IsRightToLeft())
{ }

SecondaryWindow::~SecondaryWindow()
{
    // GiveBack recognises its ownership by comparing with m_window, so it has to run while the
    // window still exists.
    GiveBack();
    // The layout reads this object through its "secondary" property: it goes first.
    m_window.reset();
}

void SecondaryWindow::FitToScreen(QWindow &window, const QRect &room)
{
    // With a free area of 1366 by 728 the limits are 1318 by 680, so a window of 1280 by 860
    // becomes 1280 by 680. The result can only shrink a window: one already below the limits keeps
    // its size.
    const int width = std::max(static_cast<int>(MinimumWidth), room.width() - FrameAllowance);
    const int height = std::max(static_cast<int>(MinimumHeight), room.height() - FrameAllowance);
    window.resize(std::min(window.width(), width), std::min(window.height(), height));
}

std::unique_ptr<SecondaryWindow> SecondaryWindow::Create(
    QQmlEngine &engine, hosting::QuorinContext *context, QQuickItem *content, QObject *dataContext)
{
    if (context == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("context"));
    }
    std::unique_ptr<SecondaryWindow> secondary(new SecondaryWindow(*context));
    // The layout receives its "secondary" object while m_window is still empty, so Window()
    // returns null for as long as the layout loads.
    QQmlComponent component(&engine, ViewUrl());
    std::unique_ptr<QObject> root(CreateWithProperties(
        component, {{QStringLiteral("secondary"), QVariant::fromValue<QObject *>(secondary.get())}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (window == nullptr) {
        throw core::InvalidOperationException(
            QStringLiteral("The window could not be built: %1").arg(component.errorString()));
    }
    root.release();
    secondary->m_window.reset(window);
    if (const QScreen *screen = window->screen()) {
        FitToScreen(*window, screen->availableGeometry());
    }
    QQuickItem *host = FindItem(window->contentItem(), QStringLiteral("Host"));
    if (host != nullptr) {
        host->setProperty("dataContext", QVariant::fromValue(dataContext));
        if (content != nullptr) {
            secondary->m_content = content;
            // This places the content in the visual tree only; its QObject owner stays the same.
            // The QPointers here and in m_content turn null if that owner deletes it.
            content->setParentItem(host);
            const auto fill = [host, content = QPointer(content)] {
                if (content) {
                    content->setSize(host->size());
                }
            };
            connect(host, &QQuickItem::widthChanged, content, fill);
            connect(host, &QQuickItem::heightChanged, content, fill);
            fill();
        }
    }
    // Installed before the close gate, so that it sees only the closes the gate lets through.
    window->installEventFilter(secondary.get());
    secondary->m_closeGate = new WindowCloseGate(
        window, {}, [] {}, secondary.get());
    // The signal comes on losing activation too. Nothing is given back then, so a dialog owner
    // stays set until another window claims the role or this one closes.
    connect(window, &QWindow::activeChanged, secondary.get(), [raw = secondary.get()] {
        if (raw->m_window->isActive()) {
            raw->TakeOver();
        }
    });
    return secondary;
}

QQuickWindow *SecondaryWindow::Window() const
{
    return m_window.get();
}

QQuickItem *SecondaryWindow::Content() const
{
    return m_content;
}

void SecondaryWindow::SetCanCloseAsync(CanClose canClose)
{
    m_canClose = std::move(canClose);
    if (!m_canClose) {
        m_closeGate->SetConfirm({});
        return;
    }
    // The content's question shows over this window, with its toasts here.
    m_closeGate->SetConfirm([this]() -> QCoro::Task<bool> {
        // The window may be asked to close without being active, so it takes over before the
        // question is put.
        TakeOver();
        return m_canClose();
    });
}

void SecondaryWindow::TakeOver()
{
    if (auto *dialogs = dynamic_cast<services::DialogService *>(&m_context.Dialogs())) {
        dialogs->UseOwner(m_window.get());
    }
    if (m_context.Shell() != nullptr) {
        m_context.Shell()->SetActiveToasts(m_toasts);
    }
}

void SecondaryWindow::GiveBack()
{
    auto *dialogs = dynamic_cast<services::DialogService *>(&m_context.Dialogs());
    // Another window may have taken over since; clearing without this comparison would take the
    // dialogs away from it. The toast list below is checked for the same reason.
    if (dialogs != nullptr && m_window != nullptr && dialogs->Owner() == m_window.get()) {
        dialogs->UseOwner(nullptr);
    }
    if (m_context.Shell() != nullptr && m_context.Shell()->ActiveToasts() == m_toasts) {
        m_context.Shell()->SetActiveToasts(nullptr);
    }
}

void SecondaryWindow::dismiss(QObject *notification)
{
    if (auto *item = qobject_cast<NotificationItem *>(notification)) {
        m_toasts->Remove(item);
    }
}

bool SecondaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Reached only by a close the gate let through: the window is still visible, so it still owns what
    // it took over and can give it back.
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        GiveBack();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorin::ui::shell
