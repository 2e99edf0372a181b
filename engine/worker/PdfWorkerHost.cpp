#include "engine/worker/PdfWorkerHost.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfSearchTexts.h"
#include "engine/worker/CancelOnInput.h"
#include "engine/worker/MappedRenderSlots.h"
#include "engine/worker/PdfWorkerHost_p.h"
#include "engine/worker/PdfWorkerMemoryLimit.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/SharedRenderMemory.h"
#include "engine/worker/WireFormat.h"

#include <QCoreApplication>
#include <QSize>

#include <unistd.h>

#include <functional>
#include <map>
#include <new>

namespace quorin::pdfengine::worker::PdfWorkerHost {

namespace {

using namespace PdfWorkerProtocol;

void WriteError(WireWriter &reply, const core::Exception &error, quint8 status = StatusError)
{
    const auto *engine = dynamic_cast<const PdfException *>(&error);
    reply.WriteByte(status);
    Wire::Write(reply, Wire::ErrorReply {engine ? static_cast<qint32>(engine->Error()) : 0, error.Message()});
}

class Host
{
public:
    Host(const IByteSource &input, FurtherRequests further)
        : m_input(input)
        , m_further(further)
    { }

    // Reads every field of one request; the returned action does the work.
    [[nodiscard]] Action ReadRequest(quint8 opcode, WireReader &reader);

    // Runs an action and builds its whole reply, a clean error reply when the
    // work fails.
    [[nodiscard]] static WireWriter Serve(const Action &action);

private:
    [[nodiscard]] const PdfDocument &Document(qint32 id) const;
    [[nodiscard]] Wire::OpenReply Open(const Wire::OpenRequest &request);
    [[nodiscard]] Wire::SearchReply Search(const Wire::SearchRequest &request);
    [[nodiscard]] Wire::PageTextReply PageText(const Wire::PageTextRequest &request) const;
    [[nodiscard]] Wire::RenderSharedReply RenderIntoSlot(const Wire::RenderSharedRequest &request);

