// The worker's requests beyond reading and showing documents: marks, fields, composing, creating,
// protecting, compressing, page images and named tools. They bring in most of the engine and the
// libraries behind it (Qt Gui, qpdf, Cairo, HarfBuzz, …), so the worker program loads them only when the
// first such request arrives; the desktop program and the tests link them here.
#include "engine/worker/PdfWorkerHost.h"

#include "engine/PdfDocument.h"
#include "engine/PdfInputFile.h"
#include "engine/creation/PdfCreator.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/worker/PdfComposePipeline.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfTools.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireFormat.h"

#include "platform/core/Errors.h"

#include <QBuffer>

#include <algorithm>

namespace quorin::pdfengine::worker::PdfWorkerHost {

namespace {

using namespace PdfWorkerProtocol;

constexpr int MaxSources = PdfDocument::MaxComposedPages;

int ClampedTo(qint32 value, int highest)
{
    return std::clamp<qint32>(value, 0, highest);
}

std::optional<QString> PasswordOrNone(const QString &password)
{
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

Action ReadCompose(WireReader &reader, const DocumentLookup &document)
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
    return [document, ids = std::move(ids), plan = std::move(plan), edits = std::move(edits)](WireWriter &reply) {
        std::vector<const PdfDocument *> sources;
        sources.reserve(ids.size());
        for (const qint32 id : ids) {
            sources.push_back(&document(id));
        }
        const PdfComposeResult result = ComposePdf(sources, plan, edits);
        reply.WriteInt32(result.PageCount);
        reply.WriteBlock(result.Bytes);
    };
}

// Requests that name a document and one page.
Action ReadPageRequest(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    const qint32 id = reader.ReadInt32();
    const qint32 page = reader.ReadInt32();
    if (opcode == OpMarks) {
        return [document, id, page](WireWriter &reply) {
            const std::vector<PdfMark> marks = PdfWorkerPending::GetMarks(document(id), page);
            reply.WriteInt32(static_cast<qint32>(marks.size()));
            for (const PdfMark &mark : marks) {
                reply.WriteString(mark.ToJson());
            }
        };
    }
    // OpFields: a negative page asks for every page
    return [document, id, page](WireWriter &reply) {
        const std::optional<int> only = page < 0 ? std::nullopt : std::optional<int>(page);
        reply.WriteString(PdfFormJson::ToJson(document(id).GetFormFields(only)));
    };
}

// Requests on files that need no open document.
Action ReadFileRequest(quint8 opcode, WireReader &reader)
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
Action ReadProductionRequest(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    const qint32 id = reader.ReadInt32();
    if (opcode == OpTool) {
        QString name = reader.ReadString();
        QString arguments = reader.ReadString();
        return [document, id, name = std::move(name), arguments = std::move(arguments)](WireWriter &reply) {
            const PdfDocument *source = id == 0 ? nullptr : &document(id);
            reply.WriteString(PdfTools::Run(source, name, arguments));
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
    return [document, id, request = std::move(request), folder = std::move(folder), stem = std::move(stem)](
               WireWriter &reply) {
        const QStringList paths = creation::PdfImageExport::Export(document(id), request, folder, stem);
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

} // namespace

Action ReadFurtherRequest(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    switch (opcode) {
    case OpMarks:
    case OpFields:
        return ReadPageRequest(opcode, reader, document);
    case OpCompose:
        return ReadCompose(reader, document);
    case OpProtect:
    case OpUnprotect:
    case OpCompress:
        return ReadFileRequest(opcode, reader);
    case OpExportImages:
    case OpTool:
        return ReadProductionRequest(opcode, reader, document);
    case OpCreate:
        return ReadCreate(reader);
    default:
        throw core::InvalidOperationException(QStringLiteral("Unknown worker request %1.").arg(opcode));
    }
}

int Run(IByteSource &input, IByteSink &output)
{
    return Run(input, output, &ReadFurtherRequest);
}

int RunOnStandardStreams(int &argc, char **argv)
{
    return RunOnStandardStreams(argc, argv, &ReadFurtherRequest);
}

} // namespace quorin::pdfengine::worker::PdfWorkerHost
