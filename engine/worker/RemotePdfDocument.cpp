/*
 * Presents a PDF opened in worker processes as a document object, turning each call into a request
 * and its reply into records. Requests for single pages go to the viewing client, while
 * whole-document search and text, image export and tools go to the long-work client; the two may
 * be the same client. Whole-document work is split into page spans and merged again in page order.
 * What an open reply brings, the page sizes, the document info and the worker's id for the
 * document, is shared state under m_mutex, replaced by Apply.
 */
#include "engine/worker/RemotePdfDocument.h"

#include "engine/PdfException.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/worker/PageImage.h"
#include "engine/worker/PageSpanFanOut.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerClient_p.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RenderSlot.h"
#include "engine/worker/SharedRenderMemory.h"
#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"

#include <QSize>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace quorin::pdfengine::worker {

namespace {

using namespace PdfWorkerProtocol;

// What Info returns until Apply stores the first open reply: the three permissions start as
// granted.
PdfDocumentInfo ClosedDocumentInfo()
{
    PdfDocumentInfo info;
    info.CanPrint = true;
    info.CanCopy = true;
    info.CanModify = true;
    return info;
}

// The byte count of pixels drawn into a render slot; a refused size is an error reply, never another count.
void ReadSharedCount(WireReader &reader, qint64 expected)
{
    // This runs before the slot's memory is used, so a reply with the wrong count never yields an
    // image.
    if (Wire::ReadReply<Wire::RenderSharedReply>(reader).Bytes != expected) {
        throw core::InvalidDataException(Wire::InvalidReply<Wire::RenderSharedReply>());
    }
}

// A render request of client's; slot receives the render slot it takes, if any. Where the pixels arrive is
// decided inside the gate, for the worker that renders them.
PdfWorkerClient::WriteStep RenderRequest(
    PdfWorkerClient *client, std::shared_ptr<std::shared_ptr<RenderSlot>> slot, int page, QSize size, int quarterTurns)
{
    const int width = size.width();
    const int height = size.height();
    return [client, slot, page, width, height, quarterTurns](WireWriter &writer, qint32 id) {
        *slot = width > 0 && height > 0 ? client->RenderSlotFor(qint64(width) * height * 4) : nullptr;
        // The slot stays null for a size that is not positive and when the client gives none; the
        // pixels then come through the pipe. The read step looks at the same pointer, so both
        // sides agree on where the pixels are.
        if (*slot) {
            Wire::WriteRequest(writer,
                Wire::RenderSharedRequest {
                    id, page, width, height, quarterTurns, (*slot)->Memory->Descriptor(), (*slot)->Number});
        } else {
            Wire::WriteRequest(writer, Wire::RenderRequest {id, page, width, height, quarterTurns});
        }
    };
}

// The pixels of a render reply, width x height x 4 bytes: through the pipe, or copied from shared when
// the worker drew them there.
QByteArray ReadPixels(WireReader &reader, int width, int height, const char *shared)
{
    const qint64 expected = qint64(width) * height * 4;
    if (shared == nullptr) {
        Wire::RenderReply reply;
        // Set before the read begins, so that the size comes from the request and not from the
        // reply.
        reply.Pixels.Expected = expected;
        Wire::ReadReplyInto(reader, reply);
        // A member of a local is not moved implicitly on return, hence the explicit move.
        return std::move(reply.Pixels.Bytes);
    }
    ReadSharedCount(reader, expected);
    QByteArray pixels = Wire::PixelBlock::Fresh(expected);
    std::memcpy(pixels.data(), shared, static_cast<size_t>(expected));
    return pixels;
}

// A fan-out over doc's pages, doc's own long-work worker one of its workers.
PageSpanFanOut::Plan SpanPlan(std::shared_ptr<RemotePdfDocument> doc, const PdfWorkerClient &longWork)
{
    // Braced initialisers are evaluated from left to right, so the path, password and page count
    // are read from doc before it is moved away. Moving doc to an earlier place would leave the
    // later calls a null pointer.
    return PageSpanFanOut::Plan {
        longWork.SpanWorkers(), doc->WorkerPath(), doc->Password(), doc->PageCount(), std::move(doc), 0};
}

// The hits of the spans so far, in page order, and those of the next span: at most MaxSearchHits in all,
// as one search over those pages would find them. False once there are that many.
bool Append(PdfSearchResult &found, PdfSearchResult span)
{
    // This cannot wrap below zero, because the resize below never lets found grow past the limit.
    const std::size_t room = static_cast<std::size_t>(Wire::MaxSearchHits) - found.Hits.size();
    // Strictly fewer: with 3 places left, 2 hits are added and the search goes on, while 3 hits
    // are all kept but the result is marked truncated and the search ends.
    const bool fits = span.Hits.size() < room;
    span.Hits.resize(std::min(span.Hits.size(), room));
    std::move(span.Hits.begin(), span.Hits.end(), std::back_inserter(found.Hits));
    found.Truncated = !fits;
    return fits;
}

} // namespace

