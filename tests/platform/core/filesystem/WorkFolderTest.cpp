/*
 * Checks the private folder a run keeps its working files in, and what becomes of it when the run
 * ends or is killed. A run consists of a folder named by its id and a lock file beside it; the
 * JSON files in the folder are its records. Begin opens a run and Remove deletes it, while
 * ClaimEnded sweeps the parent folder at the next start and hands over crashed runs that still
 * have records. The helpers build such leftovers by hand.
 */
#include "platform/core/filesystem/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using quorin::core::filesystem::WorkFolder;

namespace {

void Write(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// What a run that was killed leaves: its folder with the given files and its lock file, which nobody holds.
void LeaveCrashedRun(const QString &parent, const QString &id, const QStringList &files, bool lockFile = true)
{
    for (const QString &file : files) {
        Write(QDir(parent).filePath(id + QLatin1Char('/') + file));
    }
    // Makes the folder even when the list of files is empty.
    QDir().mkpath(QDir(parent).filePath(id));
    if (lockFile) {
        Write(QDir(parent).filePath(id + QStringLiteral(".lock")));
    }
}

unsigned Mode(const QString &path)
{
    struct stat status {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 0777u;
}

// Run folders have names of 32 characters; repeating one hexadecimal digit gives a valid id that
// is easy to tell apart and sorts by its letter.
QString Id(char digit)
{
    return QString(32, QLatin1Char(digit));
}

} // namespace

TEST(WorkFolderTest, ARunsFolderIsPrivateAndGoesWithItsLockWhenTheRunEndsNormally)
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("recovery"));
    std::unique_ptr<WorkFolder> run = WorkFolder::Begin(parent);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(QFileInfo(run->Path()).absolutePath(), QFileInfo(parent).absoluteFilePath());
    EXPECT_EQ(Mode(run->Path()), 0700u);
    EXPECT_TRUE(QFileInfo::exists(parent + QLatin1Char('/') + run->Id() + QStringLiteral(".lock")));
    const QString copy = run->NewFilePath(QStringLiteral("pdf"));
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(run->Path()).absoluteFilePath());
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".pdf")));
    // The extension may come with or without its dot, and two calls give different names.
    EXPECT_NE(copy, run->NewFilePath(QStringLiteral(".pdf")));
    Write(copy);
    // Written in reverse order: Records must sort its paths, and must leave out the PDF copy.
    Write(run->Path() + QStringLiteral("/b.json"));
    Write(run->Path() + QStringLiteral("/a.json"));
    EXPECT_EQ(run->Records(),
        QStringList({run->Path() + QStringLiteral("/a.json"), run->Path() + QStringLiteral("/b.json")}));

    EXPECT_TRUE(run->Remove());

    // Hidden and system entries are included, so a lock file or a partial copy left behind would
    // be noticed.
    EXPECT_TRUE(QDir(parent).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(run->Remove()); // once is enough
}

TEST(WorkFolderTest, TheStartUpSweepKeepsLiveRunsAndCrashedWorkAndRemovesWhatNobodyNeeds)
{
    QTemporaryDir dir;
    const QString parent = dir.filePath(QStringLiteral("recovery"));
    // A second instance that is running: its lock is held, here by this process.
    std::unique_ptr<WorkFolder> live = WorkFolder::Begin(parent);
    Write(live->Path() + QStringLiteral("/open.json"));
    Write(live->Path() + QStringLiteral("/copy.pdf"));
    // The leftovers vary in two things, a record and a lock. The runs a and d have a record and
    // must be kept, d even without a lock; b and c have none and must go. The run e is a lock
    // without a folder.
    LeaveCrashedRun(parent, Id('a'), {QStringLiteral("copy.pdf"), QStringLiteral("tab.json")});
    LeaveCrashedRun(parent, Id('b'), {QStringLiteral("copy.pdf"), QStringLiteral(".copy.pdf.1234.partial")});
    LeaveCrashedRun(parent, Id('c'), {QStringLiteral("copy.pdf")}, false);
    LeaveCrashedRun(parent, Id('d'), {QStringLiteral("tab.json")}, false);
    Write(QDir(parent).filePath(Id('e') + QStringLiteral(".lock")));
    // Neither notes nor other has the form of a run id, so the sweep must leave both alone,
    // although their contents and endings look like those of a run.
    Write(QDir(parent).filePath(QStringLiteral("notes/tab.json")));
    Write(QDir(parent).filePath(QStringLiteral("other.lock")));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    Write(outside + QStringLiteral("/keep.json"));
    // The link bears a valid id and its target holds a JSON file; it must be neither claimed nor
    // deleted.
    ASSERT_TRUE(QFile::link(outside, QDir(parent).filePath(Id('f'))));

    std::vector<std::unique_ptr<WorkFolder>> claimed = WorkFolder::ClaimEnded(parent);

    // Crashed runs with records are handed over, held, so that no other run takes them meanwhile.
    ASSERT_EQ(claimed.size(), 2u);
    EXPECT_EQ(claimed[0]->Id(), Id('a'));
    EXPECT_EQ(claimed[1]->Id(), Id('d'));
    // The first result still holds both locks, so a second claim finds nothing, even from the same
    // process.
    EXPECT_TRUE(WorkFolder::ClaimEnded(parent).empty());
    struct Expected {
        const char *Name;
        QString Path;
        bool Exists;
    };
    const Expected expected[] = {
        {"a live run's files", live->Path() + QStringLiteral("/copy.pdf"), true},
        {"a live run's lock", parent + QLatin1Char('/') + live->Id() + QStringLiteral(".lock"), true},
        {"a crashed run's working copy", QDir(parent).filePath(Id('a') + QStringLiteral("/copy.pdf")), true},
        {"a crashed run without records", QDir(parent).filePath(Id('b')), false},
        {"its lock", QDir(parent).filePath(Id('b') + QStringLiteral(".lock")), false},
        {"a folder without lock or records", QDir(parent).filePath(Id('c')), false},
        {"records without a lock", QDir(parent).filePath(Id('d') + QStringLiteral("/tab.json")), true},
        {"a lone lock", QDir(parent).filePath(Id('e') + QStringLiteral(".lock")), false},
        {"a folder that is not a run's", QDir(parent).filePath(QStringLiteral("notes/tab.json")), true},
        {"a file that is not a run's", QDir(parent).filePath(QStringLiteral("other.lock")), true},
        {"a link in a run's place", QDir(parent).filePath(Id('f')), true},
        {"what the link leads to", outside + QStringLiteral("/keep.json"), true},
    };
    for (const Expected &entry : expected) {
        SCOPED_TRACE(entry.Name);
        // QFileInfo::exists follows links and is false when the target is gone; isSymLink still
        // finds the link itself then.
        EXPECT_EQ(QFileInfo::exists(entry.Path) || QFileInfo(entry.Path).isSymLink(), entry.Exists);
    }

    // Let go undecided, the work is claimed again by the next start; removed, it is gone for good.
    claimed[1].reset();
    EXPECT_TRUE(claimed[0]->Remove());
    std::vector<std::unique_ptr<WorkFolder>> again = WorkFolder::ClaimEnded(parent);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->Id(), Id('d'));
    EXPECT_FALSE(QFileInfo::exists(QDir(parent).filePath(Id('a'))));
}
