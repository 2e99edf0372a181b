// The folder watcher on real folders and files: slow copies, writers holding a file open, names it must
// leave alone, letter case, renames, a folder that goes away, and disposal while a hand-over runs. The
// writing tests are driven by the watcher's own checks (a chunk after each check), not by sleeps.

#include "app/Batch/FolderWatcher.h"
#include "app/Batch/OpenForWriting.h"
#include "platform/core/Errors.h"
#include "tests/support/RunUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using lumivelle::batch::FolderWatcher;
using lumivelle::batch::IsOpenForWriting;
using vellix::testing::RunUntil;

namespace {

using namespace std::chrono_literals;

// The check period handed to most watchers here, so that a settle wait takes a fraction of a
// second; the OneHandle case below runs at FolderWatcher::DefaultSettlePeriod instead.
constexpr std::chrono::milliseconds quickPeriod = 40ms;
const QByteArray chunk(4096, 'x');

// What a watcher handed over and how many checks it made, written on the watcher's thread.
class Recorder
{
public:
    // Runs on the watcher's thread after check number n (from 1).
    std::function<void(int n)> AfterCheck;

    // The returned callback holds this recorder by pointer, so the recorder must outlive the
    // watcher. The tests see to that by declaring it first, or by using the fixture's member.
    [[nodiscard]] FolderWatcher::Found Found()
    {
        return [this](const QString &path) {
            const std::lock_guard lock(m_mutex);
            m_found.push_back(path);
            // The number of checks reported so far places the hand-over in time: a test can
            // compare it with the check at which it closed or changed the file.
            m_foundAtCheck.push_back(m_checks);
            // Read from disk at the moment of the hand-over. Reading it later in the test would
            // hide a file that came too early and grew afterwards.
            m_sizes.push_back(QFileInfo(path).size());
        };
    }

    [[nodiscard]] FolderWatcher::Options Options(std::chrono::milliseconds period = quickPeriod)
    {
        // The argument from the watcher is ignored; the recorder keeps its own count, which starts
        // at 1 for the first check.
        return {period, [this](int) {
                    int n = 0;
                    {
                        const std::lock_guard lock(m_mutex);
                        n = ++m_checks;
                    }
                    // Called after the lock is released, because the mutex is not recursive and a
                    // step that called Checks() or FoundPaths() would otherwise deadlock. The
                    // function itself is read without the lock, so it has to be set before the
                    // watcher is made.
                    if (AfterCheck) {
                        AfterCheck(n);
                    }
                }};
    }

    [[nodiscard]] QStringList FoundPaths() const
    {
        const std::lock_guard lock(m_mutex);
        return m_found;
    }
    [[nodiscard]] int Checks() const
    {
        const std::lock_guard lock(m_mutex);
        return m_checks;
    }
    [[nodiscard]] int FoundAtCheck(int index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_foundAtCheck.at(index);
    }
    [[nodiscard]] qint64 SizeWhenFound(int index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_sizes.at(index);
    }

    // Lets count more checks pass.
    [[nodiscard]] bool AwaitChecks(int count) const
    {
        // The target is relative to the count now: at 7 checks, a count of 2 waits for 9. A check
        // already running at the call can be the first of them.
        const int target = Checks() + count;
        return RunUntil([&] { return Checks() >= target; });
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_found;
    // Runs in step with m_found and m_sizes: one hand-over appends to all three under one lock, so
    // the same index describes the same file in each.
    std::vector<int> m_foundAtCheck;
    std::vector<qint64> m_sizes;
    int m_checks = 0;
};

// Replaces whatever the file held. The handle closes on return, which writes out the buffer and
// leaves no writer behind. A failed assertion ends only this helper; the calling test records the
// failure and carries on.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class FolderWatcherTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString Path(const QString &name) const { return m_dir.filePath(name); }

    // The watcher uses the fixture's folder and recorder, both of which outlive it as long as the
    // test body keeps the returned pointer local.
    std::unique_ptr<FolderWatcher> Watch(bool includeExisting = true, std::chrono::milliseconds period = quickPeriod)
    {
        return std::make_unique<FolderWatcher>(
            m_dir.path(), std::chrono::minutes(5), m_recorder.Found(), includeExisting, m_recorder.Options(period));
    }

