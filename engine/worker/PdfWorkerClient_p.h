#pragma once

#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/WireMessages.h"

#include <memory>
#include <stop_token>
#include <utility>

namespace quorin::pdfengine::worker {

// Sends a declared request through client's gate and answers its reply: the request's Document is the
// id of doc in the worker that receives it, and the reply is read into a copy of blank, whose fields
// may say what the reading needs (the size of the pixels asked for, where a document goes).
template<Wire::Request R>
[[nodiscard]] QCoro::Task<typename R::Reply> SendAsync(PdfWorkerClient &client, std::shared_ptr<RemotePdfDocument> doc,
    R request, std::stop_token stop, typename R::Reply blank = {})
{
    using Reply = typename R::Reply;
    PdfWorkerClient::WriteStep write = [request = std::move(request)](WireWriter &writer, qint32 id) mutable {
        if constexpr (Wire::DocumentRequest<R>) {
            request.Document = id;
        }
        Wire::WriteRequest(writer, request);
    };
    PdfWorkerClient::ReadStep<Reply> read = [blank = std::move(blank)](WireReader &reader) {
        Reply reply = blank;
        Wire::ReadReplyInto(reader, reply);
        return reply;
    };
    // Not a coroutine itself: the request's task starts at once and holds what it needs.
    return client.RequestAsync<Reply>(std::move(doc), std::move(write), std::move(read), std::move(stop));
}

} // namespace quorin::pdfengine::worker
