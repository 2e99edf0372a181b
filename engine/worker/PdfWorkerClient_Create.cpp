/*
 * Serializes a creation request, has the worker build the PDF, and passes the reply's document to
 * the caller's device, answering the page count.
 */
#include "engine/PdfException.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/PdfWorkerReplies_p.h"
#include "engine/worker/WireFormat.h"

namespace quorin::pdfengine::worker {

QCoro::Task<int> PdfWorkerClient::CreateAsync(
    creation::PdfCreateRequest request, QIODevice *output, std::stop_token stop)
{
    // In a coroutine this throw reaches the caller when the task is awaited, not at the call
    // itself.
    if (output == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("output"));
    }
    // Built before the gate: a request that cannot be written fails here and nothing is sent.
    WireWriter body;
    PdfEditWire::Write(body, request);
    // The step owns the finished bytes; the id is ignored because no open document is involved.
    WriteStep write = [body = body.Take()](WireWriter &writer, qint32) {
        writer.WriteByte(PdfWorkerProtocol::OpCreate);
        writer.AppendRaw(body);
    };
    // Only the pointer is captured, so the device must outlive the task.
    ReadStep<PdfWorkerReplies::DocumentReply> read
        = [output](WireReader &reader) { return PdfWorkerReplies::ReadDocument(reader, *output); };
    const PdfWorkerReplies::DocumentReply reply
        = co_await RequestAsync<PdfWorkerReplies::DocumentReply>(nullptr, std::move(write), std::move(read), stop);
    // A failed write to the device arrives as a reply value, and is thrown only once the request
    // has completed.
    if (reply.WriteFailure) {
        throw PdfException(PdfError::WriteFailed, *reply.WriteFailure);
    }
    co_return reply.PageCount;
}

} // namespace quorin::pdfengine::worker
