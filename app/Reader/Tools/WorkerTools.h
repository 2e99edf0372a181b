#pragma once

#include "engine/security/PdfQualityPreview.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <stop_token>

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
} // namespace quorin::pdfengine::worker

// The worker's named tools that the document tools use. They travel through the worker process's own
// client and documents; a scripted client has none of them and fails with InvalidOperationException.
namespace lumivelle::reader::WorkerTools {

// Compares document with the compressed file at path (opened with password, empty for none).
[[nodiscard]] QCoro::Task<quorin::pdfengine::PdfQualityPreview> QualityPreviewAsync(
    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, QString path, QString password,
    std::stop_token stop = {});

// Writes a repaired copy of input (opened with password, empty for none) at output.
[[nodiscard]] QCoro::Task<> RepairAsync(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client,
    QString input, QString password, QString output, std::stop_token stop = {});

} // namespace lumivelle::reader::WorkerTools