    const IByteSource &m_input; // watched for a cancel while a search runs
    FurtherRequests m_further;
    std::map<qint32, std::unique_ptr<PdfDocument>> m_documents;
    std::map<qint32, PdfSearchTexts> m_searchTexts; // the pages searched so far, by document
    MappedRenderSlots m_renderSlots; // the client's, once it shared one
    qint32 m_nextId = 1;
};

const PdfDocument &Host::Document(qint32 id) const
{
    const auto found = m_documents.find(id);
    if (found == m_documents.end()) {
        throw core::InvalidOperationException(QStringLiteral("The document %1 is not open in the PDF worker.").arg(id));
    }
    return *found->second;
}

WireWriter Host::Serve(const Action &action)
{
    WireWriter reply;
    try {
        reply.WriteByte(StatusOk);
        action(reply);
    } catch (const core::Exception &error) {
        // Every error of the tree's own kinds has a finished message for the user,
        // so it is answered rather than ending the worker, which would only tell
        // the user that the worker stopped.
        reply = WireWriter();
        WriteError(reply, error);
    }
    return reply;
}

Wire::OpenReply Host::Open(const Wire::OpenRequest &request)
{
    if (m_nextId == std::numeric_limits<qint32>::max()) {
        throw core::InvalidOperationException(QStringLiteral("The PDF worker has opened too many documents."));
    }
    // The document enters the table only once everything about it has been
    // read, so an open that fails half-way leaves nothing behind.
    std::unique_ptr<PdfDocument> document = PdfDocument::Open(request.Path, request.Password);
    Wire::OpenReply reply {.Id = m_nextId, .Sizes = document->GetPageSizes(), .Info = document->GetInfo()};
    m_documents.emplace(reply.Id, std::move(document));
    ++m_nextId;
    return reply;
}

Wire::SearchReply Host::Search(const Wire::SearchRequest &request)
{
    const CancelOnInput cancel(m_input);
    const PdfDocument &document = Document(request.Document);
    return {document.Search(request.Query, request.MatchCase, cancel.Token(), &m_searchTexts[request.Document],
        {request.FirstPage, request.LastPage})};
}

Wire::PageTextReply Host::PageText(const Wire::PageTextRequest &request) const
{
    return {Document(request.Document).GetPageCharacters(request.Page)};
}

// A negative count of quarter turns wraps to 3, 2, 1.
int Turns(qint32 quarterTurns)
{
    return ((quarterTurns % 4) + 4) % 4;
}

Wire::RenderSharedReply Host::RenderIntoSlot(const Wire::RenderSharedRequest &request)
{
    const PdfDocument &document = Document(request.Document);
    const QSize size(request.Width, request.Height);
    // Checked before the byte count is taken, which two huge sides would overflow.
    if (size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * size.height() > SharedRenderMemory::MaxBytes / 4) {
        throw core::ArgumentOutOfRangeException(
            QStringLiteral("width"), QStringLiteral("Render size is out of range."));
    }
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    // PDFium draws straight into the client's slot, which the client hands on as the page's image.
    document.RenderBgraInto(request.Page, size.width(), size.height(), Turns(request.QuarterTurns),
        m_renderSlots.Map(request.Descriptor, request.Slot, bytes));
    return {static_cast<qint32>(bytes)};
}

Action Host::ReadRequest(quint8 opcode, WireReader &reader)
{
    using namespace Wire;
    switch (opcode) {
    case OpenRequest::Opcode:
        return Accept<OpenRequest>(reader, [this](const OpenRequest &r) { return Open(r); });
    case RenderRequest::Opcode:
        return Accept<RenderRequest>(reader, [this](const RenderRequest &r) {
            return RenderReply {
                {Document(r.Document).RenderBgra(r.Page, r.Width, r.Height, Turns(r.QuarterTurns)), -1}};
        });
    case RenderSharedRequest::Opcode:
        return Accept<RenderSharedRequest>(reader, [this](const RenderSharedRequest &r) { return RenderIntoSlot(r); });
    case TextRequest::Opcode:
        return Accept<TextRequest>(
            reader, [this](const TextRequest &r) { return TextReply {Document(r.Document).GetPageText(r.Page)}; });
    case PageTextRequest::Opcode:
        return Accept<PageTextRequest>(reader, [this](const PageTextRequest &r) { return PageText(r); });
    case GeometryRequest::Opcode:
        return Accept<GeometryRequest>(reader,
            [this](const GeometryRequest &r) { return GeometryReply {Document(r.Document).GetPageGeometry(r.Page)}; });
    case SearchRequest::Opcode:
        return Accept<SearchRequest>(reader, [this](const SearchRequest &r) { return Search(r); });
    case ShareRenderMemoryRequest::Opcode:
        return Accept<ShareRenderMemoryRequest>(reader, [this](const ShareRenderMemoryRequest &r) {
            m_renderSlots.Share(r.Process, r.Descriptor, r.Slot);
            return EmptyReply {};
        });
    case CloseRequest::Opcode: // an id that is not open is no error
        return Accept<CloseRequest>(reader, [this](const CloseRequest &r) {
            m_documents.erase(r.Document);
            m_searchTexts.erase(r.Document);
            return EmptyReply {};
        });
    case OutlineRequest::Opcode:
        return Accept<OutlineRequest>(
            reader, [this](const OutlineRequest &r) { return OutlineReply {Document(r.Document).GetOutline()}; });
    default:
        return m_further(opcode, reader, [this](qint32 id) -> const PdfDocument & { return Document(id); });
    }
}

// The next opcode, or nothing when the input has ended between requests.
std::optional<quint8> ReadOpcode(WireReader &reader)
{
    try {
        return reader.ReadByte();
    } catch (const EndOfStreamException &) {
        return std::nullopt;
    }
}

} // namespace

Action ReadToolRequest(WireReader &reader, const DocumentLookup &document, ToolRunner run)
{
    return Accept<Wire::ToolRequest>(reader, [document, run](const Wire::ToolRequest &request) {
        const PdfDocument *source = request.Document == 0 ? nullptr : &document(request.Document);
        return Wire::TextReply {run(source, request.Name, request.Arguments)};
    });
}

int Run(IByteSource &input, IByteSink &output, FurtherRequests further)
{
    Host host(input, further);
    WireReader reader(input);
    try {
        while (true) {
            const std::optional<quint8> opcode = ReadOpcode(reader);
            if (!opcode || *opcode == OpExitAbruptly) {
                return 0;
            }
            if (*opcode == OpCancel) {
                continue; // it came after the reply of the search it was meant to stop
            }
            Action action;
            try {
                action = host.ReadRequest(*opcode, reader);
            } catch (const core::IOException &) {
                throw; // the request was cut short: there is nobody to answer
            } catch (const core::FormatException &) {
                throw; // a malformed string length: the stream cannot be read on
            } catch (const core::Exception &error) {
                // The rest of the request is unread, so the stream is out of step:
                // answer, then end.
                WireWriter reply;
                WriteError(reply, error, StatusRefused);
                reply.SendTo(output);
                return 1;
            }
            Host::Serve(action).SendTo(output);
        }
    } catch (const std::bad_alloc &) {
        // The memory limit was reached: the documents may be half-way through a change, so the worker ends
        // and says why. The reply in the making is gone, which leaves room for the one byte.
        WireWriter reply;
        reply.WriteByte(StatusOutOfMemory);
        reply.SendTo(output);
        return 1;
    } catch (const core::IOException &) {
        return 1;
    } catch (const core::FormatException &) {
        return 1;
    }
}

int RunOnStandardStreams(int &argc, char **argv, FurtherRequests further)
{
    try {
        if (const std::optional<qint64> limit = PdfWorkerMemoryLimit::Read(argc, argv)) {
            PdfWorkerMemoryLimit::Apply(*limit);
        }
    } catch (const core::Exception &) {
        return 1; // never without the limit it was given: the client sees a worker that did not start
    }
    const QCoreApplication app(argc, argv);
    FdSource input(STDIN_FILENO);
    FdSink output(STDOUT_FILENO);
    return Run(input, output, further);
}

} // namespace quorin::pdfengine::worker::PdfWorkerHost
