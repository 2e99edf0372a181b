#pragma once

#include "engine/PdfSearchResult.h"
#include "engine/worker/IPdfWorkerSupply.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/SpanWake.h"
#include "platform/core/Errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace quorin::pdfengine::worker {

// Work over a document's pages split into spans of pages (PdfSearchPages, both ends given) that run on
// several workers at once, each span's result handed on in page order, one delivery at a time: the next
// waits until the caller's task for the last has completed. PDFium does one thing at a time in a process,
// so a long document read whole (searched, its text taken, its pages rendered) goes as many times faster
// as workers take part.
//
// A window, when the plan sets one, bounds how far the workers run ahead of the delivery: a worker waits
// before taking a span that far beyond the next one to hand on, so that a slow caller (drawing each page
// for a printer) holds the work back and the results kept at once stay few.
//
// Each worker takes the next span as soon as it is free, so a worker that started late or runs slower
// takes fewer. The caller's own document, when one is given, is one of the workers (its worker keeps what
// it learnt, such as page texts for a later search); every other worker is taken from the supply, opens
// the document from its path and password, takes spans while there are any, closes the document and goes
// back to the supply (a worker that failed is ended instead). A short document is one span on one worker:
// it costs no extra process.
//
// Failures: the first span that fails stops the others, and RunAsync then fails with that span's error
// (a lost worker's PdfWorkerException, a PdfException), once every worker has ended; results already
// handed on are the caller's to drop. A stop ends every span (OperationCanceledException).
class PageSpanFanOut
{
public:
    // The most workers one run takes, the fewest pages that make a worker worth its start, the spans
    // handed out per worker, and the fewest pages of a span.
    static constexpr int MaxWorkers = 4;
    static constexpr int MinWorkerPages = 40;
    static constexpr int SpansPerWorker = 4;
    static constexpr int MinSpanPages = 10;

    // What a run reads: the path each worker opens the file by (a document's WorkerPath), its password
    // (handed to each worker as the document's own was, never logged), its page count, the supply of extra workers and,
    // if any, the caller's own open document.
    struct Plan {
        std::shared_ptr<IPdfWorkerSupply> Workers;
        QString Path;
        std::optional<QString> Password;
        int PageCount = 0;
        std::shared_ptr<IRemotePdfDocument> Own;
        // How many workers take part, the own document's included; 0 for WorkerCount's choice.
        int WorkerCount = 0;
        // Pages of each span; 0 for SpansFor's choice.
        int SpanPages = 0;
        // How far ahead of the next span not yet handed on a worker may take one: a worker waits for
        // deliveries before taking a span that many or more beyond it, so that at most that many
        // results are held at once. 0 for no bound.
        std::size_t Window = 0;
    };

    // One span's work on a document open in the worker that runs it.
    template<typename Result>
    using SpanWork = std::function<QCoro::Task<Result>(
        std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token stop)>;
    // Takes each span's result, in page order, one at a time: the next is handed on once the task has
    // completed; false ends the spans after it (the caller has enough). failed is stopped at the run's
    // first failure or stop, which a delivery that waits for something else should wait for too.
    template<typename Result>
    using SpanDone = std::function<QCoro::Task<bool>(PdfSearchPages span, Result result, std::stop_token failed)>;

    // The workers for pageCount pages on a machine of cores: 1 for a short document, at most MaxWorkers,
    // at most half the cores (at least 1).
    [[nodiscard]] static int WorkerCount(int pageCount, int cores);
    // pageCount pages in count spans (fewer when there are fewer pages) of sizes differing by one at most,
    // in page order; none for no pages.
    [[nodiscard]] static std::vector<PdfSearchPages> Spans(int pageCount, int count);
    // The spans a run of workers hands out: the whole document for one worker, else SpansPerWorker for
    // each worker where spans keep MinSpanPages, and at least one for each worker.
    [[nodiscard]] static std::vector<PdfSearchPages> SpansFor(int pageCount, int workers);

    template<typename Result>
    [[nodiscard]] static QCoro::Task<> RunAsync(
        Plan plan, SpanWork<Result> work, SpanDone<Result> done, std::stop_token stop);

private:
    // One run's state, shared by its workers; they all resume on the caller's thread.
    template<typename Result>
    struct Run {
        Plan Source;
        SpanWork<Result> Work;
        SpanDone<Result> Done;
        std::vector<PdfSearchPages> Spans;
        std::vector<std::optional<Result>> Results; // finished, not handed on yet
        std::size_t Next = 0; // the next span to take
        std::size_t Delivered = 0; // the spans handed on
        std::stop_source Stop; // the caller's stop, a failure, or enough
        std::exception_ptr Failure; // the first
        bool Canceled = false;
        bool Enough = false;

        SpanWake Wake;

        [[nodiscard]] bool HasWork() const { return Next < Spans.size() && !Stop.stop_requested(); }
        [[nodiscard]] bool Ahead() const { return Source.Window > 0 && Next >= Delivered + Source.Window; }
        // The next span, once it is within the window; none when no work is left.
        [[nodiscard]] QCoro::Task<std::optional<std::size_t>> TakeAsync();
        // Keeps a span's result for DeliverAsync.
        void Finish(std::size_t index, Result result);
        // Hands on every result in page order until the last, a failure or a stop.
        [[nodiscard]] QCoro::Task<> DeliverAsync();
        // A stop, or the first failure; either ends every span.
        void Record(std::exception_ptr error);
    };

