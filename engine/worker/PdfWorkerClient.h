#pragma once

#include "engine/worker/AsyncGate.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/PdfToolJson.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/RunOnPool.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QIODevice;

namespace quorin::pdfengine::worker {

class IPdfWorkerSupply;
class RemotePdfDocument;
class WireReader;
class WireWriter;
class FdSource;
class RenderSlotPool;
struct RenderSlot;

// How long one exchange with the worker may take before the client kills the worker and fails the
// request with PdfWorkerException::TimedOut(). A hostile file can make a request run for ever; without a limit it
// would hold every document of the worker until the application ends. The limits are generous: a
// sound file never comes near them.
struct PdfWorkerDeadlines {
    std::chrono::milliseconds Open {std::chrono::seconds(60)};
    // A page: render, text, characters, marks, geometry, fields; also the outline and closing.
    std::chrono::milliseconds Page {std::chrono::seconds(30)};
    std::chrono::milliseconds Search {std::chrono::minutes(2)};
    // Whole files: compose, create, protect, remove protection, compress, page images, tools.
    std::chrono::milliseconds Production {std::chrono::minutes(15)};
};

// The application's side of one document worker. It starts the worker on the
// first request, passes one request at a time through its gate, turns error
// replies into PdfException and a lost worker into PdfWorkerException, and
// starts a new worker on the next request after a loss, reopening each document
// there when it is next used.
//
// Every request is built whole in memory before it is sent, and a reply that is
// not read to its end (a reply that fails a check) drops the worker, so the two
// sides never fall out of step. So does a refusal (a request the worker could not
// read whole), after which the worker ends.
//
// An exchange that passes its deadline (PdfWorkerDeadlines), or whose stop token
// is triggered while the worker works, kills the worker: the request fails with
// PdfWorkerException::TimedOut or OperationCanceledException and the next request
// starts a new worker. A worker that reaches its memory limit answers so and ends:
// the request fails with PdfWorkerException::OutOfMemory, and the next request
// starts a new worker as well.
//
// Each new worker is offered the client's render slots (RenderSlotPool), as it
// starts or before its first page (RenderMemory); rendered pages are then drawn
// into a slot that becomes the page's image, instead of coming through the reply
// pipe, and come through the pipe when the worker or the system cannot share them.
//
// Lifetime: created through Create and shared by the documents it opened.
// Requests can be started from any thread with an event loop; the exchange
// itself runs on the thread pool.
class PdfWorkerClient : public IPdfWorkerClient, public std::enable_shared_from_this<PdfWorkerClient>
{
public:
    // Writes the request; id is the document's id in the current worker (0
    // without a document).
    using WriteStep = std::function<void(WireWriter &writer, qint32 id)>;
    template<typename Result>
    using ReadStep = std::function<Result(WireReader &reader)>;

    static constexpr std::chrono::milliseconds ShutdownGrace {2000};

    // When a worker is offered the first render slot, which is then mapped and present on both sides: as it
    // starts, so that the first page touches no new memory, or before its first page, so that a worker
    // that never draws one (a search's extra worker) costs none.
    enum class RenderMemory { OnStart, OnFirstPage };

    [[nodiscard]] static std::shared_ptr<PdfWorkerClient> Create(
        PdfWorkerStarter start, RenderMemory renderMemory = RenderMemory::OnStart);
    PdfWorkerClient(const PdfWorkerClient &) = delete;
    PdfWorkerClient &operator=(const PdfWorkerClient &) = delete;
    ~PdfWorkerClient() override;

    // The number of workers started so far.
    [[nodiscard]] int Generation() const { return m_generation.load(); }
    // The running worker's process id; 0 when none runs or it runs inside this process (for diagnostics
    // and tests).
    [[nodiscard]] qint64 WorkerProcessId() const;
    // Applies from the next request on.
    void SetDeadlines(const PdfWorkerDeadlines &deadlines);
    // Where work on this client's documents spread over several workers (PageSpanFanOut) takes its extra
    // workers: the supply set (a pool's), while it lives, else new workers started as this client's,
    // with its deadlines.
    [[nodiscard]] std::shared_ptr<IPdfWorkerSupply> SpanWorkers() const;
    void SetSpanWorkers(std::weak_ptr<IPdfWorkerSupply> supply);
    // Handlers run on the exchange thread, inside the gate.
    void AddWorkerRestartedHandler(std::function<void()> handler) override;

