#include "engine/worker/PdfWorkerHost.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfInputFile.h"
#include "engine/creation/PdfCreator.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/worker/CancelOnInput.h"
#include "engine/worker/PdfComposePipeline.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfTools.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/SharedRenderMemory.h"
#include "engine/worker/WireFormat.h"

#include <QBuffer>
#include <QCoreApplication>

#include <unistd.h>

#include <functional>
#include <map>

namespace quorin::pdfengine::worker::PdfWorkerHost {

namespace {

using namespace PdfWorkerProtocol;

constexpr int MaxSources = PdfDocument::MaxComposedPages;

// What a request does once it has been read whole: the engine work, then the
// reply fields.
using Action = std::function<void(WireWriter &reply)>;

int ClampedTo(qint32 value, int highest)
{
    return std::clamp<qint32>(value, 0, highest);
}

std::optional<QString> PasswordOrNone(const QString &password)
{
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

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
    explicit Host(const IByteSource &input)
        : m_input(input)
    { }

    // Reads every field of one request; the returned action does the work.
    [[nodiscard]] Action ReadRequest(quint8 opcode, WireReader &reader);

    // Runs an action and builds its whole reply, a clean error reply when the
    // work fails.
    [[nodiscard]] static WireWriter Serve(const Action &action);

private:
    [[nodiscard]] const PdfDocument &Document(qint32 id) const;
    [[nodiscard]] Action ReadOpen(WireReader &reader);
    [[nodiscard]] Action ReadCompose(WireReader &reader);
    [[nodiscard]] Action ReadPageRequest(quint8 opcode, WireReader &reader);
    [[nodiscard]] Action ReadFileRequest(quint8 opcode, WireReader &reader);
    [[nodiscard]] Action ReadProductionRequest(quint8 opcode, WireReader &reader);
    void RenderIntoSharedMemory(WireWriter &reply, qint32 id, int page, int width, int height, int turns);

    const IByteSource &m_input; // watched for a cancel while a search runs
    std::map<qint32, std::unique_ptr<PdfDocument>> m_documents;
    std::unique_ptr<SharedRenderMemory> m_renderMemory; // the client's, once it shared it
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

Action Host::ReadCompose(WireReader &reader)
{
    const int sourceCount = PdfEditWire::Count(reader, MaxSources);
    std::vector<qint32> ids;
    ids.reserve(static_cast<size_t>(sourceCount));
    for (int i = 0; i < sourceCount; ++i) {
        ids.push_back(reader.ReadInt32());
    }
    const int planCount = PdfEditWire::Count(reader, PdfDocument::MaxComposedPages);
    std::vector<PdfPagePlan> plan;
    plan.reserve(static_cast<size_t>(planCount));
    for (int i = 0; i < planCount; ++i) {
        PdfPagePlan entry;
        entry.Source = reader.ReadInt32();
        entry.Page = reader.ReadInt32();
        entry.QuarterTurns = reader.ReadInt32();
        entry.BlankWidth = reader.ReadFloat64();
        entry.BlankHeight = reader.ReadFloat64();
        plan.push_back(entry);
    }
    std::vector<PdfPageEdit> edits = PdfEditWire::Read(reader);
    return [this, ids = std::move(ids), plan = std::move(plan), edits = std::move(edits)](WireWriter &reply) {
        std::vector<const PdfDocument *> sources;
        sources.reserve(ids.size());
        for (const qint32 id : ids) {
            sources.push_back(&Document(id));
        }
        const PdfComposeResult result = ComposePdf(sources, plan, edits);
        reply.WriteInt32(result.PageCount);
        reply.WriteBlock(result.Bytes);
    };
}

// Requests that name a document and one page.
Action Host::ReadPageRequest(quint8 opcode, WireReader &reader)
{
    const qint32 id = reader.ReadInt32();
    const qint32 page = reader.ReadInt32();
    switch (opcode) {
    case OpRender:
    case OpRenderShared: {
        const qint32 width = reader.ReadInt32();
        const qint32 height = reader.ReadInt32();
        const int turns = ((reader.ReadInt32() % 4) + 4) % 4; // a negative count wraps to 3, 2, 1
        if (opcode == OpRenderShared) {
            return [this, id, page, width, height, turns](
                       WireWriter &reply) { RenderIntoSharedMemory(reply, id, page, width, height, turns); };
        }
        return [this, id, page, width, height, turns](
                   WireWriter &reply) { reply.WriteBlock(Document(id).RenderBgra(page, width, height, turns)); };
    }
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
    case OpMarks:
        return [this, id, page](WireWriter &reply) {
            const std::vector<PdfMark> marks = PdfWorkerPending::GetMarks(Document(id), page);
            reply.WriteInt32(static_cast<qint32>(marks.size()));
            for (const PdfMark &mark : marks) {
                reply.WriteString(mark.ToJson());
            }
        };
    case OpGeometry:
        return [this, id, page](WireWriter &reply) {
            const PdfPageGeometry geometry = Document(id).GetPageGeometry(page);
            reply.WriteInt32(geometry.Turns);
            reply.WriteFloat64(geometry.Left);
            reply.WriteFloat64(geometry.Bottom);
            reply.WriteFloat64(geometry.Width);
            reply.WriteFloat64(geometry.Height);
        };
    default: // OpFields: a negative page asks for every page
        return [this, id, page](WireWriter &reply) {
            const std::optional<int> only = page < 0 ? std::nullopt : std::optional<int>(page);
            reply.WriteString(PdfFormJson::ToJson(Document(id).GetFormFields(only)));
        };
    }
}

void Host::RenderIntoSharedMemory(WireWriter &reply, qint32 id, int page, int width, int height, int turns)
{
    if (!m_renderMemory) {
        throw core::InvalidOperationException(QStringLiteral("The PDF worker has no render memory."));
    }
    const PdfDocument &document = Document(id);
    const qint64 bytes = qint64(width) * height * 4;
    if (width <= 0 || height <= 0 || bytes > SharedRenderMemory::MaxBytes) {
        throw core::ArgumentOutOfRangeException(
            QStringLiteral("width"), QStringLiteral("Render size is out of range."));
    }
    // PDFium draws straight into the client's memory: the pixels are copied once, by the client.
    document.RenderBgraInto(page, width, height, turns, m_renderMemory->Map(bytes));
    reply.WriteInt32(static_cast<qint32>(bytes));
}

// Requests on files that need no open document.
Action Host::ReadFileRequest(quint8 opcode, WireReader &reader)
{
    if (opcode == OpProtect) {
        PdfWorkerPending::ProtectRequest request;
        request.Input = reader.ReadString();
        request.InputPassword = PasswordOrNone(reader.ReadString());
        request.Output = reader.ReadString();
        request.UserPassword = reader.ReadString();
        request.OwnerPassword = reader.ReadString();
        request.Print = ClampedTo(reader.ReadInt32(), 2);
        request.AllowCopy = reader.ReadBool();
        request.AllowEdit = reader.ReadBool();
        request.AllowComments = reader.ReadBool();
        request.AllowForms = reader.ReadBool();
        request.AllowAssemble = reader.ReadBool();
        return [request = std::move(request)](WireWriter &) {
            PdfInputFile::RequireRegular(request.Input);
            PdfWorkerPending::Protect(request);
        };
    }
    if (opcode == OpUnprotect) {
        QString input = reader.ReadString();
        QString password = reader.ReadString();
        QString output = reader.ReadString();
        return [input = std::move(input), password = std::move(password), output = std::move(output)](WireWriter &) {
            PdfInputFile::RequireRegular(input);
            PdfWorkerPending::RemoveProtection(input, password, output);
        };
    }
    PdfWorkerPending::CompressRequest request;
    request.Input = reader.ReadString();
    request.InputPassword = PasswordOrNone(reader.ReadString());
    request.Output = reader.ReadString();
    request.Level = ClampedTo(reader.ReadInt32(), 3);
    request.RemoveMetadata = reader.ReadBool();
    return [request = std::move(request)](WireWriter &reply) {
        PdfInputFile::RequireRegular(request.Input);
        reply.WriteInt64(PdfWorkerPending::Compress(request));
    };
}

// Page images and named tools.
Action Host::ReadProductionRequest(quint8 opcode, WireReader &reader)
{
    const qint32 id = reader.ReadInt32();
    if (opcode == OpTool) {
        QString name = reader.ReadString();
        QString arguments = reader.ReadString();
        return [this, id, name = std::move(name), arguments = std::move(arguments)](WireWriter &reply) {
            const PdfDocument *document = id == 0 ? nullptr : &Document(id);
            reply.WriteString(PdfTools::Run(document, name, arguments));
        };
    }
    creation::PdfImageExportRequest request;
    request.Pages.resize(static_cast<size_t>(PdfEditWire::Count(reader, MaxImagePages)));
    for (int &page : request.Pages) {
        page = reader.ReadInt32();
    }
    request.Format = static_cast<creation::PdfImageFormat>(ClampedTo(reader.ReadInt32(), 3));
    request.Dpi = reader.ReadFloat64();
    request.Quality = reader.ReadInt32();
    QString folder = reader.ReadString();
    QString stem = reader.ReadString();
    return [this, id, request = std::move(request), folder = std::move(folder), stem = std::move(stem)](
               WireWriter &reply) {
        const QStringList paths = creation::PdfImageExport::Export(Document(id), request, folder, stem);
        reply.WriteInt32(static_cast<qint32>(paths.size()));
        for (const QString &path : paths) {
            reply.WriteString(path);
        }
    };
}

// A new PDF, built whole in memory and sent as the compose reply is.
Action ReadCreate(WireReader &reader)
{
    creation::PdfCreateRequest request = PdfEditWire::ReadCreate(reader);
    return [request = std::move(request)](WireWriter &reply) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        const int pages = creation::PdfCreator::Create(request, pdf);
        reply.WriteInt32(pages);
        reply.WriteBlock(pdf.data());
    };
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
    case OpMarks:
    case OpGeometry:
    case OpFields:
        return ReadPageRequest(opcode, reader);
    case OpSearch: {
        const qint32 id = reader.ReadInt32();
        QString query = reader.ReadString();
        const bool matchCase = reader.ReadBool();
        return [this, id, query = std::move(query), matchCase](WireWriter &reply) {
            const CancelOnInput cancel(m_input);
            const PdfSearchResult result = Document(id).Search(query, matchCase, cancel.Token());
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
        return [this, pid, fd](WireWriter &) { m_renderMemory = SharedRenderMemory::Open(pid, fd); };
    }
    case OpClose: {
        const qint32 id = reader.ReadInt32();
        return [this, id](WireWriter &) { m_documents.erase(id); }; // an id that is not open is no error
    }
    case OpOutline: {
        const qint32 id = reader.ReadInt32();
        return [this, id](WireWriter &reply) { WriteOutline(reply, Document(id).GetOutline()); };
    }
    case OpCompose:
        return ReadCompose(reader);
    case OpProtect:
    case OpUnprotect:
    case OpCompress:
        return ReadFileRequest(opcode, reader);
    case OpExportImages:
    case OpTool:
        return ReadProductionRequest(opcode, reader);
    case OpCreate:
        return ReadCreate(reader);
    default:
        throw core::InvalidOperationException(QStringLiteral("Unknown worker request %1.").arg(opcode));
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

int Run(IByteSource &input, IByteSink &output)
{
    Host host(input);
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
    } catch (const core::IOException &) {
        return 1;
    } catch (const core::FormatException &) {
        return 1;
    }
}

int RunOnStandardStreams(int &argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    FdSource input(STDIN_FILENO);
    FdSink output(STDOUT_FILENO);
    return Run(input, output);
}

} // namespace quorin::pdfengine::worker::PdfWorkerHost
