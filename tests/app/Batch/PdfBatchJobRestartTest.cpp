#include "app/Batch/PdfBatchJob.h"

#include "app/Batch/PdfBatchSecrets.h"
#include "tests/app/Batch/BatchJobFixture.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// Batch jobs across a restart of the application, and where their passwords never go.

namespace lumivelle::batch {
namespace {

using quorin::jobs::JobSnapshot;
using quorin::jobs::JobState;

using vellix::testing::Joined;

class PdfBatchJobRestartTest : public vellix::testing::BatchJobFixture
{
protected:
    // Starts the batch and closes the application once its first file is done: the job is paused after that
    // file, and the shutdown interrupts it.
    QUuid StartAndCloseAfterFirstFile(const PdfBatchPayload &payload)
    {
        const QUuid id = m_queue->Enqueue(PdfBatchJob::Define(payload, QStringLiteral("Across a restart")));
        m_onWorkerStarted = [this, id] { EXPECT_TRUE(m_queue->Pause(id)); };
        EXPECT_TRUE(vellix::testing::RunUntil([&] {
            return m_queue->Get(id)->State == JobState::Paused && m_store->GetLog(id).size() >= 2;
        }));
        StopQueue();
        m_onWorkerStarted = {};
        return id;
    }

    // Starts the application again: the store of passwords is empty in a new process, and the job queue
    // retries the jobs the last run left unfinished. Answers the retry of the job.
    QUuid Restart(const QUuid &interrupted)
    {
        StartQueue();
        EXPECT_EQ(vellix::testing::AwaitInTest(m_queue->RecoverAsync({})), 1);
        for (const JobSnapshot &job : m_queue->Snapshot()) {
            if (job.OriginJobId == interrupted) {
                return job.Id;
            }
        }
        ADD_FAILURE() << "the interrupted job was not retried";
        return {};
    }
};

TEST_F(PdfBatchJobRestartTest, AJobWithPasswordsFailsAtOnceAfterARestartAndOneWithoutRunsAgainFromItsFirstFile)
{
    const QStringList inputs = RealPdfs().mid(0, 3);
    const QString lockedOutput = Folder(QStringLiteral("locked"));
    PdfBatchPayload protect = Batch(PdfBatchAction::Protect, inputs, lockedOutput);
    protect.SecretKey = PdfBatchSecrets::Keep({}, QStringLiteral("Open-Kx81"), QStringLiteral("Perm-Kx82"));
    const QUuid first = StartAndCloseAfterFirstFile(protect);
    PdfBatchSecrets::Forget(protect.SecretKey);

    const QUuid retry = Restart(first);
    const JobSnapshot failed = RunToEnd(retry);
    EXPECT_EQ(failed.State, JobState::Failed);
    EXPECT_EQ(failed.Error.value_or(QString()).toStdString(),
        "The passwords of this batch are not kept after the app closes. Start the batch again.");
    EXPECT_EQ(Joined(Log(retry)),
        "Started attempt 2.\nFinished: Failed - The passwords of this batch are not kept after the app closes. Start "
        "the batch again.");
    EXPECT_EQ(Entries(lockedOutput).size(), 1);

    const QString plainOutput = Folder(QStringLiteral("plain"));
    const QUuid second = StartAndCloseAfterFirstFile(Batch(PdfBatchAction::Compress, inputs, plainOutput));
    const QUuid again = Restart(second);
    const JobSnapshot done = RunToEnd(again);
    EXPECT_EQ(done.State, JobState::Completed) << done.Error.value_or(QString()).toStdString();
    EXPECT_EQ(Joined(Log(again)), Joined({QStringLiteral("Started attempt 2."),
                                    QStringLiteral("Skipped (output exists): ") + QFileInfo(inputs[0]).fileName(),
                                    QStringLiteral("Done: ") + QFileInfo(inputs[1]).fileName(),
                                    QStringLiteral("Done: ") + QFileInfo(inputs[2]).fileName(),
                                    QStringLiteral("Finished: Completed")}));
    EXPECT_EQ(Entries(plainOutput).size(), 3);
}

TEST_F(PdfBatchJobRestartTest, PasswordsReachNoFileTheJobDatabaseOrTheLog)
{
    const QString input = QStringLiteral("In-Secret-Qz31");
    const QString open = QStringLiteral("Open-Secret-Qz32");
    const QString permissions = QStringLiteral("Perm-Secret-Qz33");
    QStringList inputs;
    for (const QString &plain : RealPdfs().mid(0, 2)) {
        inputs.push_back(plain + QStringLiteral(".locked.pdf"));
        ASSERT_EQ(vellix::testing::RunProgram(QStringLiteral("qpdf"),
                      {QStringLiteral("--encrypt"), input, input, QStringLiteral("256"), QStringLiteral("--"), plain,
                          inputs.back()})
                      .ExitCode,
            0);
    }
    inputs.push_back(m_dir.filePath(QStringLiteral("missing.pdf")));
    PdfBatchPayload payload = Batch(PdfBatchAction::Protect, inputs, Folder(QStringLiteral("out")));
    payload.SecretKey = PdfBatchSecrets::Keep(input, open, permissions);
    const JobSnapshot end = Run(payload);
    EXPECT_EQ(end.State, JobState::Completed) << Joined(Log(end.Id));
    StopQueue(); // every pending write reaches the database

    QStringList lines = m_store->GetLog(end.Id);
    lines.push_back(end.Definition.PayloadJson);
    const QStringList secrets {input, open, permissions};
    for (const QString &secret : secrets) {
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(secret)) << secret.toStdString();
    }
    // Every file the run left, the database with its journal included, searched byte by byte; the engine
    // never keeps a password in the clear in the PDFs either.
    int searched = 0;
    for (QDirIterator files(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); files.hasNext();) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        ++searched;
        for (const QString &secret : secrets) {
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString() << " in " << path.toStdString();
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)))
                << secret.toStdString() << " in " << path.toStdString();
        }
    }
    EXPECT_GT(searched, 3);
}

} // namespace
} // namespace lumivelle::batch