    QTemporaryDir m_dir;
    Recorder m_recorder;
};

struct SlowCopyCase {
    const char *Name;
    bool KeepOpen; // one handle for the whole copy (as cp does), or opened again for each chunk (as >> does)
    std::chrono::milliseconds Period;
};

class FolderWatcherSlowCopyTest : public FolderWatcherTest, public ::testing::WithParamInterface<SlowCopyCase> {};

// The copy grows after each of the first checks (over about five seconds at the real settle period); it is
// handed over once, whole, and only after the copy ended.
TEST_P(FolderWatcherSlowCopyTest, HandsOverASlowCopyOnceWhenItIsWhole)
{
    constexpr int chunks = 3;
    const QString path = Path(QStringLiteral("Scan 2026-12-18.pdf"));
    // The file has its first 9 bytes on disk before the watcher exists, so the first check already
    // meets a PDF with content. The flush matters, since QFile would otherwise keep the bytes in
    // its buffer.
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("%PDF-1.7\n");
    writer.flush();
    if (!GetParam().KeepOpen) {
        writer.close();
    }
    std::atomic<int> closedAtCheck = 0;
    // Set before Watch, as the checks may start at once. It runs on the watcher's thread and uses
    // locals of this test by reference; the watcher is declared after them and so is destroyed
    // first.
    m_recorder.AfterCheck = [&](int n) {
        if (n > chunks) {
            return;
        }
        if (GetParam().KeepOpen) {
            writer.write(chunk);
            writer.flush();
        } else {
            // The handle lives only for this block, so between checks nobody holds the file open.
            // What shows that the copy is still going on is the change in the file itself.
            QFile again(path);
            ASSERT_TRUE(again.open(QIODevice::Append));
            again.write(chunk);
        }
        // After check 3 the copy is over and the number is noted. In the appending case writer was
        // closed long before, and closing it again does nothing.
        if (n == chunks) {
            writer.close();
            closedAtCheck = n;
        }
    };
    const auto watcher = Watch(true, GetParam().Period);

    ASSERT_TRUE(RunUntil([&] { return !m_recorder.FoundPaths().isEmpty(); }, 20000));
    EXPECT_EQ(m_recorder.FoundPaths(), QStringList {path});
    // Must be greater than 3: the check after which the last chunk was written cannot be the one
    // that released the file.
    EXPECT_GT(m_recorder.FoundAtCheck(0), closedAtCheck.load());
    // The 9 bytes of the header line plus 3 chunks of 4096 make 12297; a smaller size would mean
    // that a partial copy was handed over.
    EXPECT_EQ(m_recorder.SizeWhenFound(0), 9 + chunks * chunk.size());
    // Two further checks give a second hand-over of the same file the chance to show up.
    ASSERT_TRUE(m_recorder.AwaitChecks(2));
    EXPECT_EQ(m_recorder.FoundPaths().size(), 1);
}

// The Name of each case becomes the end of the test name, so it must be unique and made of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Writers, FolderWatcherSlowCopyTest,
    ::testing::Values(SlowCopyCase {"OneHandle", true, FolderWatcher::DefaultSettlePeriod},
        SlowCopyCase {"AppendedChunks", false, quickPeriod}),
    [](const ::testing::TestParamInfo<SlowCopyCase> &info) { return std::string(info.param.Name); });

TEST_F(FolderWatcherTest, LeavesHiddenTildeOtherAndNestedFilesAloneAndMatchesTheEndingInAnyCase)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("inner"));
    // A folder whose name ends in .pdf: matching on the name alone would hand it over as a file.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.pdf"));
    // Each name breaks one rule: a leading dot, a leading tilde, another ending, an ending that
    // merely starts with .pdf, and a place in a subfolder.
    for (const char *name : {".hidden.pdf", "~$report.pdf", "notes.txt", "report.pdfx", "inner/nested.pdf"}) {
        Write(Path(QString::fromLatin1(name)), "%PDF-1.7\n");
    }
    const auto watcher = Watch();
    // The same kinds of name again, now made while the watcher runs, so that both the files found
    // at the start and the later arrivals are covered.
    Write(Path(QStringLiteral(".new.pdf")), "%PDF-1.7\n");
    Write(Path(QStringLiteral("~new.pdf")), "%PDF-1.7\n");
    Write(Path(QStringLiteral("inner/new.pdf")), "%PDF-1.7\n");
    // Written last, and the only name that may come. Its arrival shows that the watcher has been
    // at work since the others were written, and the extra checks below leave time for a wrong one
    // to follow.
    Write(Path(QStringLiteral("Shown.PDF")), "%PDF-1.7\n");

    ASSERT_TRUE(RunUntil([&] { return !m_recorder.FoundPaths().isEmpty(); }));
    ASSERT_TRUE(m_recorder.AwaitChecks(3));
    EXPECT_EQ(m_recorder.FoundPaths(), QStringList {Path(QStringLiteral("Shown.PDF"))});
}

