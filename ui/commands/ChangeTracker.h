#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace quorin::ui::commands {

// Counts the document changes in progress, so that quitting can wait for them to end. A change holds
// the token Begin() gives for as long as it runs. UI thread only.
class ChangeTracker : public QObject
{
    Q_OBJECT

public:
    using Token = std::shared_ptr<void>;

    explicit ChangeTracker(QObject *parent = nullptr);

    [[nodiscard]] Token Begin();
    [[nodiscard]] bool IsIdle() const { return m_running == 0; }

    // Ends when no change runs any more (true) or when timeout has passed first (false).
    [[nodiscard]] QCoro::Task<bool> Idle(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void BecameIdle();

private:
    void End();

    int m_running = 0;
};

} // namespace quorin::ui::commands
