#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QWindow;

namespace quorin::ui::shell {

// Lets a window close only after the application agreed: every close request (the close box, the
// system, an exit command) is held back while Confirm runs (pages may refuse, running jobs are confirmed
// with the user), and repeated while it runs they all wait for that one answer, so the user is asked
// once. Once confirmed, BeforeClose runs (the placement is saved), and from then on every close proceeds
// without asking. UI thread only.
class WindowCloseGate : public QObject
{
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<bool>()>;

    // Watches window's close requests; the gate is a child of nothing and must not outlive the window's
    // use of it (the window's owner keeps both).
    WindowCloseGate(QWindow *window, Confirm confirm, std::function<void()> beforeClose, QObject *parent = nullptr);

    [[nodiscard]] bool IsConfirmed() const { return m_confirmed; }
    // Replaces the question; with none, every close proceeds without asking.
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Asks like a user's close (joining a question already on screen) and closes the window when agreed.
    // True when the window was closed. A failure of Confirm reaches the caller.
    [[nodiscard]] QCoro::Task<bool> CloseAfterConfirmAsync();

    // Closes as an agreed close does (BeforeClose runs, once) without asking: for the system's request
    // to end (a logout), which waits for no answer. A question already on screen is left unanswered.
    void CloseWithoutAsking();

Q_SIGNALS:
    // The answer to the question in flight.
    void Decided(bool agreed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QCoro::Task<bool> DecideAsync();

    QPointer<QWindow> m_window;
    Confirm m_confirm;
    std::function<void()> m_beforeClose;
    bool m_confirmed = false;
    bool m_asking = false;
    bool m_questionPosted = false;
};

} // namespace quorin::ui::shell
