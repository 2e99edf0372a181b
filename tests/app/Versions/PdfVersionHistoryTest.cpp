// The version history over a real history store in a temporary folder: the order of queued snapshots,
// listing after pending snapshots, the size limit, the stored reasons and failures that never hold up
// later snapshots.

#include "app/Versions/PdfVersionHistory.h"

#include "platform/core/history/FileHistoryStore.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/DiskFault.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

using lumivelle::versions::PdfHistoryReason;
using lumivelle::versions::PdfVersionHistory;
using quorin::core::filesystem::FileHistoryStore;
using quorin::core::filesystem::HistoryEntry;
using vellix::testing::AwaitInTest;

namespace {

// Runs PdfVersionHistory against a real FileHistoryStore in a temporary folder and checks what
// ends up stored, in which order and with which warnings. Snapshot only queues its work, while the
// tests await SnapshotAsync where each step must be finished before the next. List comes after the
// queued snapshots, so it doubles as the point where a test waits for them. Results are read back
// from the store itself, and failures are seen through the capturing logger, which the histories
// built inside single tests share with the fixture.
class PdfVersionHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    [[nodiscard]] QString Write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        // The file closes when this function returns, which flushes the bytes before a snapshot
        // reads the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    [[nodiscard]] QString Sized(const QString &name, qint64 size) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size)); // sparse: quick to make, and all zeros
        return path;
    }

    [[nodiscard]] std::vector<HistoryEntry> List(const QString &userFile)
    {
        // The listing waits for snapshots queued earlier, so a test needs no other wait after
        // calling Snapshot. Versions come back newest first.
        return AwaitInTest(m_history->ListAsync(userFile));
    }

    [[nodiscard]] int Warnings() const
    {
        int count = 0;
        for (const auto &record : m_logger->Records()) {
            // Level and text must both match, so other log records do not disturb the count.
            // Rewording the message in the history would make this return 0 and break the tests
            // that expect warnings.
            count += record.Level == quorin::core::LogLevel::Warning
                && record.Message == QStringLiteral("Could not store a PDF history snapshot");
        }
        return count;
    }

    // Members are destroyed in reverse order: the history goes first, while its store and logger
    // still exist, and the folder goes last.
    QTemporaryDir m_dir;
    std::shared_ptr<vellix::testing::CapturingLogger> m_logger = std::make_shared<vellix::testing::CapturingLogger>();
    std::shared_ptr<FileHistoryStore> m_store
        = std::make_shared<FileHistoryStore>(m_dir.filePath(QStringLiteral("history")), 100, qint64 {1} << 30);
    std::unique_ptr<PdfVersionHistory> m_history = std::make_unique<PdfVersionHistory>(m_store, m_logger);
};

TEST_F(PdfVersionHistoryTest, ReasonIdsAreTheStoredTexts)
{
    struct Case {
        const char *Name;
        PdfHistoryReason Reason;
        const char *Text;
    };
    // The last row casts 7, which is none of the named reasons, to pin the fallback: an unknown
    // value is stored as "before-restore".
    const Case cases[] = {
        {"Opened", PdfHistoryReason::Opened, "opened"},
        {"Change", PdfHistoryReason::Change, "change"},
        {"Saved", PdfHistoryReason::Saved, "saved"},
        {"BeforeRestore", PdfHistoryReason::BeforeRestore, "before-restore"},
        {"Unknown", static_cast<PdfHistoryReason>(7), "before-restore"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfVersionHistory::ReasonId(c.Reason), QString::fromLatin1(c.Text));
    }
}

