#pragma once

#include "app/Batch/PdfBatchJob.h"
#include "app/Batch/PdfBatchPayload.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/jobs/JobQueue.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SqliteJobStore.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vellix::testing {

// Lines joined by line feeds, so that a failed comparison prints them readably.
[[nodiscard]] inline std::string Joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The text pdftotext reads from a PDF (opened with password when one is given), its white space simplified.
[[nodiscard]] inline QString PdfText(const QString &pdf, const QString &password = {})
{
    QStringList arguments;
    if (!password.isEmpty()) {
        arguments << QStringLiteral("-upw") << password;
    }
    const ProgramResult result = RunProgram(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output.simplified();
}

// Batch jobs run as the application runs them: the batch handler over real worker processes of this build,
// in a real job queue whose jobs and logs go to a real SQLite database in a private folder. Inputs are real
// PDFs from Debian packages, cut to their first two pages so that a batch of five stays quick.
class BatchJobFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_shared<quorin::storage::QuorinDatabase>(m_dir.filePath(QStringLiteral("data/quorin.db")));
        (void)m_database->Initialize(m_dir.filePath(QStringLiteral("backups")));
        m_store = std::make_shared<quorin::storage::SqliteJobStore>(m_database);
        StartQueue();
    }

    void TearDown() override
    {
        StopQueue();
        quorin::storage::QuorinDatabase::ReleaseConnections();
    }

    // A new handler and queue over the same database, as at a start of the application.
    void StartQueue()
    {
        m_handler = std::make_shared<lumivelle::batch::PdfBatchJob>(RecordingStarter());
        m_queue = quorin::jobs::JobQueue::Create({m_handler}, m_store, nullptr, 2);
        m_subscription = m_queue->Subscribe([this](const quorin::jobs::JobSnapshot &snapshot) { OnUpdate(snapshot); });
    }

    // Shuts the queue down as closing the application does: running jobs end Interrupted.
    void StopQueue()
    {
        if (!m_queue) {
            return;
        }
        m_queue->Unsubscribe(m_subscription);
        AwaitInTest(m_queue->DisposeAsync());
        m_queue.reset();
        m_handler.reset();
    }

    // The job's snapshot once it has finished (or was interrupted).
    quorin::jobs::JobSnapshot RunToEnd(const QUuid &id, int timeoutMs = 240000)
    {
        EXPECT_TRUE(RunUntil([&] { return Ended(id); }, timeoutMs)) << "the job did not end";
        return m_queue->Get(id).value();
    }

    quorin::jobs::JobSnapshot Run(const lumivelle::batch::PdfBatchPayload &payload, int timeoutMs = 240000)
    {
        return RunToEnd(m_queue->Enqueue(lumivelle::batch::PdfBatchJob::Define(payload, QStringLiteral("Batch"))),
            timeoutMs);
    }

    [[nodiscard]] bool Ended(const QUuid &id) const
    {
        const std::optional<quorin::jobs::JobSnapshot> snapshot = m_queue->Get(id);
        return snapshot && (snapshot->IsFinished() || snapshot->State == quorin::jobs::JobState::Interrupted);
    }

    // The job's stored log without the time stamps, once the queue has written its last line.
    [[nodiscard]] QStringList Log(const QUuid &id) const
    {
        QStringList lines;
        EXPECT_TRUE(RunUntil([&] {
            lines = m_store->GetLog(id);
            return !lines.isEmpty() && lines.back().contains(QLatin1String("Finished: "));
        }));
        for (QString &line : lines) {
            line = line.mid(line.indexOf(QLatin1Char(' ')) + 1);
        }
        return lines;
    }

    // Calls onUpdate on the thread of each change of any job, as the queue's listeners are; an empty function
    // stops the calls. onUpdate must not call the queue.
    void OnEachUpdate(std::function<void(const quorin::jobs::JobSnapshot &)> onUpdate)
    {
        const std::scoped_lock lock(m_onUpdateGate);
        m_onUpdate = std::move(onUpdate);
    }
    // Called on the job's thread each time a worker has started, before its first request.
    std::function<void()> m_onWorkerStarted;

    // A folder of the private folder, created empty.
    [[nodiscard]] QString Folder(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Five real PDFs of two pages each, in a folder of their own.
    [[nodiscard]] QStringList RealPdfs() const
    {
        const QString folder = Folder(QStringLiteral("inputs"));
        QStringList paths;
        for (const char *relative : {"bzip2/manual.pdf", "libtasn1-doc/libtasn1.pdf", "fontconfig/fontconfig-user.pdf",
                 "shared-mime-info/shared-mime-info-spec.pdf", "zlib1g-dev/crc-doc.1.0.pdf"}) {
            const QString whole = WorkerRealPdf(m_dir, QString::fromLatin1(relative));
            const QString cut = QDir(folder).filePath(QFileInfo(whole).fileName());
            const ProgramResult result = RunProgram(QStringLiteral("qpdf"),
                {whole, QStringLiteral("--pages"), QStringLiteral("."), QStringLiteral("1-2"), QStringLiteral("--"), cut});
            EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
            paths.push_back(cut);
        }
        return paths;
    }

    [[nodiscard]] static lumivelle::batch::PdfBatchPayload Batch(lumivelle::batch::PdfBatchAction action,
        const QStringList &inputs, const QString &output, const QString &suffix = QStringLiteral("-out"),
        lumivelle::batch::PdfBatchExisting existing = lumivelle::batch::PdfBatchExisting::Skip)
    {
        return lumivelle::batch::PdfBatchPayload(action, inputs, output, suffix, existing);
    }

    // The entries of a folder, hidden ones included, by name.
    [[nodiscard]] static QStringList Entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The process id of the worker started last, 0 before the first.
    [[nodiscard]] qint64 LatestWorker() const { return m_latestWorker->load(); }
    [[nodiscard]] int WorkersStarted() const { return m_workersStarted->load(); }

    QTemporaryDir m_dir;
    std::shared_ptr<quorin::storage::QuorinDatabase> m_database;
    std::shared_ptr<quorin::storage::SqliteJobStore> m_store;
    std::shared_ptr<lumivelle::batch::PdfBatchJob> m_handler;
    std::shared_ptr<quorin::jobs::JobQueue> m_queue;

private:
    quorin::pdfengine::worker::PdfWorkerStarter RecordingStarter() const
    {
        return [this, start = quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()),
                   latest = m_latestWorker, started = m_workersStarted] {
            quorin::pdfengine::worker::PdfWorkerConnection connection = start();
            latest->store(connection.Lifetime->ProcessId());
            ++*started;
            if (m_onWorkerStarted) {
                m_onWorkerStarted();
            }
            return connection;
        };
    }

    void OnUpdate(const quorin::jobs::JobSnapshot &snapshot)
    {
        const std::scoped_lock lock(m_onUpdateGate);
        if (m_onUpdate) {
            m_onUpdate(snapshot);
        }
    }

    std::shared_ptr<std::atomic<qint64>> m_latestWorker = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<int>> m_workersStarted = std::make_shared<std::atomic<int>>(0);
    int m_subscription = 0;
    std::mutex m_onUpdateGate; // the queue calls OnUpdate on job threads while a test sets it
    std::function<void(const quorin::jobs::JobSnapshot &)> m_onUpdate;
};

} // namespace vellix::testing
