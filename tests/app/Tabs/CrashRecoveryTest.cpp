// The unsaved changes a crashed run left in its work folder, read back, handed over and settled, on real
// folders and lock files.

#include "app/Tabs/CrashRecovery.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/EditJournal.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/platform/core/logging/CapturingLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using lumivelle::reader::CrashRecovery;
using lumivelle::reader::EditHistory;
using lumivelle::reader::EditJournal;
using lumivelle::reader::HistoryRecord;
using lumivelle::reader::UnsavedDocument;
using quorin::core::filesystem::WorkFolder;
using quorin::core::filesystem::PathGuard::FullPath;

namespace {

ino_t Inode(const QString &path)
{
    struct stat status {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

class CrashRecoveryTest : public ::testing::Test
{
protected:
    // A run that crashed: its folder stays with whatever the histories recorded, and nobody holds its lock.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("runs"))));
        std::unique_ptr<WorkFolder> crashed = WorkFolder::Begin(Parent());
        m_earlier = crashed->Path();
        m_earlierId = crashed->Id();
        // An edited document: two changes, the first of which a crash lost before its record followed.
        m_edited = std::make_unique<EditHistory>(m_dir.filePath(QStringLiteral("report.pdf")));
        m_editedRecord = Journal(*m_edited, 2 * 60);
        m_edited->Push(Write(m_earlier + QStringLiteral("/one.pdf"), "one"));
        m_edited->Push(Write(m_earlier + QStringLiteral("/two.pdf"), "two"));
        QFile::remove(m_earlier + QStringLiteral("/one.pdf"));
        // A document made in the application, changed an hour earlier.
        m_made = std::make_unique<EditHistory>(Write(m_earlier + QStringLiteral("/0a1b/Untitled.pdf"), "new"));
        m_madeRecord = Journal(*m_made, 60 * 60);
        // A record whose shown copy is gone, and one that is not a record at all.
        EditHistory lost(m_dir.filePath(QStringLiteral("lost.pdf")));
        m_lostRecord = Journal(lost, 0);
        lost.Push(m_earlier + QStringLiteral("/gone.pdf"));
        m_garbage = Write(m_earlier + QStringLiteral("/garbage.json"), "{\"original\": 7");
        AgeRecords();
    }

    // Written as a data root may be given, not in its shortest form.
    [[nodiscard]] QString Parent() const { return m_dir.filePath(QStringLiteral("runs/../recovery")); }

    static QString Write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Journals history in the earlier run's folder; its record counts as written secondsAgo before now.
    QString Journal(EditHistory &history, int secondsAgo)
    {
        auto journal = std::make_unique<EditJournal>(m_earlier, m_logger);
        const QString record = journal->RecordPath();
        history.SetJournal(std::move(journal));
        m_ages.emplace_back(record, secondsAgo);
        return record;
    }

    void AgeRecords() const
    {
        for (const auto &[record, secondsAgo] : m_ages) {
            QFile file(record);
            if (file.open(QIODevice::ReadWrite)) {
                file.setFileTime(
                    QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
            }
        }
    }

    [[nodiscard]] std::unique_ptr<CrashRecovery> Claim() const
    {
        return std::make_unique<CrashRecovery>(WorkFolder::ClaimEnded(Parent()), m_logger);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<vellix::testing::CapturingLogger> m_logger = std::make_shared<vellix::testing::CapturingLogger>();
    QString m_earlier;
    QString m_earlierId;
    std::unique_ptr<EditHistory> m_edited;
    std::unique_ptr<EditHistory> m_made;
    QString m_editedRecord;
    QString m_madeRecord;
    QString m_lostRecord;
    QString m_garbage;
    std::vector<std::pair<QString, int>> m_ages;
};

TEST_F(CrashRecoveryTest, OffersWhatCanBeGivenBackOldestFirstAndDropsTheRest)
{
    const std::unique_ptr<CrashRecovery> recovery = Claim();

    const std::vector<UnsavedDocument> &documents = recovery->Documents();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].Record, (HistoryRecord {QStringLiteral("0a1b/Untitled.pdf"), true, false, {}, 0}));
    EXPECT_EQ(documents[0].Path(), FullPath(m_earlier) + QStringLiteral("/0a1b/Untitled.pdf"));
    EXPECT_EQ(documents[0].FileName(), QStringLiteral("Untitled.pdf"));
    // The copy the crash lost is left out; the one shown is still the second change.
    EXPECT_EQ(documents[1].Record,
        (HistoryRecord {m_dir.filePath(QStringLiteral("report.pdf")), false, false, {QStringLiteral("two.pdf")}, 1}));
    EXPECT_EQ(FullPath(documents[1].RecordPath), FullPath(m_editedRecord));
    EXPECT_LT(documents[0].Changed, documents[1].Changed);
    // What cannot be given back is said in the log and deleted.
    EXPECT_FALSE(QFileInfo::exists(m_lostRecord));
    EXPECT_FALSE(QFileInfo::exists(m_garbage));
    EXPECT_EQ(m_logger->Records().size(), 2u);
    // Claimed: another run starting now does not offer them as well.
    EXPECT_TRUE(WorkFolder::ClaimEnded(Parent()).empty());
}

TEST_F(CrashRecoveryTest, TakingOverLinksTheFilesAndTheEarlierRunGoesOnceEverythingIsSettled)
{
    std::unique_ptr<CrashRecovery> recovery = Claim();
    const QString here = m_dir.filePath(QStringLiteral("this-run"));
    ASSERT_TRUE(QDir().mkpath(here));
    const UnsavedDocument edited = recovery->Documents()[1];

    const std::shared_ptr<EditHistory> history = recovery->TakeOver(edited, here);

    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->Versions(),
        QStringList({m_dir.filePath(QStringLiteral("report.pdf")), here + QStringLiteral("/two.pdf")}));
    EXPECT_EQ(history->Index(), 1);
    EXPECT_EQ(Inode(here + QStringLiteral("/two.pdf")), Inode(m_earlier + QStringLiteral("/two.pdf")))
        << "linked, not copied";
    EXPECT_EQ(QDir(here).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1) << "journaled in this run";

    recovery->Settle(edited);
    EXPECT_FALSE(QFileInfo::exists(m_earlier + QStringLiteral("/two.pdf")));
    EXPECT_FALSE(QFileInfo::exists(m_editedRecord));
    EXPECT_TRUE(QFileInfo::exists(here + QStringLiteral("/two.pdf")));
    ASSERT_EQ(recovery->Documents().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(m_earlier)) << "the new document is still undecided";

    // Undecided, the work stays for the next start; settled, the earlier run is gone with its lock.
    recovery.reset();
    recovery = Claim();
    ASSERT_EQ(recovery->Documents().size(), 1u);
    recovery->Settle(recovery->Documents()[0]);
    EXPECT_FALSE(QFileInfo::exists(m_earlier));
    EXPECT_FALSE(QFileInfo::exists(Parent() + QLatin1Char('/') + m_earlierId + QStringLiteral(".lock")));
}

TEST_F(CrashRecoveryTest, ANewDocumentIsTakenOverWithItsFolderAndAFailedTakeOverLeavesNothing)
{
    const std::unique_ptr<CrashRecovery> recovery = Claim();
    const QString here = m_dir.filePath(QStringLiteral("this-run"));
    ASSERT_TRUE(QDir().mkpath(here));

    const std::shared_ptr<EditHistory> made = recovery->TakeOver(recovery->Documents()[0], here);
    EXPECT_EQ(made->Original(), here + QStringLiteral("/0a1b/Untitled.pdf"));
    EXPECT_EQ(Inode(made->Original()), Inode(m_earlier + QStringLiteral("/0a1b/Untitled.pdf")));

    // A name already taken here: the hand-over fails whole.
    const QString other = m_dir.filePath(QStringLiteral("other-run"));
    Write(other + QStringLiteral("/two.pdf"), "taken");
    EXPECT_THROW((void)recovery->TakeOver(recovery->Documents()[1], other), quorin::core::IOException);
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("two.pdf")});
    EXPECT_EQ(recovery->Documents().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(m_earlier + QStringLiteral("/two.pdf")));
}

} // namespace
