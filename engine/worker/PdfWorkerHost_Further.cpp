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
#include "engine/worker/PdfTools.h"
#include "engine/worker/PdfWorkerHost_p.h"
#include "engine/worker/PdfWorkerPending.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireFormat.h"

#include "platform/core/Errors.h"

#include <QBuffer>

namespace quorin::pdfengine::worker::PdfWorkerHost {

namespace {

// Each document named by ids, in that order.
std::vector<const PdfDocument *> Sources(const std::vector<qint32> &ids, const DocumentLookup &document)
{
    std::vector<const PdfDocument *> sources;
    sources.reserve(ids.size());
    for (const qint32 id : ids) {
        sources.push_back(&document(id));
    }
    return sources;
}

Wire::DocumentReply Compose(const Wire::ComposeRequest &request, const DocumentLookup &document)
{
    PdfComposeResult result = ComposePdf(Sources(request.Sources, document), request.Plan, request.Edits);
    return {.PageCount = result.PageCount,
        .Pdf = {.Bytes = std::move(result.Bytes), .Output = nullptr, .WriteFailure = {}}};
}

// A new PDF, built whole in memory and sent as the compose reply is.
Wire::DocumentReply Create(const Wire::CreateRequest &request)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const int pages = creation::PdfCreator::Create(request.Request, pdf);
    return {.PageCount = pages, .Pdf = {.Bytes = pdf.data(), .Output = nullptr, .WriteFailure = {}}};
}

Wire::MarksReply Marks(const Wire::MarksRequest &request, const DocumentLookup &document)
{
    Wire::MarksReply reply;
    for (const PdfMark &mark : PdfWorkerPending::GetMarks(document(request.Document), request.Page)) {
        reply.Marks.push_back(mark.ToJson());
    }
    return reply;
}

// A negative page asks for every page.
Wire::FieldsReply Fields(const Wire::FieldsRequest &request, const DocumentLookup &document)
{
    const std::optional<int> only = request.Page < 0 ? std::nullopt : std::optional<int>(request.Page);
    return {PdfFormJson::ToJson(document(request.Document).GetFormFields(only))};
}

Wire::PathsReply ExportImages(const Wire::ExportImagesRequest &request, const DocumentLookup &document)
{
    return {
        creation::PdfImageExport::Export(document(request.Document), request.Request, request.Folder, request.Stem)};
}

} // namespace

Action ReadFurtherRequest(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    using namespace Wire;
    switch (opcode) {
    case MarksRequest::Opcode:
        return Accept<MarksRequest>(reader, [document](const MarksRequest &r) { return Marks(r, document); });
    case FieldsRequest::Opcode:
        return Accept<FieldsRequest>(reader, [document](const FieldsRequest &r) { return Fields(r, document); });
    case ComposeRequest::Opcode:
        return Accept<ComposeRequest>(reader, [document](const ComposeRequest &r) { return Compose(r, document); });
    case CreateRequest::Opcode:
        return Accept<CreateRequest>(reader, [](const CreateRequest &r) { return Create(r); });
    case ProtectRequest::Opcode:
        return Accept<ProtectRequest>(reader, [](const ProtectRequest &r) {
            PdfInputFile::RequireRegular(r.Request.Input);
            PdfWorkerPending::Protect(r.Request);
            return EmptyReply {};
        });
    case UnprotectRequest::Opcode:
        return Accept<UnprotectRequest>(reader, [](const UnprotectRequest &r) {
            PdfInputFile::RequireRegular(r.Input);
            PdfWorkerPending::RemoveProtection(r.Input, r.Password, r.Output);
            return EmptyReply {};
        });
    case CompressRequest::Opcode:
        return Accept<CompressRequest>(reader, [](const CompressRequest &r) {
            PdfInputFile::RequireRegular(r.Request.Input);
            return CompressReply {PdfWorkerPending::Compress(r.Request)};
        });
    case ExportImagesRequest::Opcode:
        return Accept<ExportImagesRequest>(
            reader, [document](const ExportImagesRequest &r) { return ExportImages(r, document); });
    case ToolRequest::Opcode:
        return ReadToolRequest(reader, document, &PdfTools::Run);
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
