#include "ui/shell/WindowCloseGate.h"

#include "ui/SafetyNet.h"

#include <QEvent>
#include <QWindow>

#include <QCoro/QCoroSignal>

namespace quorin::ui::shell {

WindowCloseGate::WindowCloseGate(QWindow *window, Confirm confirm, std::function<void()> beforeClose, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_confirm(std::move(confirm))
    , m_beforeClose(std::move(beforeClose))
{
    window->installEventFilter(this);
}

bool WindowCloseGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_confirmed || !m_confirm) {
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    if (!m_asking && !m_questionPosted) {
        // The question starts once the toolkit's close event has returned: the toolkit ignores a close
        // requested while it is still delivering one, so an answer given at once must not close from
        // inside it. A failure reaches the safety net and the window stays open.
        m_questionPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_questionPosted = false;
                StartAndReport(
                    [](QPointer<WindowCloseGate> self) -> QCoro::Task<> {
                        if (self) {
                            (void)co_await self->CloseAfterConfirmAsync();
                        }
                    }(this),
                    QStringLiteral("closing the window"));
            },
            Qt::QueuedConnection);
    }
    return true;
}

QCoro::Task<bool> WindowCloseGate::DecideAsync()
{
    if (m_asking) {
        co_return co_await qCoro(this, &WindowCloseGate::Decided);
    }
    m_asking = true;
    QPointer self(this);
    bool agreed = false;
    try {
        agreed = m_confirm ? co_await m_confirm() : true;
    } catch (...) {
        if (self) {
            self->m_asking = false;
            Q_EMIT self->Decided(false);
        }
        throw;
    }
    if (self) {
        m_asking = false;
        Q_EMIT Decided(agreed);
    }
    co_return agreed;
}

QCoro::Task<bool> WindowCloseGate::CloseAfterConfirmAsync()
{
    QPointer self(this);
    if (!m_confirmed) {
        const bool agreed = co_await DecideAsync();
        if (!self || !agreed) {
            co_return false;
        }
    }
    CloseWithoutAsking();
    co_return true;
}

void WindowCloseGate::CloseWithoutAsking()
{
    if (!m_confirmed) {
        m_beforeClose();
        m_confirmed = true;
    }
    if (m_window) {
        m_window->close();
    }
}

} // namespace quorin::ui::shell
