#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorin::pdfengine::worker {

class PdfWorkerClient;

// Where work spread over several workers at once (PageSpanFanOut) takes its extra workers and where it
// leaves them. Each worker taken serves its taker alone until it is given back, and keeps the memory
// limit and deadlines of the supply's other workers. Used from one thread with an event loop.
class IPdfWorkerSupply
{
public:
    virtual ~IPdfWorkerSupply() = default;

    // A client of the taker's own; its worker may still be starting, or start on its first request.
    [[nodiscard]] virtual QCoro::Task<std::shared_ptr<PdfWorkerClient>> TakeAsync() = 0;
    // Once its work is done, with no document left open in it: kept for a later taker, or ended. Never
    // fails.
    [[nodiscard]] virtual QCoro::Task<> GiveBackAsync(std::shared_ptr<PdfWorkerClient> client) = 0;
};

} // namespace quorin::pdfengine::worker
