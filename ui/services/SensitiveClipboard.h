#pragma once

#include "ui/services/DelayedCall.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorin::ui::services {

class IDialogService;

// Puts text on the clipboard and takes a copied secret off again after the user's delay, but only while
// the clipboard still holds exactly that secret and no later sensitive copy has taken over. UI thread only.
class SensitiveClipboard : public QObject
{
    Q_OBJECT

public:
    // Asked at every use, so the clipboard follows whichever dialog service is in force at that moment
    // rather than staying bound to the one present when it was built.
    using DialogsProvider = std::function<IDialogService &()>;
    // The clearing delay in seconds, asked at every sensitive copy; 0 or less never clears.
    using DelayProvider = std::function<int()>;

    SensitiveClipboard(DialogsProvider dialogs, DelayProvider clearDelay, DelayedCall timer = UiTimer(),
                       QObject *parent = nullptr);

    // Copies text; a sensitive copy is remembered and its clearing scheduled. Clipboard errors reach the caller.
    [[nodiscard]] QCoro::Task<> CopyAsync(QString text, bool sensitive);
    // Clears the clipboard when it still holds the remembered secret of the given copy (any copy when no
    // generation is given); returns whether it cleared.
    [[nodiscard]] QCoro::Task<bool> ClearIfOwnedAsync(std::optional<qint32> generation = std::nullopt);

    [[nodiscard]] int ClearAfterSeconds() const { return m_clearDelay(); }
    [[nodiscard]] bool IsHoldingSecret() const { return m_secret.has_value(); }

private:
    void ClearLater(qint32 generation, int seconds);

    DialogsProvider m_dialogs;
    DelayProvider m_clearDelay;
    DelayedCall m_timer;
    std::optional<QString> m_secret;
    qint32 m_generation = 0;
};

} // namespace quorin::ui::services
