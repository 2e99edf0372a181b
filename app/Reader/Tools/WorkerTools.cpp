/*
 * Runs two of the worker's named tools, the quality preview and the repair, by casting the given
 * interface to the concrete worker class that can run tools and passing the file paths and
 * password as arguments.
 */
#include "app/Reader/Tools/WorkerTools.h"

#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/RemotePdfDocument.h"
#include "platform/core/Errors.h"

namespace lumivelle::reader::WorkerTools {

namespace {

using quorin::pdfengine::worker::PdfFileArgs;

quorin::core::InvalidOperationException NoNamedTools()
{
    return quorin::core::InvalidOperationException(QStringLiteral("This document worker has no named tools."));
}

} // namespace

QCoro::Task<quorin::pdfengine::PdfQualityPreview> QualityPreviewAsync(
    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, QString path, QString password,
    std::stop_token stop)
{
    // The cast yields null for any other implementation. The shared pointer keeps the document
    // alive until the tool has answered.
    const auto remote = std::dynamic_pointer_cast<quorin::pdfengine::worker::RemotePdfDocument>(document);
    if (!remote) {
        // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the
        // call.
        throw NoNamedTools();
    }
    // The third argument, the output path in RepairAsync, stays empty here because the result
    // comes back as a value.
    co_return co_await remote->RunToolAsync<quorin::pdfengine::PdfQualityPreview>(
        QStringLiteral("quality-preview"), PdfFileArgs {path, password, {}}, stop);
}

QCoro::Task<> RepairAsync(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, QString input,
    QString password, QString output, std::stop_token stop)
{
    const auto remote = std::dynamic_pointer_cast<quorin::pdfengine::worker::PdfWorkerClient>(client);
    if (!remote) {
        throw NoNamedTools();
    }
    // The tool answers an empty object; a failure arrives as the worker's error.
    (void)co_await remote->RunToolTextAsync(nullptr, QStringLiteral("repair"),
        quorin::pdfengine::worker::PdfToolJson::Write(PdfFileArgs {input, password, output}), stop);
}

} // namespace lumivelle::reader::WorkerTools
