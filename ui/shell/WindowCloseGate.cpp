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
    if (watched != m_window || event->type() != QEvent::Close || m_confirmed) {
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    if (!m_asking) {
        // The question runs after the toolkit's close event has returned; a failure reaches the safety
        // net and the window stays open.
        StartAndReport([](QPointer<WindowCloseGate> self) -> QCoro::Task<> {
            if (self) {
                (void)co_await self->CloseAfterConfirmAsync();
            }
        }(this), QStringLiteral("closing the window"));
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
        agreed = co_await m_confirm();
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
        if (!m_confirmed) {
            m_beforeClose();
            m_confirmed = true;
        }
    }
    if (m_window) {
        m_window->close();
    }
    co_return true;
}

} // namespace quorin::ui::shell