// Nothing is opened here. m_file is built from the member m_path, since the parameter has been
// moved from by then, so m_path must stay declared before m_file.
RemotePdfDocument::RemotePdfDocument(std::shared_ptr<PdfWorkerClient> client, std::shared_ptr<PdfWorkerClient> longWork,
    QString path, std::optional<QString> password)
    : m_client(std::move(client))
    , m_longWork(std::move(longWork))
    , m_path(std::move(path))
    , m_file(m_path)
    , m_password(std::move(password))
    , m_info(ClosedDocumentInfo())
{ }

// Derived from the stored sizes, so there is no second count to keep in step with them.
int RemotePdfDocument::PageCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pageSizes.size());
}

// Returns a copy made under the lock, so a later Apply on another thread does not change what the
// caller holds.
std::vector<PdfPageSize> RemotePdfDocument::PageSizes() const
{
    const std::lock_guard lock(m_mutex);
    return m_pageSizes;
}

PdfDocumentInfo RemotePdfDocument::Info() const
{
    const std::lock_guard lock(m_mutex);
    return m_info;
}

// Speaks of the viewing worker only. An Apply may fall between this call and WorkerGeneration;
// code that needs id and generation as a pair takes them from SlotIn.
qint32 RemotePdfDocument::WorkerId() const
{
    const std::lock_guard lock(m_mutex);
    return m_viewingSlot.Id;
}

int RemotePdfDocument::WorkerGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_viewingSlot.Generation;
}

// The caller must hold m_mutex for as long as it uses the reference. When one client serves both
// roles the viewing slot is the answer, and the long-work slot stays unused.
RemotePdfDocument::WorkerSlot &RemotePdfDocument::SlotOf(const PdfWorkerClient &client)
{
    Q_ASSERT(IsOpenedBy(client));
    return &client == m_client.get() ? m_viewingSlot : m_longWorkSlot;
}

// Copies id and generation under one lock, so the two belong to the same opening. SlotOf cannot
// serve here, as it is not const and leaves the locking to its caller.
RemotePdfDocument::WorkerSlot RemotePdfDocument::SlotIn(const PdfWorkerClient &client) const
{
    Q_ASSERT(IsOpenedBy(client));
    const std::lock_guard lock(m_mutex);
    return &client == m_client.get() ? m_viewingSlot : m_longWorkSlot;
}

// Slot, sizes and info change under one lock, so no reader sees half of an opening. The slot is
// kept for each client, while sizes and info are common: the latest reply from either worker
// replaces them.
void RemotePdfDocument::Apply(const PdfWorkerClient &client, Wire::OpenReply reply, int generation)
{
    const std::lock_guard lock(m_mutex);
    SlotOf(client) = WorkerSlot {reply.Id, generation};
    m_pageSizes = std::move(reply.Sizes);
    m_info = std::move(reply.Info);
}

