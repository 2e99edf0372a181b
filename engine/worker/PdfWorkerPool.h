#pragma once

#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IPdfWorkerSupply.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerConnection.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorin::pdfengine::worker {

// The application's document workers, kept apart so that pages never wait behind long work and a hostile
// document ends only its own worker.
//
// Each document opened here gets a viewing worker of its own (a PdfWorkerClient that serves that document
// alone) for what shows its pages: opening, rendering, text, characters, marks, fields, geometry, the
// outline. One long-work worker, shared, serves everything that reads or writes whole files: compose,
// create, protect, remove protection, compress, tools, page images and whole-document search; it opens a
// document from its path and password when a request needs it there. A render thus never queues behind a
// compress, and a document whose open or request passes its deadline or its worker's memory limit ends
// only its own viewing worker (PdfWorkerException with IsTooMuchWork), while the other documents keep
// going. A document's viewing worker ends when the document is disposed.
//
// One started worker is kept spare, so that an open does not wait for a program to start.
//
// A document's long work spread over several workers at once (PageSpanFanOut) takes the spare first, then
// new workers, each with the pool's memory limit and deadlines; one of them stays as the spare when none is
// left, the others end.
//
// Many pages of one document (a whole file) render on more than one worker at once the same way, a page a
// span: the document's own and, for a long enough document, extra workers that open the same file
// (RenderPagesAsync).
//
// Lifetime: created through Create and shared by the documents' long requests; used from one thread with
// an event loop (the application's UI thread); DisposeAsync before the last owner lets go. An open, a start
// or a dispose in progress holds the pool until it ends, so an owner may let go while one runs.
class PdfWorkerPool : public IPdfWorkerClient,
                      public IPdfWorkerSupply,
                      public std::enable_shared_from_this<PdfWorkerPool>
{
public:
    // Every worker, viewing or long-work, is started by start.
    [[nodiscard]] static std::shared_ptr<PdfWorkerPool> Create(PdfWorkerStarter start);
    PdfWorkerPool(const PdfWorkerPool &) = delete;
    PdfWorkerPool &operator=(const PdfWorkerPool &) = delete;
    ~PdfWorkerPool() override;

    // For the long-work worker and for viewing workers made from now on.
    void SetDeadlines(const PdfWorkerDeadlines &deadlines);
    // Runs when any of the pool's workers starts after an earlier one of the same client was lost.
    void AddWorkerRestartedHandler(std::function<void()> handler) override;

    // Opens path in a viewing worker of its own. The worker is ended when the open fails by a deadline,
    // the memory limit or a crash; a worker that answered (a wrong password, a damaged file) is kept as
    // the spare.
    [[nodiscard]] QCoro::Task<std::shared_ptr<IRemotePdfDocument>> OpenAsync(
        QString path, std::optional<QString> password = std::nullopt, std::stop_token stop = {}) override;

    // On the long-work worker; sources must be documents of this pool.
    [[nodiscard]] QCoro::Task<int> ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> sources,
        std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output,
        std::stop_token stop = {}) override;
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

    // The most workers a render of pages takes besides the document's own, and the pages that make one
    // more worth its start: a short document renders on its own worker alone.
    static constexpr int MaxRenderHelpers = 2;
    static constexpr int PagesPerRenderHelper = 8;
    // The rendered pages a render keeps waiting for their turn to be taken, besides one per worker: a
    // page printed at full resolution is about 35 MB.
    static constexpr std::size_t RenderPagesAhead = 2;

    // The workers worth starting besides the document's own for pageCount pages on a machine of cores.
    [[nodiscard]] static int RenderHelpersFor(std::size_t pageCount, int cores);

    // Renders pages of document (one of this pool's) on its viewing worker and, when there are enough of
    // them (RenderHelpersFor), on extra workers of this pool at once (PageSpanFanOut, a page a span), each
    // of which opens the document's file with its password; take receives the pages in the list's order
    // on this thread, the workers running at most RenderPagesAhead pages beyond one each. Throws the first
    // failure of a render, of an extra worker's start or open, or of take once every worker has stopped;
    // stop ends the render as it ends one page's.
    [[nodiscard]] QCoro::Task<> RenderPagesAsync(std::shared_ptr<IRemotePdfDocument> document,
        std::vector<PdfPageRender> pages, PdfPageTake take, std::stop_token stop = {}) override;

    // Starts the spare viewing worker ahead of the first open (the application calls it once its window
    // shows); never fails: a worker that cannot start is reported by the first request that needs one.
    [[nodiscard]] QCoro::Task<> StartAsync();

    // Ends the spare and the long-work worker (the documents end their own viewing workers when they are
    // disposed). Later requests fail with ObjectDisposedException.
    [[nodiscard]] QCoro::Task<> DisposeAsync();

    // The extra workers of a fan-out: the spare, else a new viewing worker; given back, the spare again
    // when there is none, else ended.
    [[nodiscard]] QCoro::Task<std::shared_ptr<PdfWorkerClient>> TakeAsync() override;
    [[nodiscard]] QCoro::Task<> GiveBackAsync(std::shared_ptr<PdfWorkerClient> client) override;

    // The long-work client, for tests and diagnostics.
    [[nodiscard]] const std::shared_ptr<PdfWorkerClient> &LongWork() const { return m_longWork; }

private:
    // A viewing client with its worker starting.
    struct Spare {
        std::shared_ptr<PdfWorkerClient> Client;
        QCoro::Task<> Started;
    };

    explicit PdfWorkerPool(PdfWorkerStarter start);

    [[nodiscard]] std::shared_ptr<PdfWorkerClient> NewViewingClient(
        PdfWorkerClient::RenderMemory renderMemory = PdfWorkerClient::RenderMemory::OnStart);
    void PrepareSpare();
    // The spare once its start has ended (a new spare starts meanwhile), or a new client.
    [[nodiscard]] QCoro::Task<std::shared_ptr<PdfWorkerClient>> TakeViewingClientAsync();
    // After a failed open: a client whose worker still runs becomes the spare when there is none.
    [[nodiscard]] QCoro::Task<> RetireAsync(std::shared_ptr<PdfWorkerClient> client);
    void ThrowIfDisposed() const;

    PdfWorkerStarter m_start;
    std::shared_ptr<PdfWorkerClient> m_longWork;
    std::optional<Spare> m_spare;
    bool m_disposed = false;

    mutable std::mutex m_mutex; // guards the fields below, which restart handlers reach from any thread
    PdfWorkerDeadlines m_deadlines;
    std::vector<std::function<void()>> m_restartedHandlers;
    std::vector<std::weak_ptr<PdfWorkerClient>> m_viewing;
};

} // namespace quorin::pdfengine::worker