TEST_F(PdfVersionHistoryTest, SnapshotsQueuedBackToBackAreStoredInOrderUnderTheUserFile)
{
    const QString user = Write(QStringLiteral("Report.pdf"), "opened");
    const QString copy1 = Write(QStringLiteral("work1.pdf"), "first change");
    const QString copy2 = Write(QStringLiteral("work2.pdf"), "second change");

    // Nothing is awaited between them: the queue alone keeps the order, and the listing waits for all.
    m_history->Snapshot(user, user, PdfHistoryReason::Opened);
    m_history->Snapshot(user, copy1, PdfHistoryReason::Change);
    m_history->Snapshot(user, copy2, PdfHistoryReason::Change);
    const std::vector<HistoryEntry> versions = List(user);

    ASSERT_EQ(versions.size(), 3u);
    // Newest first, so the last snapshot queued is at 0 and the opened file at 2.
    EXPECT_EQ(m_store->LoadBytes(versions[0]), QByteArray("second change"));
    EXPECT_EQ(m_store->LoadBytes(versions[1]), QByteArray("first change"));
    EXPECT_EQ(m_store->LoadBytes(versions[2]), QByteArray("opened"));
    EXPECT_EQ(versions[2].Reason, QStringLiteral("opened"));
    EXPECT_EQ(versions[0].Reason, QStringLiteral("change"));
    for (const HistoryEntry &entry : versions) {
        EXPECT_EQ(entry.DocumentKey, PdfVersionHistory::KeyFor(user));
    }
    // Three source paths but a single document: the key, name and path come from the first
    // argument of Snapshot, not from the file whose bytes are read.
    ASSERT_EQ(m_store->Documents().size(), 1u);
    EXPECT_EQ(m_store->Documents().front().DisplayName, QStringLiteral("Report.pdf"));
    EXPECT_EQ(m_store->Documents().front().FilePath, user);
    EXPECT_TRUE(List(copy1).empty()) << "a working copy has no versions of its own";
}

TEST_F(PdfVersionHistoryTest, AWorkingCopyDeletedBeforeItsTurnIsStillKept)
{
    const QString user = Write(QStringLiteral("Busy.pdf"), "opened");
    // Exactly the limit is the largest size that is still stored, so this snapshot takes long and
    // also counts as one of the two versions expected below.
    const QString large = Sized(QStringLiteral("large.pdf"), PdfVersionHistory::MaxSnapshotBytes);
    const QString copy = Write(QStringLiteral("work.pdf"), "a change");

    // The large snapshot keeps the queue busy while the copy goes, as when its tab is closed at once.
    m_history->Snapshot(user, large, PdfHistoryReason::Change);
    m_history->Snapshot(user, copy, PdfHistoryReason::Change);
    // Snapshot has already returned here, so it must have secured the content before queueing the
    // work. A queue that only remembered the path would find no file and keep one version instead
    // of two.
    ASSERT_TRUE(QFile::remove(copy));
    const std::vector<HistoryEntry> versions = List(user);

    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(m_store->LoadBytes(versions[0]), QByteArray("a change"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pin")}, QDir::Files), QStringList())
        << "the second link goes once the snapshot is stored";
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PdfVersionHistoryTest, ContentEqualToTheNewestVersionAddsNone)
{
    const QString user = Write(QStringLiteral("Same.pdf"), "content");
    AwaitInTest(m_history->SnapshotAsync(user, user, PdfHistoryReason::Opened));
    // Only the reason differs from the first snapshot. Equal content adds no entry, even when it
    // is saved for another reason.
    AwaitInTest(m_history->SnapshotAsync(user, user, PdfHistoryReason::Saved));

    EXPECT_EQ(List(user).size(), 1u);
}

TEST_F(PdfVersionHistoryTest, KeepsAFileOfExactlyTheLimitAndSkipsOneByteMore)
{
    const QString user = Write(QStringLiteral("Large.pdf"), "small");
    const QString atLimit = Sized(QStringLiteral("at-limit.pdf"), PdfVersionHistory::MaxSnapshotBytes);
    const QString overLimit = Sized(QStringLiteral("over-limit.pdf"), PdfVersionHistory::MaxSnapshotBytes + 1);

    // The oversized file goes first, so the empty listing can only mean that it was skipped. The
    // user file's own content is never snapshotted; its path just names the document.
    AwaitInTest(m_history->SnapshotAsync(user, overLimit, PdfHistoryReason::Change));
    ASSERT_TRUE(List(user).empty());
    AwaitInTest(m_history->SnapshotAsync(user, atLimit, PdfHistoryReason::Change));

    const std::vector<HistoryEntry> versions = List(user);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].Size, PdfVersionHistory::MaxSnapshotBytes);
    // Skipping a file for its size is expected behaviour and leaves no warning.
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(PdfVersionHistoryTest, AFailedSnapshotIsLoggedAndLaterOnesStillRun)
{
    const QString user = Write(QStringLiteral("Doc.pdf"), "opened");
    const QString missing = m_dir.filePath(QStringLiteral("gone.pdf"));
    const QString unreadable = m_dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(unreadable)); // exists, but cannot be read as a file

    // Two snapshots that cannot succeed are queued ahead of a good one. The single version with
    // reason "opened" shows that neither of them stopped the queue.
    m_history->Snapshot(user, missing, PdfHistoryReason::Change);
    m_history->Snapshot(user, unreadable, PdfHistoryReason::Change);
    m_history->Snapshot(user, user, PdfHistoryReason::Opened);
    const std::vector<HistoryEntry> versions = List(user);

    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].Reason, QStringLiteral("opened"));
    EXPECT_EQ(Warnings(), 1) << "a missing file is skipped without a word; an unreadable one is logged";
}