QCoro::Task<QByteArray> RemotePdfDocument::RenderAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    // The slot is chosen only when the request is written, after both steps have been built. The
    // outer pointer is the cell they share: the write step fills it and the read step finds the
    // choice there.
    auto slot = std::make_shared<std::shared_ptr<RenderSlot>>();
    PdfWorkerClient::ReadStep<QByteArray> read = [width, height, slot](WireReader &reader) {
        QByteArray pixels = ReadPixels(reader, width, height, *slot ? (*slot)->Data : nullptr);
        slot->reset(); // copied: the slot waits for the next page
        return pixels;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(),
        RenderRequest(m_client.get(), slot, page, QSize(width, height), quarterTurns), std::move(read), stop);
}

QCoro::Task<QImage> RemotePdfDocument::RenderImageAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    auto slot = std::make_shared<std::shared_ptr<RenderSlot>>();
    PdfWorkerClient::ReadStep<QImage> read = [width, height, slot](WireReader &reader) {
        // Only a slot marked Keep may live on inside an image; with any other slot the pixels are
        // copied below.
        if (*slot && (*slot)->Keep) {
            // The worker drew into the slot: it becomes the image, which returns it to the pool when dropped.
            ReadSharedCount(reader, qint64(width) * height * 4);
            // The exchange leaves the shared cell empty, so the image takes over this reference
            // and the request's steps no longer hold the slot.
            return PageImage::FromSlot(std::exchange(*slot, nullptr), width, height);
        }
        QImage image
            = PageImage::FromBgra(ReadPixels(reader, width, height, *slot ? (*slot)->Data : nullptr), width, height);
        // Released only after FromBgra has its copy of the pixels, since the next render may draw
        // over the slot.
        slot->reset();
        return image;
    };
    co_return co_await m_client->RequestAsync(shared_from_this(),
        RenderRequest(m_client.get(), slot, page, QSize(width, height), quarterTurns), std::move(read), stop);
}

QCoro::Task<QString> RemotePdfDocument::GetTextAsync(int page, std::stop_token stop)
{
    co_return (co_await SendAsync(*m_client, shared_from_this(), Wire::TextRequest {0, page}, stop)).Text;
}

QCoro::Task<std::vector<QString>> RemotePdfDocument::GetDocumentTextAsync(std::stop_token stop)
{
    std::vector<QString> pages;
    // The cast is unchecked, so each document the fan-out passes in must be a RemotePdfDocument.
    PageSpanFanOut::SpanWork<std::vector<QString>> work
        = [](std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token spanStop) {
              return std::static_pointer_cast<RemotePdfDocument>(document)->SpanTextAsync(span, std::move(spanStop));
          };
    // Texts are appended as spans are delivered, so page order rests on the fan-out delivering
    // them in order. Capturing pages by reference works because this coroutine awaits the whole
    // run before returning.
    PageSpanFanOut::SpanDone<std::vector<QString>> done
        = [&pages](PdfSearchPages, std::vector<QString> texts, std::stop_token) -> QCoro::Task<bool> {
        std::move(texts.begin(), texts.end(), std::back_inserter(pages));
        co_return true;
    };
    PageSpanFanOut::Plan plan = SpanPlan(shared_from_this(), *m_longWork);
    co_await PageSpanFanOut::RunAsync(std::move(plan), std::move(work), std::move(done), std::move(stop));
    co_return pages;
}

QCoro::Task<PdfSearchResult> RemotePdfDocument::SearchAsync(QString query, bool matchCase, std::stop_token stop)
{
    co_return co_await SearchProgressivelyAsync(std::move(query), matchCase, {}, std::move(stop));
}