TEST_F(FolderWatcherTest, NamesThatDifferOnlyInLetterCaseAreTwoFilesAndNeitherComesTwice)
{
    // Needs a file system that tells letter case apart; elsewhere the second Write would replace
    // the first file and the count would never reach 2.
    const auto watcher = Watch();
    Write(Path(QStringLiteral("Report.pdf")), "%PDF-1.7\none");
    Write(Path(QStringLiteral("report.pdf")), "%PDF-1.7\ntwo");
    ASSERT_TRUE(RunUntil([&] { return m_recorder.FoundPaths().size() == 2; }));

    // Overwritten, then deleted and made again: the same watcher never hands them over again.
    Write(Path(QStringLiteral("Report.pdf")), "%PDF-1.7\nchanged");
    QFile::remove(Path(QStringLiteral("report.pdf")));
    Write(Path(QStringLiteral("report.pdf")), "%PDF-1.7\nagain");
    ASSERT_TRUE(m_recorder.AwaitChecks(3));
    QStringList found = m_recorder.FoundPaths();
    // The two files may come in either order. Sorting compares character codes, which puts
    // Report.pdf before report.pdf.
    found.sort();
    EXPECT_EQ(found, (QStringList {Path(QStringLiteral("Report.pdf")), Path(QStringLiteral("report.pdf"))}));
}

TEST_F(FolderWatcherTest, ExistingFilesComeOnlyWhenIncluded)
{
    Write(Path(QStringLiteral("before.pdf")), "%PDF-1.7\n");
    for (const bool include : {true, false}) {
        SCOPED_TRACE(include);
        // A fresh recorder for each round keeps the first round's paths out of the second round's
        // result.
        Recorder recorder;
        const FolderWatcher watcher(m_dir.path(), 5min, recorder.Found(), include, recorder.Options());
        // The name differs per round because the folder is shared: in the second round the file of
        // the first is already an existing one and would not count as new.
        const QString after = Path(QStringLiteral("after-%1.pdf").arg(include));
        Write(after, "%PDF-1.7\n");
        // Waiting for the new file first proves that the watcher works, so in the round without
        // existing files the absence of before.pdf means something.
        ASSERT_TRUE(RunUntil([&] { return recorder.FoundPaths().contains(after); }));
        ASSERT_TRUE(recorder.AwaitChecks(2));
        EXPECT_EQ(recorder.FoundPaths().contains(Path(QStringLiteral("before.pdf"))), include);
    }
}

TEST_F(FolderWatcherTest, AnEmptyFileWaitsUntilItHasContent)
{
    Write(Path(QStringLiteral("empty.pdf")), {});
    const auto watcher = Watch();
    ASSERT_TRUE(m_recorder.AwaitChecks(4));
    EXPECT_TRUE(m_recorder.FoundPaths().isEmpty());

    Write(Path(QStringLiteral("empty.pdf")), "%PDF-1.7\n");
    ASSERT_TRUE(RunUntil([&] { return !m_recorder.FoundPaths().isEmpty(); }));
    EXPECT_EQ(m_recorder.SizeWhenFound(0), 9);
}

// A writer that has stopped writing but still holds the file is waited for, however long it is quiet.
TEST_F(FolderWatcherTest, AFileOpenForWritingWaitsUntilItsWriterClosesIt)
{
    QFile writer(Path(QStringLiteral("held.pdf")));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("%PDF-1.7\n");
    writer.flush();
    const auto watcher = Watch();
    ASSERT_TRUE(m_recorder.AwaitChecks(5));
    EXPECT_TRUE(m_recorder.FoundPaths().isEmpty());

    // Read before the close, so the limit below is counted from a check that had certainly ended
    // by then. With 5 checks made, the file has to come while the count is at most 7.
    const int closedAt = m_recorder.Checks();
    writer.close();
    ASSERT_TRUE(RunUntil([&] { return !m_recorder.FoundPaths().isEmpty(); }));
    EXPECT_LE(m_recorder.FoundAtCheck(0), closedAt + 2);
}

