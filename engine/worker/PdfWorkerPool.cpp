/*
 * Shares one client for whole-file work and keeps at most one spare client for whatever needs a
 * worker next. An open takes the spare, sets another one starting and, if it fails, retires or
 * ends its worker; fan-outs borrow through TakeAsync and return through GiveBackAsync. The spare
 * and the disposed flag have no lock: they rely on running on one thread, so a test and the change
 * that depends on it must have no await between them. The mutex covers only the deadlines, the
 * handlers and the client list.
 */
#include "engine/worker/PdfWorkerPool.h"

#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PageSpanFanOut.h"
#include "platform/core/Errors.h"

#include <QThread>

#include <exception>

namespace quorin::pdfengine::worker {

namespace {

// The start is only a head start: when it fails, the first request tries again and reports its own failure.
QCoro::Task<> StartQuietlyAsync(std::shared_ptr<PdfWorkerClient> client)
{
    // Only core::Exception is swallowed; anything else surfaces where the spare's Started is
    // awaited.
    try {
        co_await client->StartAsync();
    } catch (const core::Exception &) {
    }
}

// An already finished task, so that a worker that is running fits into Spare and takers can await
// Started without a special case.
QCoro::Task<> DoneAsync()
{
    co_return;
}

} // namespace

std::shared_ptr<PdfWorkerPool> PdfWorkerPool::Create(PdfWorkerStarter start)
{
    if (!start) {
        throw core::ArgumentNullException(QStringLiteral("start"));
    }
    auto pool = std::shared_ptr<PdfWorkerPool>(new PdfWorkerPool(std::move(start)));
    // Done here because the constructor has no shared_ptr to the pool to give away yet.
    pool->m_longWork->SetSpanWorkers(pool);
    return pool;
}

// The long-work client is made from m_start, since start has been moved from by then; this relies
// on m_start being declared before m_longWork.
PdfWorkerPool::PdfWorkerPool(PdfWorkerStarter start)
    : m_start(std::move(start))
    , m_longWork(PdfWorkerClient::Create(m_start))
{ }

PdfWorkerPool::~PdfWorkerPool() = default;

void PdfWorkerPool::SetDeadlines(const PdfWorkerDeadlines &deadlines)
{
    // A spare that exists already keeps its old deadlines, so set them before StartAsync if the
    // first open is to have them.
    m_longWork->SetDeadlines(deadlines);
    const std::lock_guard lock(m_mutex);
    m_deadlines = deadlines;
}

void PdfWorkerPool::AddWorkerRestartedHandler(std::function<void()> handler)
{
    m_longWork->AddWorkerRestartedHandler(handler);
    // The lock spans both the loop and the push_back, and NewViewingClient copies handlers and
    // lists its client under the same lock. A client therefore gets a handler by one way or the
    // other, not twice and not never.
    const std::lock_guard lock(m_mutex);
    for (const auto &viewing : m_viewing) {
        if (const auto client = viewing.lock()) {
            client->AddWorkerRestartedHandler(handler);
        }
    }
    m_restartedHandlers.push_back(std::move(handler));
}

std::shared_ptr<PdfWorkerClient> PdfWorkerPool::NewViewingClient(PdfWorkerClient::RenderMemory renderMemory)
{
    auto client = PdfWorkerClient::Create(m_start, renderMemory);
    const std::lock_guard lock(m_mutex);
    client->SetDeadlines(m_deadlines);
    for (const auto &handler : m_restartedHandlers) {
        client->AddWorkerRestartedHandler(handler);
    }
    // The list holds weak pointers so that it keeps no client alive; the expired ones are dropped
    // here, or it would grow with each open.
    std::erase_if(m_viewing, [](const std::weak_ptr<PdfWorkerClient> &viewing) { return viewing.expired(); });
    m_viewing.push_back(client);
    return client;
}

void PdfWorkerPool::PrepareSpare()
{
    if (m_spare || m_disposed) {
        return;
    }
    auto client = NewViewingClient();
    // The task runs at once up to its first suspension, and holds its own pointer to the client,
    // which is moved into the spare only afterwards.
    QCoro::Task<> started = StartQuietlyAsync(client);
    m_spare.emplace(Spare {std::move(client), std::move(started)});
}

QCoro::Task<std::shared_ptr<PdfWorkerClient>> PdfWorkerPool::TakeViewingClientAsync()
{
    // Emptied before the first await, so that two overlapping opens cannot get the same client.
    std::optional<Spare> spare = std::exchange(m_spare, std::nullopt);
    PrepareSpare(); // the next open's worker starts while this one opens
    if (!spare) {
        co_return NewViewingClient();
    }
    co_await std::move(spare->Started);
    co_return std::move(spare->Client);
}

QCoro::Task<> PdfWorkerPool::RetireAsync(std::shared_ptr<PdfWorkerClient> client)
{
    // The disposed test matters for an open that fails after DisposeAsync has run: its worker ends
    // here instead of becoming a spare that nobody would end.
    if (!m_spare && !m_disposed) {
        m_spare.emplace(Spare {std::move(client), DoneAsync()});
        co_return;
    }
    co_await client->DisposeAsync();
}

QCoro::Task<std::shared_ptr<PdfWorkerClient>> PdfWorkerPool::TakeAsync()
{
    ThrowIfDisposed();
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this(); // the spare's start is awaited
    // Unlike an open, this starts no replacement; GiveBackAsync refills the spare when the
    // borrowed worker returns.
    std::optional<Spare> spare = std::exchange(m_spare, std::nullopt);
    if (!spare) {
        // Span work may never draw a page (a search): its worker is offered render memory when it does.
        co_return NewViewingClient(PdfWorkerClient::RenderMemory::OnFirstPage);
    }
    co_await std::move(spare->Started);
    co_return std::move(spare->Client);
}

QCoro::Task<> PdfWorkerPool::GiveBackAsync(std::shared_ptr<PdfWorkerClient> client)
{
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this();
    co_await RetireAsync(std::move(client));
}

void PdfWorkerPool::ThrowIfDisposed() const
{
    if (m_disposed) {
        throw core::ObjectDisposedException(QStringLiteral("PdfWorkerPool"));
    }
}

QCoro::Task<std::shared_ptr<IRemotePdfDocument>> PdfWorkerPool::OpenAsync(
    QString path, std::optional<QString> password, std::stop_token stop)
{
    ThrowIfDisposed();
    // The open outlives its caller's hold on the pool (a reader closed, the application quitting): it
    // keeps the pool for as long as it runs, since it takes the spare and retires its worker to it.
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this();
    std::shared_ptr<PdfWorkerClient> viewing = co_await TakeViewingClientAsync();
    std::exception_ptr failure;
    bool workerKept = false;
    try {
        co_return co_await viewing->OpenForViewingAsync(std::move(path), std::move(password), m_longWork, stop);
    } catch (const PdfException &) {
        // The exception is stored because co_await is not allowed inside a catch handler. The
        // worker is dealt with below, and then the failure is rethrown to the caller.
        failure = std::current_exception();
        workerKept = true; // it answered: the worker is sound
    } catch (...) {
        failure = std::current_exception(); // a deadline, the memory limit or a stop ended the worker
    }
    if (workerKept) {
        co_await RetireAsync(std::move(viewing));
    } else {
        co_await viewing->DisposeAsync();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<int> PdfWorkerPool::ComposeAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> sources,
    std::vector<PdfPagePlan> plan, std::vector<PdfPageEdit> edits, QIODevice *output, std::stop_token stop)
{
    co_return co_await m_longWork->ComposeAsync(
        std::move(sources), std::move(plan), std::move(edits), output, std::move(stop));
}

QCoro::Task<int> PdfWorkerPool::CreateAsync(creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop)
{
    co_return co_await m_longWork->CreateAsync(std::move(request), output, std::move(stop));
}

QCoro::Task<> PdfWorkerPool::ProtectAsync(
    QString input, std::optional<QString> inputPassword, QString output, PdfProtection protection, std::stop_token stop)
{
    co_await m_longWork->ProtectAsync(
        std::move(input), std::move(inputPassword), std::move(output), std::move(protection), std::move(stop));
}

QCoro::Task<> PdfWorkerPool::RemoveProtectionAsync(
    QString input, QString password, QString output, std::stop_token stop)
{
    co_await m_longWork->RemoveProtectionAsync(
        std::move(input), std::move(password), std::move(output), std::move(stop));
}

QCoro::Task<qint64> PdfWorkerPool::CompressAsync(QString input, std::optional<QString> inputPassword, QString output,
    PdfCompression level, bool removeMetadata, std::stop_token stop)
{
    co_return co_await m_longWork->CompressAsync(
        std::move(input), std::move(inputPassword), std::move(output), level, removeMetadata, std::move(stop));
}

QCoro::Task<QString> PdfWorkerPool::RunToolTextAsync(QString name, QString argumentsJson, std::stop_token stop)
{
    co_return co_await m_longWork->RunToolTextAsync(std::move(name), std::move(argumentsJson), std::move(stop));
}

int PdfWorkerPool::RenderHelpersFor(std::size_t pageCount, int cores)
{
    // The minimum is taken before the cast, so a huge page count cannot overflow int. On 8 cores,
    // 7 pages give 0 helpers, 8 give 1 and 100 give 2; on 2 cores 100 pages give 1, as one core is
    // left to the document's own worker.
    const auto byPages = static_cast<int>(std::min<std::size_t>(pageCount / PagesPerRenderHelper, MaxRenderHelpers));
    return std::max(0, std::min(byPages, cores - 1));
}

QCoro::Task<> PdfWorkerPool::RenderPagesAsync(std::shared_ptr<IRemotePdfDocument> document,
    std::vector<PdfPageRender> pages, PdfPageTake take, std::stop_token stop)
{
    ThrowIfDisposed();
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this(); // extra workers come and go after each await
    const int workers = 1 + RenderHelpersFor(pages.size(), QThread::idealThreadCount());
    // For 100 pages on 8 cores workers is 3 and the last value 5, one page for each worker and the
    // two ahead.
    PageSpanFanOut::Plan plan {keep, document->WorkerPath(), document->Password(), static_cast<int>(pages.size()),
        document, workers, 1, static_cast<std::size_t>(workers) + RenderPagesAhead};
    // span.First is a position in the list, not a page number: with pages 4 and 9 listed, span 1
    // renders page 9. The lambda keeps its own copy of the list, as it is called after this point.
    PageSpanFanOut::SpanWork<QImage> work
        = [pages](std::shared_ptr<IRemotePdfDocument> copy, PdfSearchPages span, std::stop_token spanStop) {
              const PdfPageRender &page = pages[static_cast<std::size_t>(span.First)];
              return copy->RenderImageAsync(page.Page, page.Width, page.Height, page.QuarterTurns, std::move(spanStop));
          };
    PageSpanFanOut::SpanDone<QImage> done
        = [take = std::move(take)](PdfSearchPages span, QImage image, std::stop_token failed) -> QCoro::Task<bool> {
        co_await take(static_cast<std::size_t>(span.First), std::move(image), std::move(failed));
        co_return true;
    };
    co_await PageSpanFanOut::RunAsync(std::move(plan), std::move(work), std::move(done), std::move(stop));
}

QCoro::Task<> PdfWorkerPool::StartAsync()
{
    if (m_disposed) {
        co_return;
    }
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this(); // the pool is touched again after each await
    PrepareSpare();
    // Awaited in turn and put back: the first open takes it as it is.
    Spare spare = std::move(*m_spare);
    // A moved-from optional still counts as filled. Without the reset RetireAsync would see a
    // spare and end the worker just started. An open that comes during the await finds no spare
    // and makes its own client.
    m_spare.reset();
    co_await std::move(spare.Started);
    co_await RetireAsync(std::move(spare.Client));
}

QCoro::Task<> PdfWorkerPool::DisposeAsync()
{
    const std::shared_ptr<PdfWorkerPool> keep = shared_from_this(); // the pool is touched again after each await
    // Set before the first await, so that no coroutine resuming meanwhile can put a new spare in
    // place.
    m_disposed = true;
    if (std::optional<Spare> spare = std::exchange(m_spare, std::nullopt)) {
        // The start is left to finish first, so that the client is not disposed while its worker
        // is still starting.
        co_await std::move(spare->Started);
        co_await spare->Client->DisposeAsync();
    }
    co_await m_longWork->DisposeAsync();
}

} // namespace quorin::pdfengine::worker