// A whole-document search is long work: the pages in view keep rendering meanwhile.
QCoro::Task<PdfSearchResult> RemotePdfDocument::SearchProgressivelyAsync(
    QString query, bool matchCase, SearchProgress progress, std::stop_token stop)
{
    // An empty query is not split into spans: one request goes to the long-work worker and its
    // answer is returned as it is.
    if (query.isEmpty()) {
        co_return co_await SearchOnAsync(*m_longWork, std::move(query), matchCase, {}, std::move(stop));
    }
    PdfSearchResult found;
    // The query is captured by value and copied for each call, because this runs once for every
    // span. Each call uses the long-work client of the document it is given; capturing this
    // object's client instead would send every span to one worker.
    PageSpanFanOut::SpanWork<PdfSearchResult> work = [query, matchCase](std::shared_ptr<IRemotePdfDocument> document,
                                                         PdfSearchPages span, std::stop_token spanStop) {
        auto remote = std::static_pointer_cast<RemotePdfDocument>(document);
        return remote->SearchOnAsync(*remote->m_longWork, query, matchCase, span, std::move(spanStop));
    };
    const int last = PageCount() - 1;
    PageSpanFanOut::SpanDone<PdfSearchResult> done
        = [&found, &progress, last](PdfSearchPages pages, PdfSearchResult span, std::stop_token) -> QCoro::Task<bool> {
        const bool more = Append(found, std::move(span));
        // No progress is reported for the last span or once the limit is reached, as the finished
        // result follows at once. With 100 pages, last is 99: a span ending at page 49 is
        // reported, the one ending at 99 is not.
        if (more && progress && pages.Last < last) {
            // The callback gets a reference to the growing result, so it must copy what it wants
            // to keep.
            progress(found, pages.Last);
        }
        co_return more;
    };
    PageSpanFanOut::Plan plan = SpanPlan(shared_from_this(), *m_longWork);
    co_await PageSpanFanOut::RunAsync(std::move(plan), std::move(work), std::move(done), std::move(stop));
    co_return found;
}

QCoro::Task<PdfSearchResult> RemotePdfDocument::SearchOnAsync(
    PdfWorkerClient &worker, QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop)
{
    Wire::SearchRequest search {0, std::move(query), matchCase, pages.First, pages.Last};
    Wire::SearchReply reply = co_await SendAsync(worker, shared_from_this(), std::move(search), stop);
    co_return std::move(reply.Result);
}

QCoro::Task<std::vector<QString>> RemotePdfDocument::SpanTextAsync(PdfSearchPages pages, std::stop_token stop)
{
    std::vector<QString> texts;
    // Both ends belong to the span: pages 10 to 14 make 5 texts.
    texts.reserve(static_cast<std::size_t>(pages.Last - pages.First + 1));
    for (int page = pages.First; page <= pages.Last; ++page) {
        // A stop takes effect between pages. The request below gets an empty token, so a page
        // already asked for is read to its end, and a stop during the last page still returns the
        // full span.
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        texts.push_back((co_await SendAsync(*m_longWork, shared_from_this(), Wire::TextRequest {0, page}, {})).Text);
    }
    co_return texts;
}

// A few pages, so that their hits do not wait behind the long-work worker.
QCoro::Task<PdfSearchResult> RemotePdfDocument::SearchPagesAsync(
    QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop)
{
    co_return co_await SearchOnAsync(*m_client, std::move(query), matchCase, pages, std::move(stop));
}

QCoro::Task<std::vector<PdfOutlineItem>> RemotePdfDocument::GetOutlineAsync(std::stop_token stop)
{
    co_return (co_await SendAsync(*m_client, shared_from_this(), Wire::OutlineRequest {0}, stop)).Items;
}

QCoro::Task<PdfPageText> RemotePdfDocument::GetPageCharactersAsync(int page, std::stop_token stop)
{
    co_return (co_await SendAsync(*m_client, shared_from_this(), Wire::PageTextRequest {0, page}, stop)).Text;
}

QCoro::Task<std::vector<PdfMark>> RemotePdfDocument::GetMarksAsync(int page, std::stop_token stop)
{
    const Wire::MarksReply reply
        = co_await SendAsync(*m_client, shared_from_this(), Wire::MarksRequest {0, page}, stop);
    co_return MarksFromJson(reply.Marks, page);
}

// The worker reads a negative page as every page.
QCoro::Task<std::vector<PdfFormField>> RemotePdfDocument::GetFormFieldsAsync(
    std::optional<int> page, std::stop_token stop)
{
    const Wire::FieldsReply reply
        = co_await SendAsync(*m_client, shared_from_this(), Wire::FieldsRequest {0, page.value_or(-1)}, stop);
    co_return FormFieldsFromJson(reply.Json);
}

