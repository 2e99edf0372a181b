#pragma once

#include "engine/worker/IPdfWorkerSupply.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerConnection.h"

namespace quorin::pdfengine::worker {

// Extra workers for a client that belongs to no pool: each is a new client of the same starter (so of the
// same program and memory limit) with the same deadlines, ended when given back.
class FreshPdfWorkers : public IPdfWorkerSupply
{
public:
    FreshPdfWorkers(PdfWorkerStarter start, PdfWorkerDeadlines deadlines);

    [[nodiscard]] QCoro::Task<std::shared_ptr<PdfWorkerClient>> TakeAsync() override;
    [[nodiscard]] QCoro::Task<> GiveBackAsync(std::shared_ptr<PdfWorkerClient> client) override;

private:
    PdfWorkerStarter m_start;
    PdfWorkerDeadlines m_deadlines;
};

} // namespace quorin::pdfengine::worker
