#pragma once

#include "app/Batch/PdfBatchPayload.h"
#include "app/Batch/PdfBatchSecrets.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/jobs/JobContext.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace quorin::pdfengine::worker {
class IPdfWorkerClient;
class IRemotePdfDocument;
}

namespace lumivelle::batch {

// The handler of "pdf.batch" jobs: runs a batch's plan of steps over each of its input files in turn, each
// step in a document worker (recognition through Tesseract in this process), and leaves each file's result
// in the output folder under its final name in one move at the end. Inputs are never changed: every step
// writes a hidden temporary file (".<32 hex digits>.partial") in the output folder, and a file's temporary
// files are deleted when it ends, however it ends.
//
// A file that cannot be processed is logged ("Failed: <name>: <reason>") and the batch goes on; the job
// fails only when it cannot start, when every file failed, or on an unexpected error, and ends cancelled
// when it is cancelled (checked before each file, before each step and while a request waits). Pausing
// takes effect between files. The log lines, the summary and the job's own errors are English sentences.
//
// One handler serves every batch job of the process; they share one worker client, made when the first
// job starts and kept until the handler goes, whose worker passes their requests one at a time.
class PdfBatchJob : public quorin::jobs::IJobHandler
{
public:
    static constexpr const char *JobKind = "pdf.batch";

    explicit PdfBatchJob(quorin::pdfengine::worker::PdfWorkerStarter startWorker);
    ~PdfBatchJob() override;
    PdfBatchJob(const PdfBatchJob &) = delete;
    PdfBatchJob &operator=(const PdfBatchJob &) = delete;

    [[nodiscard]] QString Kind() const override;
    [[nodiscard]] bool SupportsPause() const override { return true; }
    [[nodiscard]] QCoro::Task<> ExecuteAsync(quorin::jobs::JobContext context) override;

    // The job that runs payload: its JSON as the payload text, normal priority, and its output folder for
    // the jobs page. ArgumentException when a setting is a number JSON cannot hold.
    [[nodiscard]] static quorin::jobs::JobDefinition Define(const PdfBatchPayload &payload, const QString &displayName);

private:
    // The shared worker client, made on first use (also when two jobs start together).
    [[nodiscard]] std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> Worker();

    // Processes one input file: true when its result was written, false when it was skipped because the
    // result exists. Per-file problems are thrown as PdfException, PdfWorkerException, IOException,
    // UnauthorizedAccessException or InvalidDataException; cancellation as OperationCanceledException.
    [[nodiscard]] QCoro::Task<bool> RunOneAsync(
        PdfBatchPayload p, std::optional<PdfBatchPasswords> secrets, QString input, std::stop_token stop);
    // Carries out one step that is not a picture export on the open document doc (read from source, opened
    // with password), writing its result to the new file temp. fileName is the input's name, for stamps.
    [[nodiscard]] QCoro::Task<> ApplyAsync(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> worker,
        PdfBatchPayload step, std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> doc, QString source,
        QString temp, std::optional<QString> password, std::optional<PdfBatchPasswords> secrets, QString fileName,
        std::stop_token stop);

    quorin::pdfengine::worker::PdfWorkerStarter m_startWorker;
    std::mutex m_workerGate; // guards m_worker's creation
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> m_worker;
};

} // namespace lumivelle::batch
