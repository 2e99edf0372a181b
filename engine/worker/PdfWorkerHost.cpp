#include "engine/worker/PdfWorkerHost.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfSearchTexts.h"
#include "engine/worker/CancelOnInput.h"
#include "engine/worker/MappedRenderSlots.h"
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

void WriteInfo(WireWriter &reply, const PdfDocumentInfo &info)
{
    for (const QString *text : {&info.Title, &info.Author, &info.Subject, &info.Keywords, &info.Creator, &info.Producer,
             &info.CreationDate, &info.ModificationDate, &info.Version}) {
        reply.WriteString(*text);
    }
    reply.WriteBool(info.IsEncrypted);
    reply.WriteBool(info.CanPrint);
    reply.WriteBool(info.CanCopy);
    reply.WriteBool(info.CanModify);
    reply.WriteInt32(info.SignatureCount);
    reply.WriteBool(info.HasForm);
}

void WriteRect(WireWriter &reply, const PdfRect &rect)
{
    reply.WriteFloat64(rect.Left);
    reply.WriteFloat64(rect.Bottom);
    reply.WriteFloat64(rect.Right);
    reply.WriteFloat64(rect.Top);
}

void WriteError(WireWriter &reply, const core::Exception &error, quint8 status = StatusError)
{
    const auto *engine = dynamic_cast<const PdfException *>(&error);
    reply.WriteByte(status);
    reply.WriteInt32(engine ? static_cast<qint32>(engine->Error()) : 0);
    reply.WriteString(error.Message());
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
    [[nodiscard]] Action ReadOpen(WireReader &reader);
    [[nodiscard]] Action ReadPageRequest(quint8 opcode, WireReader &reader);
    [[nodiscard]] Action ReadRender(quint8 opcode, qint32 id, qint32 page, WireReader &reader);
    void RenderIntoSlot(WireWriter &reply, qint32 id, int page, QSize size, int turns, qint32 fd, qint64 slot);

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

Action Host::ReadOpen(WireReader &reader)
{
    QString path = reader.ReadString();
    std::optional<QString> password;
    if (reader.ReadBool()) {
        password = reader.ReadString();
    }
    return [this, path = std::move(path), password = std::move(password)](WireWriter &reply) {
        if (m_nextId == std::numeric_limits<qint32>::max()) {
            throw core::InvalidOperationException(QStringLiteral("The PDF worker has opened too many documents."));
        }
        // The document enters the table only once everything about it has been
        // read, so an open that fails half-way leaves nothing behind.
        std::unique_ptr<PdfDocument> document = PdfDocument::Open(path, password);
        const std::vector<PdfPageSize> sizes = document->GetPageSizes();
        const PdfDocumentInfo info = document->GetInfo();
        const qint32 id = m_nextId;
        reply.WriteInt32(id);
        reply.WriteInt32(static_cast<qint32>(sizes.size()));
        for (const PdfPageSize &size : sizes) {
            reply.WriteFloat64(size.Width);
            reply.WriteFloat64(size.Height);
        }
        WriteInfo(reply, info);
        m_documents.emplace(id, std::move(document));
        ++m_nextId;
    };
}

// Requests that name a document and one page.
Action Host::ReadPageRequest(quint8 opcode, WireReader &reader)
{
    const qint32 id = reader.ReadInt32();
    const qint32 page = reader.ReadInt32();
    switch (opcode) {
    case OpRender:
    case OpRenderShared:
        return ReadRender(opcode, id, page, reader);
    case OpText:
        return [this, id, page](WireWriter &reply) { reply.WriteString(Document(id).GetPageText(page)); };
    case OpPageText:
        return [this, id, page](WireWriter &reply) {
            const PdfPageText text = Document(id).GetPageCharacters(page);
            reply.WriteString(text.Text);
            reply.WriteInt32(static_cast<qint32>(text.Boxes.size()));
            for (const PdfRect &box : text.Boxes) {
                for (const double value : {box.Left, box.Bottom, box.Right, box.Top}) {
                    reply.WriteFloat32(static_cast<float>(value));
                }
            }
        };
    default: // OpGeometry
        return [this, id, page](WireWriter &reply) {
            const PdfPageGeometry geometry = Document(id).GetPageGeometry(page);
            reply.WriteInt32(geometry.Turns);
            reply.WriteFloat64(geometry.Left);
            reply.WriteFloat64(geometry.Bottom);
            reply.WriteFloat64(geometry.Width);
            reply.WriteFloat64(geometry.Height);
        };
    }
}

Action Host::ReadRender(quint8 opcode, qint32 id, qint32 page, WireReader &reader)
{
    const qint32 width = reader.ReadInt32();
    const qint32 height = reader.ReadInt32();
    const int turns = ((reader.ReadInt32() % 4) + 4) % 4; // a negative count wraps to 3, 2, 1
    if (opcode == OpRender) {
        return [this, id, page, width, height, turns](
                   WireWriter &reply) { reply.WriteBlock(Document(id).RenderBgra(page, width, height, turns)); };
    }
    const qint32 fd = reader.ReadInt32();
    const qint64 slot = reader.ReadInt64();
    return [this, id, page, size = QSize(width, height), turns, fd, slot](
               WireWriter &reply) { RenderIntoSlot(reply, id, page, size, turns, fd, slot); };
}

void Host::RenderIntoSlot(WireWriter &reply, qint32 id, int page, QSize size, int turns, qint32 fd, qint64 slot)
{
    const PdfDocument &document = Document(id);
    // Checked before the byte count is taken, which two huge sides would overflow.
    if (size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * size.height() > SharedRenderMemory::MaxBytes / 4) {
        throw core::ArgumentOutOfRangeException(
            QStringLiteral("width"), QStringLiteral("Render size is out of range."));
    }
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    // PDFium draws straight into the client's slot, which the client hands on as the page's image.
    document.RenderBgraInto(page, size.width(), size.height(), turns, m_renderSlots.Map(fd, slot, bytes));
    reply.WriteInt32(static_cast<qint32>(bytes));
}

Action Host::ReadRequest(quint8 opcode, WireReader &reader)
{
    switch (opcode) {
    case OpOpen:
        return ReadOpen(reader);
    case OpRender:
    case OpRenderShared:
    case OpText:
    case OpPageText:
    case OpGeometry:
        return ReadPageRequest(opcode, reader);
    case OpSearch: {
        const qint32 id = reader.ReadInt32();
        QString query = reader.ReadString();
        const bool matchCase = reader.ReadBool();
        return [this, id, query = std::move(query), matchCase](WireWriter &reply) {
            const CancelOnInput cancel(m_input);
            const PdfDocument &document = Document(id);
            const PdfSearchResult result = document.Search(query, matchCase, cancel.Token(), &m_searchTexts[id]);
            reply.WriteBool(result.Truncated);
            reply.WriteInt32(static_cast<qint32>(result.Hits.size()));
            for (const PdfSearchHit &hit : result.Hits) {
                reply.WriteInt32(hit.Page);
                reply.WriteInt32(static_cast<qint32>(hit.Rects.size()));
                for (const PdfRect &rect : hit.Rects) {
                    WriteRect(reply, rect);
                }
            }
        };
    }
    case OpShareRenderMemory: {
        const qint64 pid = reader.ReadInt64();
        const qint32 fd = reader.ReadInt32();
        const qint64 slot = reader.ReadInt64();
        return [this, pid, fd, slot](WireWriter &) { m_renderSlots.Share(pid, fd, slot); };
    }
    case OpClose: {
        const qint32 id = reader.ReadInt32();
        return [this, id](WireWriter &) { // an id that is not open is no error
            m_documents.erase(id);
            m_searchTexts.erase(id);
        };
    }
    case OpOutline: {
        const qint32 id = reader.ReadInt32();
        return [this, id](WireWriter &reply) { WriteOutline(reply, Document(id).GetOutline()); };
    }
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

void WriteOutline(WireWriter &writer, const std::vector<PdfOutlineItem> &items)
{
    writer.WriteInt32(static_cast<qint32>(items.size()));
    for (const PdfOutlineItem &item : items) {
        writer.WriteString(item.Title);
        writer.WriteInt32(item.PageIndex);
        WriteOutline(writer, item.Children);
    }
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
