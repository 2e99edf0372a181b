#pragma once

#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/WireMessages.h"

#include <utility>

namespace quorin::pdfengine::worker::PdfWorkerHost {

// Reads the fields of R whole; the action writes the reply that serve makes of the request (serve takes
// the request and answers R::Reply). Bad counts and kinds throw before anything acts on the request.
template<Wire::Request R, typename Serve>
[[nodiscard]] Action Accept(WireReader &reader, Serve serve)
{
    return [request = Wire::ReadRequest<R>(reader), serve = std::move(serve)](WireWriter &reply) {
        const typename R::Reply answer = serve(request);
        Wire::Write(reply, answer);
    };
}

} // namespace quorin::pdfengine::worker::PdfWorkerHost