QCoro::Task<PdfPageGeometry> RemotePdfDocument::GetPageGeometryAsync(int page, std::stop_token stop)
{
    Wire::GeometryReply reply
        = co_await SendAsync(*m_client, shared_from_this(), Wire::GeometryRequest {0, page}, stop);
    // Keeps the quarter turns within 0 to 3, whatever number arrives: 4 becomes 0 and -1 becomes
    // 3.
    reply.Geometry.Turns &= 3;
    co_return reply.Geometry;
}

QCoro::Task<QStringList> RemotePdfDocument::ExportImagesAsync(
    creation::PdfImageExportRequest request, QString folder, QString stem, std::stop_token stop)
{
    // Checked before anything is sent, so too long a list is reported as a bad argument. Exactly
    // MaxImagePages pages still pass.
    if (request.Pages.size() > static_cast<size_t>(PdfWorkerProtocol::MaxImagePages)) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("request"));
    }
    Wire::ExportImagesRequest exportImages {0, std::move(request), std::move(folder), std::move(stem)};
    co_return (co_await SendAsync(*m_longWork, shared_from_this(), std::move(exportImages), stop)).Paths;
}

QCoro::Task<QString> RemotePdfDocument::RunToolTextAsync(QString name, QString argumentsJson, std::stop_token stop)
{
    co_return co_await m_longWork->RunToolTextAsync(
        shared_from_this(), std::move(name), std::move(argumentsJson), std::move(stop));
}

// The page number comes from the caller's request, and a single unreadable mark fails the whole
// list.
std::vector<PdfMark> RemotePdfDocument::MarksFromJson(const std::vector<QString> &marks, int page)
{
    std::vector<PdfMark> result;
    result.reserve(marks.size());
    for (const QString &json : marks) {
        try {
            result.push_back(PdfEditWire::ReadMark(json, page));
        } catch (const core::InvalidDataException &) {
            throw core::InvalidDataException(Wire::MarksReply::Invalid); // the shared reader speaks of a request
        }
    }
    return result;
}

std::vector<PdfFormField> RemotePdfDocument::FormFieldsFromJson(const QString &json)
{
    try {
        // An empty string means no fields and is not handed to the parser.
        return json.isEmpty() ? std::vector<PdfFormField>() : PdfFormJson::ListFromJson(json);
    } catch (const core::InvalidDataException &) {
        throw core::InvalidDataException(QStringLiteral("Invalid form fields from the PDF worker."));
    }
}

// With two clients, the document is closed in the long-work worker, whose client is left running,
// and then the viewing client is ended. With one client for both roles only the document is
// closed, and the client is not disposed.
QCoro::Task<> RemotePdfDocument::DisposeAsync()
{
    if (m_longWork != m_client) {
        co_await CloseInAsync(m_longWork);
        co_await m_client->DisposeAsync(); // the viewing worker is this document's alone
        co_return;
    }
    co_await CloseInAsync(m_client);
}

// The client is taken by value so that this coroutine keeps it alive across the await.
QCoro::Task<> RemotePdfDocument::CloseInAsync(std::shared_ptr<PdfWorkerClient> client)
{
    const WorkerSlot slot = SlotIn(*client);
    // An id means something only in the generation that gave it: a document opened as 7 in
    // generation 2 has nothing to close once the client is at generation 3.
    if (slot.Id == 0 || slot.Generation != client->Generation()) {
        co_return; // the worker that knew this document is gone, or it was never opened there
    }
    // A refusal, a lost worker or a disposed client must not stop DisposeAsync from going on to
    // end the viewing client; other exceptions still pass through. The empty stop token means the
    // caller cannot cancel the close.
    try {
        (void)co_await SendAsync(*client, shared_from_this(), Wire::CloseRequest {0}, {});
    } catch (const PdfException &) {
    } catch (const PdfWorkerException &) {
    } catch (const core::ObjectDisposedException &) {
    }
}

} // namespace quorin::pdfengine::worker
