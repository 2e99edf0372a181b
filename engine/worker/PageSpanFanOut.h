#pragma once

#include "engine/PdfSearchResult.h"
#include "engine/worker/IPdfWorkerSupply.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "platform/core/Errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace quorin::pdfengine::worker {

// Work over a document's pages split into spans of pages (PdfSearchPages, both ends given) that run on
// several workers at once, each span's result handed on in page order. PDFium does one thing at a time in
// a process, so a long document read whole (searched, its text taken) goes as many times faster as
// workers take part.
//
// The first span runs on the caller's own document when one is given (its worker keeps what it learnt,
// such as page texts for a later search); every other span runs in a worker taken from the supply, which
// opens the document from its path and password, runs the span, closes it and goes back to the supply. A
// short document is one span on one worker: it costs no extra process.
//
// Failures: the first span that fails stops the others, and RunAsync then fails with that span's error
// (a lost worker's PdfWorkerException, a PdfException), once every span has ended; results already handed
// on are the caller's to drop. A stop ends every span (OperationCanceledException).
class PageSpanFanOut
{
public:
    // The most workers one run takes part of, and the fewest pages that make a span worth a worker.
    static constexpr int MaxWorkers = 4;
    static constexpr int MinSpanPages = 40;

    // What a run reads: the file, its password (handed to each worker as the document's own was, never
    // logged), its page count, the supply of extra workers and, if any, the caller's own open document.
    struct Plan {
        std::shared_ptr<IPdfWorkerSupply> Workers;
        QString Path;
        std::optional<QString> Password;
        int PageCount = 0;
        std::shared_ptr<IRemotePdfDocument> Own;
        // How many workers take part; 0 for WorkerCount's choice.
        int WorkerCount = 0;
    };

    // One span's work on a document open in the worker that runs it.
    template<typename Result>
    using SpanWork = std::function<QCoro::Task<Result>(
        std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token stop)>;
    // Takes each span's result, in page order; false ends the spans after it (the caller has enough).
    template<typename Result>
    using SpanDone = std::function<bool(PdfSearchPages span, Result result)>;

    // The workers for pageCount pages on a machine of cores: 1 for a short document, at most MaxWorkers,
    // at most half the cores (at least 1).
    [[nodiscard]] static int WorkerCount(int pageCount, int cores);
    // pageCount pages in count spans (fewer when there are fewer pages) of sizes differing by one at most,
    // in page order; none for no pages.
    [[nodiscard]] static std::vector<PdfSearchPages> Spans(int pageCount, int count);

    template<typename Result>
    [[nodiscard]] static QCoro::Task<> RunAsync(
        Plan plan, SpanWork<Result> work, SpanDone<Result> done, std::stop_token stop);

private:
    [[nodiscard]] static int WorkersFor(const Plan &plan);

    // One span, in the caller's own document or in a worker of the supply; a failure stops every span.
    template<typename Result>
    [[nodiscard]] static QCoro::Task<Result> RunSpanAsync(
        Plan plan, PdfSearchPages span, bool own, SpanWork<Result> work, std::shared_ptr<std::stop_source> stop);
    template<typename Result>
    [[nodiscard]] static QCoro::Task<Result> RunElsewhereAsync(
        Plan plan, PdfSearchPages span, SpanWork<Result> work, std::stop_token stop);
};

template<typename Result>
QCoro::Task<> PageSpanFanOut::RunAsync(Plan plan, SpanWork<Result> work, SpanDone<Result> done, std::stop_token stop)
{
    const std::vector<PdfSearchPages> spans = Spans(plan.PageCount, WorkersFor(plan));
    const auto inner = std::make_shared<std::stop_source>();
    const std::stop_callback relay(stop, [inner] { inner->request_stop(); });
    std::vector<QCoro::Task<Result>> running;
    running.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        running.push_back(RunSpanAsync<Result>(plan, spans[i], i == 0 && plan.Own != nullptr, work, inner));
    }
    std::exception_ptr failure;
    bool stopped = false; // by the caller, or by a span that failed
    bool enough = false; // by done
    for (std::size_t i = 0; i < spans.size(); ++i) {
        try {
            Result result = co_await std::move(running[i]);
            if (!failure && !stopped && !enough && !done(spans[i], std::move(result))) {
                enough = true;
                inner->request_stop();
            }
        } catch (const core::OperationCanceledException &) {
            stopped = stopped || !enough;
        } catch (...) {
            failure = failure ? failure : std::current_exception();
            inner->request_stop();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (stopped) {
        throw core::OperationCanceledException();
    }
}

template<typename Result>
QCoro::Task<Result> PageSpanFanOut::RunSpanAsync(
    Plan plan, PdfSearchPages span, bool own, SpanWork<Result> work, std::shared_ptr<std::stop_source> stop)
{
    try {
        if (own) {
            co_return co_await work(plan.Own, span, stop->get_token());
        }
        co_return co_await RunElsewhereAsync<Result>(std::move(plan), span, std::move(work), stop->get_token());
    } catch (const core::OperationCanceledException &) {
        throw;
    } catch (...) {
        stop->request_stop();
        throw;
    }
}

// A worker that failed is ended rather than given back: it may be gone, or holding the document still.
template<typename Result>
QCoro::Task<Result> PageSpanFanOut::RunElsewhereAsync(
    Plan plan, PdfSearchPages span, SpanWork<Result> work, std::stop_token stop)
{
    const std::shared_ptr<PdfWorkerClient> client = co_await plan.Workers->TakeAsync();
    std::optional<Result> result;
    std::exception_ptr failure;
    std::shared_ptr<IRemotePdfDocument> document;
    try {
        document = co_await client->OpenAsync(plan.Path, plan.Password, stop);
        result.emplace(co_await work(document, span, stop));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await client->DisposeAsync();
        std::rethrow_exception(failure);
    }
    co_await document->DisposeAsync();
    co_await plan.Workers->GiveBackAsync(client);
    co_return std::move(*result);
}

} // namespace quorin::pdfengine::worker
