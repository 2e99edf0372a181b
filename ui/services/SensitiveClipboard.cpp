/*
 * Copies text through the dialog service and remembers a sensitive one so that it can be wiped
 * later. CopyAsync stores the secret under a new generation and starts a timer; the timer or a
 * direct caller reaches ClearIfOwnedAsync, which clears only if the clipboard still holds that
 * secret.
 */
#include "ui/services/SensitiveClipboard.h"

#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"
#include "ui/services/IDialogService.h"

#include <QPointer>

namespace quorin::ui::services {

namespace {

// The timed clearing reports to nobody: the user did not start it and a failed clear changes nothing.
QCoro::Task<> ClearQuietlyAsync(QPointer<SensitiveClipboard> clipboard, qint32 generation)
{
    try {
        if (clipboard) {
            co_await clipboard->ClearIfOwnedAsync(generation);
        }
    } catch (...) {
    }
}

} // namespace

SensitiveClipboard::SensitiveClipboard(DialogsProvider dialogs, DelayProvider clearDelay, DelayedCall timer,
                                       QObject *parent)
    : QObject(parent)
    , m_dialogs(std::move(dialogs))
    , m_clearDelay(std::move(clearDelay))
    , m_timer(std::move(timer))
{
    if (!m_dialogs) {
        throw core::ArgumentNullException(QStringLiteral("dialogs"));
    }
    if (!m_clearDelay) {
        throw core::ArgumentNullException(QStringLiteral("clearDelay"));
    }
}

QCoro::Task<> SensitiveClipboard::CopyAsync(QString text, bool sensitive)
{
    if (text.isNull()) {
        throw core::ArgumentNullException(QStringLiteral("text"));
    }
    QPointer self(this);
    co_await m_dialogs().CopyTextAsync(text);
    // The object may be destroyed during the await, so no member is used before this check.
    if (!self) {
        co_return;
    }
    if (!sensitive) {
        m_secret.reset();
        co_return;
    }
    m_secret = text;
    // Outdates earlier timers: once m_generation is 2, the timer started with 1 clears nothing.
    const qint32 generation = ++m_generation;
    ClearLater(generation, m_clearDelay());
}

void SensitiveClipboard::ClearLater(qint32 generation, int seconds)
{
    // No timer starts, but the secret stays remembered for a ClearIfOwnedAsync call without a
    // generation.
    if (seconds <= 0) {
        return;
    }
    m_timer(this, std::chrono::seconds(seconds), [this, generation] {
        StartAndReport(ClearQuietlyAsync(this, generation), QStringLiteral("clearing the clipboard"));
    });
}

QCoro::Task<bool> SensitiveClipboard::ClearIfOwnedAsync(std::optional<qint32> generation)
{
    if (!m_secret || (generation && *generation != m_generation)) {
        co_return false;
    }
    // Taken before the first await, so an overlapping call finds no secret and returns false, and
    // no member is needed after suspension.
    const QString secret = *std::exchange(m_secret, std::nullopt);
    IDialogService &dialogs = m_dialogs();
    const std::optional<QString> current = co_await dialogs.GetClipboardTextAsync();
    if (current != secret) {
        co_return false;
    }
    co_await dialogs.ClearClipboardAsync();
    co_return true;
}

} // namespace quorin::ui::services
