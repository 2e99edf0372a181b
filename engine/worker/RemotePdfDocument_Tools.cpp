/*
 * Forwards a named tool and its JSON arguments to the long-work client and returns the resulting
 * text.
 */
#include "engine/worker/RemotePdfDocument.h"

#include "engine/worker/PdfWorkerClient.h"

namespace quorin::pdfengine::worker {

QCoro::Task<QString> RemotePdfDocument::RunToolTextAsync(QString name, QString argumentsJson, std::stop_token stop)
{
    // The shared pointer keeps the document alive until the request ends.
    co_return co_await m_longWork->RunToolTextAsync(
        shared_from_this(), std::move(name), std::move(argumentsJson), std::move(stop));
}

} // namespace quorin::pdfengine::worker
