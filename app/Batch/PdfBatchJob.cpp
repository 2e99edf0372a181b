/*
 * Runs a batch job from its JSON payload: ExecuteAsync checks everything the whole batch depends
 * on, then passes the inputs one by one to RunOneAsync and sorts each outcome into done, skipped
 * or failed. Problems found before the loop end the job, while the listed exception types inside
 * it cost only the file concerned. Passwords are not in the payload's steps here but are fetched
 * from PdfBatchSecrets by key, and are forgotten only when the job gets through to its end.
 */
#include "app/Batch/PdfBatchJob.h"

#include "app/Batch/PdfBatchJson.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerClient.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace lumivelle::batch {

namespace {

using quorin::core::InvalidDataException;
using quorin::core::InvalidOperationException;
using quorin::core::IOException;
using quorin::core::OperationCanceledException;
using quorin::core::UnauthorizedAccessException;
using quorin::jobs::JobContext;
using quorin::pdfengine::PdfException;

// Each file that runs to an outcome raises exactly one of these; a cancelled file raises none.
struct Counts {
    int Done = 0;
    int Skipped = 0;
    int Failed = 0;
};

QString Summary(const Counts &counts)
{
    return QStringLiteral("%1 done, %2 skipped, %3 failed").arg(counts.Done).arg(counts.Skipped).arg(counts.Failed);
}

// The folder results go to. An empty or relative folder would land wherever this process happens to have
// its working folder, so the batch refuses it instead.
QString RequireOutputFolder(const PdfBatchPayload &p)
{
    const QString folder = p.OutputFolder.value_or(QString());
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        throw InvalidDataException(QStringLiteral("The batch needs an output folder given as a full path."));
    }
    return QDir::cleanPath(folder);
}

// Creates missing parents too, and an existing folder is no error. Called outside the per-file
// try, so its IOException ends the whole job.
void CreateFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error) {
        throw IOException(QStringLiteral("Could not create the folder %1: %2.")
                              .arg(folder, QString::fromLocal8Bit(error.message())));
    }
}

} // namespace

PdfBatchJob::PdfBatchJob(quorin::pdfengine::worker::PdfWorkerStarter startWorker)
    : m_startWorker(std::move(startWorker))
{
}

PdfBatchJob::~PdfBatchJob() = default;

QString PdfBatchJob::Kind() const
{
    return QString::fromLatin1(JobKind);
}

quorin::jobs::JobDefinition PdfBatchJob::Define(const PdfBatchPayload &payload, const QString &displayName)
{
    quorin::jobs::JobDefinition definition(
        QString::fromLatin1(JobKind), displayName, PdfBatchJson::Write(payload), quorin::jobs::JobPriority::Normal);
    // Set beside the JSON, which ExecuteAsync reads on its own; this copy is the payload's text as
    // given, before RequireOutputFolder checks or cleans it.
    definition.OutputFolder = payload.OutputFolder;
    return definition;
}

std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> PdfBatchJob::Worker()
{
    // The lock covers both the test and the creation, so two jobs starting together get the same
    // client. If Create throws, m_worker stays empty and the next call tries again.
    const std::scoped_lock lock(m_workerGate);
    if (!m_worker) {
        m_worker = quorin::pdfengine::worker::PdfWorkerClient::Create(m_startWorker);
    }
    return m_worker;
}

QCoro::Task<> PdfBatchJob::ExecuteAsync(JobContext context)
{
    const std::optional<PdfBatchPayload> read = PdfBatchJson::Read(context.PayloadJson());
    if (!read) {
        throw InvalidDataException(QStringLiteral("Invalid batch."));
    }
    const PdfBatchPayload p = *read;
    const std::optional<PdfBatchPasswords> secrets = PdfBatchSecrets::Get(p.SecretKey);
    // An empty key means a batch without passwords. A key with nothing kept under it stops the job
    // here, before any file is touched.
    if (!p.SecretKey.isEmpty() && !secrets) {
        throw InvalidOperationException(QStringLiteral(
            "The passwords of this batch are not kept after the app closes. Start the batch again."));
    }
    // The folder is checked and the worker client obtained before CreateFolder touches the disk,
    // so an exception from either leaves no new folder behind.
    const QString folder = RequireOutputFolder(p);
    (void)Worker();
    CreateFolder(folder);

    const std::stop_token stop = context.CancellationToken();
    const QStringList inputs = p.Inputs.value_or(QStringList());
    Counts counts;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // The stop check follows the wait, so a cancellation made during a pause is noticed before
        // the next file starts.
        co_await context.WaitIfPausedAsync();
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
        const QString name = QFileInfo(inputs[i]).fileName();
        // Counts the files already finished: the third of four has i = 2 and reports 0.5. With no
        // inputs the loop never runs, so nothing is divided by zero.
        context.ReportProgress(static_cast<double>(i) / static_cast<double>(inputs.size()), name);
        std::optional<QString> failure;
        // Only the exception types caught below count against the file. Others,
        // OperationCanceledException among them, leave the loop and end the job, with no summary
        // reported.
        try {
            if (co_await RunOneAsync(p, secrets, inputs[i], stop)) {
                ++counts.Done;
                context.Log(QStringLiteral("Done: ") + name);
            } else {
                ++counts.Skipped;
                context.Log(QStringLiteral("Skipped (output exists): ") + name);
            }
        } catch (const PdfException &error) {
            failure = error.Message(); // PdfWorkerException is an IOException
        } catch (const IOException &error) {
            failure = error.Message();
        } catch (const UnauthorizedAccessException &error) {
            failure = error.Message();
        } catch (const InvalidDataException &error) {
            failure = error.Message();
        }
        if (failure) {
            ++counts.Failed;
            context.Log(QStringLiteral("Failed: %1: %2").arg(name, *failure));
        }
    }

    context.ReportProgress(1, Summary(counts));
    // One done or skipped file is enough for the job to succeed: 3 failed and 1 skipped completes,
    // 3 failed alone throws. An empty batch completes as well, with all counts at 0.
    if (counts.Failed > 0 && counts.Done == 0 && counts.Skipped == 0) {
        // The passwords stay kept, so that a retry while the application runs can still use them.
        throw InvalidOperationException(
            QStringLiteral("No file could be processed (%1 failed; see the job's log).").arg(counts.Failed));
    }
    // Reached also when some files failed, so a later run under the same key finds no passwords. A
    // cancelled job never gets here and keeps them.
    if (!p.SecretKey.isEmpty()) {
        PdfBatchSecrets::Forget(p.SecretKey);
    }
}

} // namespace lumivelle::batch