TEST_F(FolderWatcherTest, TellsWhetherAFileIsOpenForWriting)
{
    const QString path = Path(QStringLiteral("probe.pdf"));
    Write(path, "%PDF-1.7\n");
    // Every way of opening that allows writing must be reported, even when the handle belongs to
    // the asking process, and reading alone must not be. WriteOnly also empties the file, so the
    // later rows probe an empty one.
    const struct {
        const char *Name;
        QIODevice::OpenMode Mode;
        bool Writing;
    } cases[] = {{"ReadOnly", QIODevice::ReadOnly, false}, {"WriteOnly", QIODevice::WriteOnly, true},
        {"ReadWrite", QIODevice::ReadWrite, true}, {"Append", QIODevice::Append, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile file(path);
        ASSERT_TRUE(file.open(c.Mode));
        EXPECT_EQ(IsOpenForWriting(path), c.Writing);
        file.close();
        EXPECT_FALSE(IsOpenForWriting(path));
    }
    // A path that does not exist answers false and does not throw.
    EXPECT_FALSE(IsOpenForWriting(Path(QStringLiteral("missing.pdf"))));
}

TEST_F(FolderWatcherTest, AFileRenamedToAPdfNameComesOnceUnderItsNewName)
{
    const auto watcher = Watch();
    Write(Path(QStringLiteral("download.part")), "%PDF-1.7\n");
    // Lets the watcher see the file under its old name first. The comparison at the end would show
    // it if download.part had been handed over.
    ASSERT_TRUE(m_recorder.AwaitChecks(2));
    ASSERT_TRUE(QFile::rename(Path(QStringLiteral("download.part")), Path(QStringLiteral("download.pdf"))));
    ASSERT_TRUE(RunUntil([&] { return !m_recorder.FoundPaths().isEmpty(); }));
    ASSERT_TRUE(m_recorder.AwaitChecks(2));
    EXPECT_EQ(m_recorder.FoundPaths(), QStringList {Path(QStringLiteral("download.pdf"))});
}

// A removed folder drops what was pending without a word; once it is back, a rescan watches it again.
TEST_F(FolderWatcherTest, AFolderRemovedWhileWatchedIsWatchedAgainWhenItIsBack)
{
    const QString folder = Path(QStringLiteral("inbox"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Recorder recorder;
    FolderWatcher watcher(folder, 5min, recorder.Found(), true, recorder.Options());
    // Held open for writing, which keeps the file pending until the folder is removed.
    QFile held(QDir(folder).filePath(QStringLiteral("pending.pdf")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.write("%PDF-1.7\n");
    held.flush();
    ASSERT_TRUE(recorder.AwaitChecks(2));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    held.close();
    ASSERT_TRUE(recorder.AwaitChecks(2));
    EXPECT_TRUE(recorder.FoundPaths().isEmpty());

    ASSERT_TRUE(QDir().mkpath(folder));
    // Asked for by hand, since the interval of five minutes is far longer than the test.
    watcher.Scan();
    ASSERT_TRUE(recorder.AwaitChecks(1));
    Write(QDir(folder).filePath(QStringLiteral("back.pdf")), "%PDF-1.7\n");
    ASSERT_TRUE(RunUntil([&] { return !recorder.FoundPaths().isEmpty(); }));
    EXPECT_EQ(recorder.FoundPaths(), QStringList {QDir(folder).filePath(QStringLiteral("back.pdf"))});
}

// Dispose returns only after a hand-over in flight has ended, and nothing is handed over afterwards.
TEST_F(FolderWatcherTest, DisposeWaitsForAHandOverInFlight)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    // Numbers the two events in the order they happen: the callback should take 1 and the return
    // of Dispose 2.
    std::atomic<int> order = 0;
    int callbackEnded = 0;
    int disposeReturned = 0;
    std::atomic<int> calls = 0;
    FolderWatcher watcher(
        m_dir.path(), 5min,
        [&](const QString &) {
            ++calls;
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            // Keeps the hand-over in flight until the test releases it. The wait gives up the
            // mutex meanwhile, which lets the test read entered and set release.
            changed.wait(lock, [&] { return release; });
            callbackEnded = ++order;
        },
        true, m_recorder.Options());
    Write(Path(QStringLiteral("one.pdf")), "%PDF-1.7\n");
    {
        std::unique_lock lock(mutex);
        // The time limit turns a hand-over that never comes into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return entered; }));
    }
    std::atomic<bool> disposing = false;
    std::thread disposer([&] {
        disposing = true;
        watcher.Dispose();
        disposeReturned = ++order;
    });
    // The flag is set just before Dispose is called, so the callback is not released until the
    // second thread has got that far.
    ASSERT_TRUE(RunUntil([&] { return disposing.load(); }));
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    disposer.join();
    EXPECT_LT(callbackEnded, disposeReturned);
    Write(Path(QStringLiteral("two.pdf")), "%PDF-1.7\n");
    // Scan may still be called after Dispose, but it must not hand over two.pdf, so the count of
    // calls stays at 1.
    watcher.Scan();
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(FolderWatcherTest, HoldsTheIntervalToItsLimitsAndRefusesAMissingFolder)
{
    // An interval below one minute is raised to it, one above LongestInterval is cut down to that,
    // and one in between is kept.
    const struct {
        const char *Name;
        std::chrono::milliseconds Asked;
        std::chrono::milliseconds Used;
    } cases[] = {{"ThirtySeconds", 30s, 1min}, {"FiveMinutes", 5min, 5min},
        {"SixtyDays", std::chrono::hours(24 * 60), FolderWatcher::LongestInterval}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const FolderWatcher watcher(m_dir.path(), c.Asked, [](const QString &) {}, false);
        EXPECT_EQ(watcher.Interval(), c.Used);
    }
    EXPECT_THROW(FolderWatcher(Path(QStringLiteral("missing")), 5min, [](const QString &) {}, true),
        quorin::core::FileNotFoundException);
}

} // namespace