    [[nodiscard]] QCoro::Task<std::shared_ptr<IRemotePdfDocument>> OpenAsync(
        QString path, std::optional<QString> password = std::nullopt, std::stop_token stop = {}) override;
    // Opens path in this client's worker for showing its pages; the document's long requests (search, page
    // images, tools, composing it) go to longWork, which opens it there when one needs it. The document
    // ends this client's worker when it is disposed, so this client must serve no other document.
    [[nodiscard]] QCoro::Task<std::shared_ptr<IRemotePdfDocument>> OpenForViewingAsync(QString path,
        std::optional<QString> password, std::shared_ptr<PdfWorkerClient> longWork, std::stop_token stop = {});
    // A failure to write output is PdfException(WriteFailed); the reply is still read whole and the
    // worker kept.
    [[nodiscard]] QCoro::Task<int> ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> sources,
        std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output,
        std::stop_token stop = {}) override;
    // A failure to write output is PdfException(WriteFailed), as for ComposeAsync.
    [[nodiscard]] QCoro::Task<int> CreateAsync(
        creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<> ProtectAsync(QString input, std::optional<QString> inputPassword, QString output,
        PdfProtection protection, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<> RemoveProtectionAsync(
        QString input, QString password, QString output, std::stop_token stop = {}) override;
    [[nodiscard]] QCoro::Task<qint64> CompressAsync(QString input, std::optional<QString> inputPassword, QString output,
        PdfCompression level, bool removeMetadata, std::stop_token stop = {}) override;

    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        QString name, QString argumentsJson, std::stop_token stop = {}) override;
    // The exchange of a tool request on doc (null for none), with the arguments' JSON text as given.
    [[nodiscard]] QCoro::Task<QString> RunToolTextAsync(
        std::shared_ptr<RemotePdfDocument> doc, QString name, QString argumentsJson, std::stop_token stop = {});

    // Starts the worker ahead of the first request, so that its start-up overlaps other work (the
    // application calls it once its window shows); nothing when a worker runs. A worker that cannot be
    // started fails it as it would fail the first request.
    [[nodiscard]] QCoro::Task<> StartAsync();

    // Makes the worker end as if it had crashed; always fails with
    // PdfWorkerException.
    [[nodiscard]] QCoro::Task<> SimulateCrashAsync();

    // Waits for the request in flight, then ends the worker. A worker that does
    // not answer within ShutdownGrace is killed, which fails the request in
    // flight. Later requests fail with ObjectDisposedException.
    [[nodiscard]] QCoro::Task<> DisposeAsync();

    // Inside the gate: a render slot of at least bytes, leased to the caller, when the current worker
    // shares this client's slots (offered them first if it was not yet) and bytes is at most
    // SharedRenderMemory::MaxBytes; else null, and the pixels come through the pipe.
    [[nodiscard]] std::shared_ptr<RenderSlot> RenderSlotFor(qint64 bytes);

    // The road of every request: waits for the gate, opens doc in the current
    // worker when it is not, then writes the request and reads the reply on the
    // pool. stop cancels the wait; during the exchange it kills the worker.
    template<typename Result>
    [[nodiscard]] QCoro::Task<Result> RequestAsync(
        std::shared_ptr<RemotePdfDocument> doc, WriteStep write, ReadStep<Result> read, std::stop_token stop)
    {
        std::shared_ptr<PdfWorkerClient> self = shared_from_this();
        const AsyncGate::Admission admission = co_await EnterAsync(stop);
        co_return co_await core::RunOnPool([self, doc, write = std::move(write), read = std::move(read), stop] {
            std::optional<Result> result;
            self->RunRequest(
                doc.get(), write, [&read, &result](WireReader &reader) { result.emplace(read(reader)); }, stop);
            return result ? std::move(*result) : Result {}; // an open has no read step of its own
        });
    }

private:
    PdfWorkerClient(PdfWorkerStarter start, RenderMemory renderMemory);

    [[nodiscard]] QCoro::Task<AsyncGate::Admission> EnterAsync(std::stop_token stop);
    // The pool side of a request; the gate is held.
    void RunRequest(RemotePdfDocument *doc, const WriteStep &write, const std::function<void(WireReader &)> &read,
        std::stop_token stop);
    // On the pool, inside the gate: runs work with stop watched (a stop ends a search, else kills the worker).
    template<typename Work>
    auto Watched(std::stop_token stop, Work &&work) -> decltype(work());
    [[nodiscard]] std::chrono::milliseconds DeadlineFor(quint8 opcode) const;
    void EnsureWorker();
    void ShareRenderMemory();
    qint32 EnsureOpen(RemotePdfDocument &doc);
    void Exchange(const WireWriter &request, const std::function<void(WireReader &)> &read);
    void DropWorker() noexcept;
    void KillWorker() noexcept;
    // Kills and drops a worker that is still at work (a deadline passed, a stop).
    void AbandonWorker() noexcept;
    // After a stop while a search runs, before its reply: asks the worker to end the search.
    void StopRunningSearch(const std::function<void(WireReader &)> &read) noexcept;

    PdfWorkerStarter m_start;
    AsyncGate m_gate;
    std::atomic<bool> m_disposed = false;
    std::atomic<int> m_generation = 0;

    // Touched only while the gate is held.
    std::optional<PdfWorkerConnection> m_connection;
    std::unique_ptr<FdSource> m_source;
    std::unique_ptr<WireReader> m_reader;
    std::shared_ptr<RenderSlotPool> m_renderSlots; // for every worker of this client
    RenderMemory m_renderMemory;
    bool m_renderMemoryOffered = false; // to the current worker
    bool m_renderMemoryShared = false; // with the current worker

    // Readable while a stop is pending: it wakes a read that waits for the worker.
    int m_wake = -1;

    mutable std::mutex m_mutex; // guards the handlers, the deadlines, the span workers and the lifetime that
                                // KillWorker reaches from any thread
    PdfWorkerDeadlines m_deadlines;
    std::weak_ptr<IPdfWorkerSupply> m_spanWorkers;
    std::vector<std::function<void()>> m_restartedHandlers;
    std::shared_ptr<IPdfWorkerLifetime> m_killable;
};

} // namespace quorin::pdfengine::worker
