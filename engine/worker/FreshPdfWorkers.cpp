/*
 * Supplies workers without keeping any: taking creates a client from the stored starter and
 * deadlines, and giving back disposes it.
 */
#include "engine/worker/FreshPdfWorkers.h"

namespace quorin::pdfengine::worker {

FreshPdfWorkers::FreshPdfWorkers(PdfWorkerStarter start, PdfWorkerDeadlines deadlines)
    : m_start(std::move(start))
    , m_deadlines(deadlines)
{ }

QCoro::Task<std::shared_ptr<PdfWorkerClient>> FreshPdfWorkers::TakeAsync()
{
    std::shared_ptr<PdfWorkerClient> client
        = PdfWorkerClient::Create(m_start, PdfWorkerClient::RenderMemory::OnFirstPage);
    // Set before the client is handed out, so the taker's first request has them.
    client->SetDeadlines(m_deadlines);
    co_return client;
}

QCoro::Task<> FreshPdfWorkers::GiveBackAsync(std::shared_ptr<PdfWorkerClient> client)
{
    co_await client->DisposeAsync();
}

} // namespace quorin::pdfengine::worker
