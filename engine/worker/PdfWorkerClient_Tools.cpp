#include "engine/worker/PdfWorkerClient.h"

#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"

namespace quorin::pdfengine::worker {

QCoro::Task<QString> PdfWorkerClient::RunToolTextAsync(QString name, QString argumentsJson, std::stop_token stop)
{
    co_return co_await RunToolTextAsync(nullptr, std::move(name), std::move(argumentsJson), std::move(stop));
}

QCoro::Task<QString> PdfWorkerClient::RunToolTextAsync(
    std::shared_ptr<RemotePdfDocument> doc, QString name, QString argumentsJson, std::stop_token stop)
{
    WriteStep write = [name, argumentsJson](WireWriter &writer, qint32 id) {
        writer.WriteByte(PdfWorkerProtocol::OpTool);
        writer.WriteInt32(id);
        writer.WriteString(name);
        writer.WriteString(argumentsJson);
    };
    // The reply is read whole as text before it is parsed, so a reply that is not the expected JSON
    // leaves the worker in step.
    ReadStep<QString> read = [](WireReader &reader) { return reader.ReadString(); };
    co_return co_await RequestAsync<QString>(std::move(doc), std::move(write), std::move(read), std::move(stop));
}

} // namespace quorin::pdfengine::worker
