#pragma once

#include "platform/core/Errors.h"
#include "platform/jobs/JobContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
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

// A job kind whose behaviour the payload chooses, held at points the test releases: "quick:…" returns at once; "fail:…"
// throws "boom"; "block:…" waits for its release and honours its token; "ignore:…" waits for its release and then
// returns whatever happened; "pause:…" waits for its release, records "at-pause-point:…", waits at the pause point and
// records "resumed:…".
class ScriptedHandler : public quorin::jobs::IJobHandler
{
public:
    explicit ScriptedHandler(QString kind = QStringLiteral("test"), bool supportsPause = true)
        : m_kind(std::move(kind))
        , m_supportsPause(supportsPause)
    {
    }

    [[nodiscard]] QString Kind() const override { return m_kind; }
    [[nodiscard]] bool SupportsPause() const override { return m_supportsPause; }

    [[nodiscard]] QCoro::Task<> ExecuteAsync(quorin::jobs::JobContext context) override
    {
        const QString payload = context.PayloadJson();
        Events.push_back(payload);
        Contexts.insert_or_assign(payload, context);
        if (payload.startsWith(QLatin1String("fail:"))) {
            throw quorin::core::InvalidDataException(QStringLiteral("boom"));
        }
        if (payload.startsWith(QLatin1String("quick:"))) {
            co_return;
        }
        std::optional<std::stop_callback<std::function<void()>>> wake;
        if (payload.startsWith(QLatin1String("block:"))) {
            // A job that honours its token stops waiting as soon as it is cancelled.
            wake.emplace(context.CancellationToken(), std::function<void()>([this, payload] { Release(payload); }));
        }
        co_await ReleaseOf(payload);
        if (payload.startsWith(QLatin1String("pause:"))) {
            Events.push_back(QStringLiteral("at-pause-point:") + payload);
            co_await context.WaitIfPausedAsync();
            Events.push_back(QStringLiteral("resumed:") + payload);
        } else if (payload.startsWith(QLatin1String("block:")) && context.CancellationToken().stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
    }

    void Release(const QString &payload) { Promise(payload)->finish(); }
    void ReleaseAll()
    {
        for (auto &[payload, promise] : m_releases) {
            promise->finish();
        }
    }

    std::vector<QString> Events; // payloads in the order their jobs started, and "resumed:…" marks
    std::map<QString, quorin::jobs::JobContext> Contexts;

private:
    std::shared_ptr<QPromise<void>> Promise(const QString &payload)
    {
        auto &promise = m_releases[payload];
        if (!promise) {
            promise = std::make_shared<QPromise<void>>();
            promise->start();
        }
        return promise;
    }
    QFuture<void> ReleaseOf(const QString &payload) { return Promise(payload)->future(); }

    QString m_kind;
    bool m_supportsPause;
    std::map<QString, std::shared_ptr<QPromise<void>>> m_releases;
};

} // namespace vellix::testing
