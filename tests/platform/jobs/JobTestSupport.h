#pragma once

#include "platform/core/Errors.h"
#include "platform/jobs/JobContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vellix::testing {

// Runs the event loop until done() holds; false when it did not within the time-out.
inline bool ProcessUntil(
    const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

// A job kind whose behaviour the payload chooses, held at points the test releases: "quick:…" returns at once;
// "stall:…" blocks its thread until its release; "fail:…" throws "boom"; "block:…" waits for its release and honours
// its token; "ignore:…" waits for its release and then returns whatever happened; "pause:…" waits for its release,
// records "at-pause-point:…", waits at the pause point and records "resumed:…".
class ScriptedHandler : public quorin::jobs::IJobHandler
{
public:
    explicit ScriptedHandler(QString kind = QStringLiteral("test"), bool supportsPause = true)
        : m_kind(std::move(kind))
        , m_supportsPause(supportsPause)
    { }

    [[nodiscard]] QString Kind() const override { return m_kind; }
    [[nodiscard]] bool SupportsPause() const override { return m_supportsPause; }

    [[nodiscard]] QCoro::Task<> ExecuteAsync(quorin::jobs::JobContext context) override
    {
        const QString payload = context.PayloadJson();
        Record(payload, context);
        if (payload.startsWith(QLatin1String("fail:"))) {
            throw quorin::core::InvalidDataException(QStringLiteral("boom"));
        }
        if (payload.startsWith(QLatin1String("quick:"))) {
            co_return;
        }
        if (payload.startsWith(QLatin1String("stall:"))) {
            StallUntilReleased(payload);
            co_return;
        }
        std::optional<std::stop_callback<std::function<void()>>> wake;
        if (payload.startsWith(QLatin1String("block:"))) {
            // A job that honours its token stops waiting as soon as it is cancelled.
            wake.emplace(context.CancellationToken(), std::function<void()>([this, payload] { Release(payload); }));
        }
        co_await ReleaseOf(payload);
        if (payload.startsWith(QLatin1String("pause:"))) {
            Record(QStringLiteral("at-pause-point:") + payload);
            co_await context.WaitIfPausedAsync();
            Record(QStringLiteral("resumed:") + payload);
        } else if (payload.startsWith(QLatin1String("block:")) && context.CancellationToken().stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
    }

    // Handlers run on job threads: everything below may be called from the test's thread meanwhile.
    void Release(const QString &payload) { Promise(payload)->finish(); }
    void ReleaseAll()
    {
        const std::lock_guard lock(m_gate);
        for (auto &[payload, promise] : m_releases) {
            promise->finish();
        }
    }

    // Payloads in the order their jobs started, and "at-pause-point:…" and "resumed:…" marks.
    [[nodiscard]] std::vector<QString> Events() const
    {
        const std::lock_guard lock(m_gate);
        return m_events;
    }
    [[nodiscard]] bool HasEvent(const QString &event) const
    {
        const std::lock_guard lock(m_gate);
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    [[nodiscard]] std::size_t StartedCount() const
    {
        const std::lock_guard lock(m_gate);
        return m_contexts.size();
    }
    [[nodiscard]] bool HasStarted(const QString &payload) const
    {
        const std::lock_guard lock(m_gate);
        return m_contexts.contains(payload);
    }
    [[nodiscard]] Qt::HANDLE ThreadOf(const QString &payload) const
    {
        const std::lock_guard lock(m_gate);
        return m_threads.at(payload);
    }
    [[nodiscard]] quorin::jobs::JobContext ContextOf(const QString &payload) const
    {
        const std::lock_guard lock(m_gate);
        return m_contexts.at(payload);
    }

private:
    void Record(const QString &event, const std::optional<quorin::jobs::JobContext> &context = std::nullopt)
    {
        const std::lock_guard lock(m_gate);
        m_events.push_back(event);
        if (context) {
            m_contexts.insert_or_assign(event, *context);
            m_threads.insert_or_assign(event, QThread::currentThreadId());
        }
    }
    std::shared_ptr<QPromise<void>> Promise(const QString &payload)
    {
        const std::lock_guard lock(m_gate);
        auto &promise = m_releases[payload];
        if (!promise) {
            promise = std::make_shared<QPromise<void>>();
            promise->start();
        }
        return promise;
    }
    QFuture<void> ReleaseOf(const QString &payload) { return Promise(payload)->future(); }
    // Blocks the calling thread, as a handler with a slow synchronous start does; gives up after a while so
    // that a handler run on the wrong thread fails its test instead of hanging it.
    void StallUntilReleased(const QString &payload)
    {
        const QFuture<void> released = ReleaseOf(payload);
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!released.isFinished() && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
    }

    mutable std::mutex m_gate;
    std::vector<QString> m_events;
    std::map<QString, quorin::jobs::JobContext> m_contexts;
    std::map<QString, Qt::HANDLE> m_threads;
    QString m_kind;
    bool m_supportsPause;
    std::map<QString, std::shared_ptr<QPromise<void>>> m_releases;
};

} // namespace vellix::testing
