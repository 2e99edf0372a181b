/*
 * Has the long-work client export pages as images: one binary request goes out, and the paths read
 * from its reply come back.
 */
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/PdfWorkerReplies_p.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"

namespace quorin::pdfengine::worker {

QCoro::Task<QStringList> RemotePdfDocument::ExportImagesAsync(
    creation::PdfImageExportRequest request, QString folder, QString stem, std::stop_token stop)
{
    // Exactly MaxImagePages pages pass; a longer list throws before anything is written.
    if (request.Pages.size() > static_cast<size_t>(PdfWorkerProtocol::MaxImagePages)) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("request"));
    }
    // Owns copies of its inputs and takes the id as a parameter, since reopening in a new worker
    // can change it.
    PdfWorkerClient::WriteStep write = [request, folder, stem](WireWriter &writer, qint32 id) {
        writer.WriteByte(PdfWorkerProtocol::OpExportImages);
        writer.WriteInt32(id);
        // The count leads its list: pages 3 and 7 travel as 2, 3, 7.
        writer.WriteInt32(static_cast<qint32>(request.Pages.size()));
        for (const int page : request.Pages) {
            writer.WriteInt32(page);
        }
        writer.WriteInt32(static_cast<qint32>(request.Format));
        writer.WriteFloat64(request.Dpi);
        writer.WriteInt32(request.Quality);
        writer.WriteString(folder);
        writer.WriteString(stem);
    };
    co_return co_await m_longWork->RequestAsync(shared_from_this(), std::move(write),
        PdfWorkerClient::ReadStep<QStringList>(PdfWorkerReplies::ReadPaths), stop);
}

} // namespace quorin::pdfengine::worker