TEST_F(PdfVersionHistoryTest, AStoreThatCannotBeWrittenDropsTheSnapshotWithAWarning)
{
    // The store's root is a regular file here, so no folder or version can be created beneath it.
    const QString blocked = Write(QStringLiteral("not-a-folder"), "x");
    PdfVersionHistory history(std::make_shared<FileHistoryStore>(blocked, 100, qint64 {1} << 30), m_logger);
    const QString user = Write(QStringLiteral("Doc.pdf"), "opened");

    AwaitInTest(history.SnapshotAsync(user, user, PdfHistoryReason::Opened));
    AwaitInTest(history.SnapshotAsync(user, user, PdfHistoryReason::Saved));

    // One warning for each attempt: as the first stored nothing, the second is not taken for a
    // duplicate and fails in its turn.
    EXPECT_EQ(Warnings(), 2);
}

// The user hears once that versions are not being kept, and why; the log keeps every failure. A document
// that cannot be read is its own trouble, not the history's, and is not told.
TEST_F(PdfVersionHistoryTest, OnlyTheFirstSnapshotTheStoreCannotKeepIsTold)
{
    QStringList told;
    std::mutex guard; // the handler runs on the history's own thread
    // The handler captures locals by reference, so they are declared before the history and
    // outlive it.
    PdfVersionHistory history(m_store, m_logger, [&](const QString &reason) {
        const std::lock_guard lock(guard);
        told.append(reason);
    });
    const QString unreadable = m_dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(unreadable));
    const QString first = Write(QStringLiteral("First.pdf"), "first");
    const QString second = Write(QStringLiteral("Second.pdf"), "second");
    {
        // Until this object leaves the block, writes under the history folder fail with ENOSPC, as
        // on a full disk.
        const vellix::testing::DiskFault full(
            quorin::core::filesystem::DiskStep::Write, -1, ENOSPC, m_dir.filePath(QStringLiteral("history")));
        AwaitInTest(history.SnapshotAsync(first, unreadable, PdfHistoryReason::Change));
        EXPECT_TRUE(told.isEmpty());
        AwaitInTest(history.SnapshotAsync(first, first, PdfHistoryReason::Opened));
        AwaitInTest(history.SnapshotAsync(second, second, PdfHistoryReason::Opened));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("There is not enough free space on %1/").arg(m_store->Root())))
        << told.first().toStdString();
    // One warning for the unreadable folder and two for the full disk, although only the first of
    // those two reached the handler.
    EXPECT_EQ(Warnings(), 3);

    // The same file failed above and left nothing behind, so this attempt adds its first version.
    AwaitInTest(history.SnapshotAsync(second, second, PdfHistoryReason::Saved));
    EXPECT_EQ(AwaitInTest(history.ListAsync(second)).size(), 1u) << "with room again, versions are kept";
}

} // namespace