    [[nodiscard]] static int WorkersFor(const Plan &plan);
    // A worker taking spans while there are any; false when it failed or was stopped.
    template<typename Result>
    [[nodiscard]] static QCoro::Task<bool> ServeAsync(
        std::shared_ptr<Run<Result>> run, std::shared_ptr<IRemotePdfDocument> document);
    // The same in a worker of the supply, which opens the document first.
    template<typename Result>
    [[nodiscard]] static QCoro::Task<bool> ServeElsewhereAsync(std::shared_ptr<Run<Result>> run);
};

template<typename Result>
QCoro::Task<> PageSpanFanOut::RunAsync(Plan plan, SpanWork<Result> work, SpanDone<Result> done, std::stop_token stop)
{
    auto run = std::make_shared<Run<Result>>();
    const int workers = WorkersFor(plan);
    run->Spans = plan.SpanPages > 0 ? Spans(plan.PageCount, (plan.PageCount + plan.SpanPages - 1) / plan.SpanPages)
                                    : SpansFor(plan.PageCount, workers);
    run->Results.resize(run->Spans.size());
    run->Source = std::move(plan);
    run->Work = std::move(work);
    run->Done = std::move(done);
    const std::stop_callback relay(stop, [run] { run->Stop.request_stop(); });
    std::vector<QCoro::Task<bool>> serving;
    const int taking = std::min(workers, static_cast<int>(run->Spans.size()));
    for (int i = 0; i < taking; ++i) {
        serving.push_back(i == 0 && run->Source.Own ? ServeAsync(run, run->Source.Own) : ServeElsewhereAsync(run));
    }
    co_await run->DeliverAsync();
    for (QCoro::Task<bool> &worker : serving) {
        (void)co_await std::move(worker);
    }
    if (run->Failure) {
        std::rethrow_exception(run->Failure);
    }
    // A stop while every worker waited for a delivery ends no span with a cancellation of its own.
    if ((run->Canceled || (stop.stop_requested() && run->Delivered < run->Spans.size())) && !run->Enough) {
        throw core::OperationCanceledException();
    }
}

template<typename Result>
QCoro::Task<std::optional<std::size_t>> PageSpanFanOut::Run<Result>::TakeAsync()
{
    while (HasWork() && Ahead()) {
        co_await Wake.NextAsync(Stop.get_token());
    }
    co_return HasWork() ? std::optional(Next++) : std::nullopt;
}

template<typename Result>
void PageSpanFanOut::Run<Result>::Finish(std::size_t index, Result result)
{
    Results[index].emplace(std::move(result));
    Wake.Notify();
}

// Every span taken is finished or recorded as failed (which stops the run), so the wait for the next
// result ends.
template<typename Result>
QCoro::Task<> PageSpanFanOut::Run<Result>::DeliverAsync()
{
    while (Delivered < Results.size() && !Stop.stop_requested()) {
        if (!Results[Delivered]) {
            co_await Wake.NextAsync(Stop.get_token());
            continue;
        }
        Result next = std::move(*Results[Delivered]);
        Results[Delivered].reset();
        try {
            if (!co_await Done(Spans[Delivered], std::move(next), Stop.get_token())) {
                Enough = true;
                Stop.request_stop();
            }
        } catch (...) {
            Record(std::current_exception());
        }
        ++Delivered;
        Wake.Notify(); // room for a worker that waits
    }
}

template<typename Result>
void PageSpanFanOut::Run<Result>::Record(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::OperationCanceledException &) {
        Canceled = true;
    } catch (...) {
        Failure = Failure ? Failure : error;
    }
    Stop.request_stop();
}

template<typename Result>
QCoro::Task<bool> PageSpanFanOut::ServeAsync(
    std::shared_ptr<Run<Result>> run, std::shared_ptr<IRemotePdfDocument> document)
{
    try {
        while (const std::optional<std::size_t> index = co_await run->TakeAsync()) {
            Result result = co_await run->Work(document, run->Spans[*index], run->Stop.get_token());
            run->Finish(*index, std::move(result));
        }
        co_return true;
    } catch (...) {
        run->Record(std::current_exception());
    }
    co_return false;
}

// A worker that failed is ended rather than given back: it may be gone, or still hold the document.
template<typename Result>
QCoro::Task<bool> PageSpanFanOut::ServeElsewhereAsync(std::shared_ptr<Run<Result>> run)
{
    std::shared_ptr<PdfWorkerClient> client;
    std::shared_ptr<IRemotePdfDocument> document;
    bool sound = true;
    try {
        client = co_await run->Source.Workers->TakeAsync();
        if (run->HasWork()) {
            document = co_await client->OpenAsync(run->Source.Path, run->Source.Password, run->Stop.get_token());
        }
    } catch (...) {
        run->Record(std::current_exception());
        sound = false;
    }
    if (document) {
        sound = co_await ServeAsync(run, document);
    }
    if (client && !sound) {
        co_await client->DisposeAsync();
    } else if (client) {
        if (document) {
            co_await document->DisposeAsync();
        }
        co_await run->Source.Workers->GiveBackAsync(client);
    }
    co_return sound;
}

} // namespace quorin::pdfengine::worker
