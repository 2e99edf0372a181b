/*
 * Exercises the snapshot store on a real folder: what a save writes, when content is not stored
 * twice, which old snapshots are deleted, and how damaged files and crafted names are refused. The
 * fixture supplies a temporary folder and a clock, m_now, that the stores read through a callback.
 * SaveNow saves and then moves that clock on, so consecutive saves have known times and a known
 * order. PathOf and Description go to the files directly, which checks the disk layout apart from
 * what the store reports.
 */
#include "platform/core/history/FileHistoryStore.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/PathGuard.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

using namespace quorin::core::filesystem;
using quorin::core::ArgumentException;
using vellix::testing::RunProgram;

namespace {

// The 250 milliseconds are deliberate: they must survive both in snapshot names (100000250Z) and
// in the JSON time (.2500000), so a loss of sub-second precision shows up.
const QDateTime start(QDate(2026, 3, 14), QTime(10, 0, 0, 250), Qt::UTC);

// Content that does not compress, so that snapshot sizes on disk are predictable for budget tests.
QByteArray Noise(qsizetype size, quint32 seed)
{
    // The same seed gives the same bytes on each run. Calls that need different snapshots must
    // pass different seeds, because the store does not keep equal content twice within a document.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

// A helper that returns a value cannot use ASSERT, so a file that fails to open is recorded as a
// failure and the caller goes on with empty bytes.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed ASSERT leaves this helper, not the calling test, which runs on with the file
    // unwritten.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

class FileHistoryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Nothing creates this subfolder here: the store has to make it on its first save. It also
    // leaves room beside the root for files that the store must not touch.
    [[nodiscard]] QString Root() const { return m_dir.filePath(QStringLiteral("history")); }

    [[nodiscard]] FileHistoryStore MakeStore(int maxPerDocument = 100, qint64 maxTotalBytes = 256LL * 1024 * 1024)
    {
        // The callback reads m_now at the time of the call, so moving the clock also affects
        // stores made earlier. It captures this, so a store must not outlive the fixture. Two
        // stores from the same test work on the same folder.
        return FileHistoryStore(Root(), maxPerDocument, maxTotalBytes, [this] { return m_now; });
    }

    // Saves at the clock's time, then moves the clock on by a minute.
    std::optional<HistoryEntry> SaveNow(FileHistoryStore &store, const QString &key, const QByteArray &bytes,
                                        const QString &reason = QStringLiteral("change"))
    {
        // The clock moves on even if the store finds nothing new and returns no entry, so later
        // times depend on the number of calls and not on the number of snapshots.
        auto entry = store.SaveBytes(key, QStringLiteral("Report"), QStringLiteral("/docs/Report.pdf"), bytes, reason);
        m_now = m_now.addSecs(60);
        return entry;
    }

    [[nodiscard]] QString PathOf(const HistoryEntry &entry) const
    {
        // Snapshots lie at root/key/file name, with the document's document.json in the same
        // folder.
        return QDir(Root()).filePath(entry.DocumentKey + QLatin1Char('/') + entry.FileName);
    }

    // The ordered JSON type keeps the keys in file order, which a test on the order of the written
    // keys relies on. Malformed text throws here and fails the test.
    [[nodiscard]] nlohmann::ordered_json Description(const QString &key) const
    {
        const QByteArray text = ReadFile(QDir(Root()).filePath(key + QStringLiteral("/document.json")));
        return nlohmann::ordered_json::parse(text.toStdString());
    }

    QTemporaryDir m_dir;
    QDateTime m_now = start;
    // The key is derived from the path text, so the PDF need not exist. It is the same path that
    // SaveNow hands to the store.
    const QString m_key = FileHistoryStore::KeyFor(QStringLiteral("/docs/Report.pdf"));
};

TEST_F(FileHistoryStoreTest, SnapshotIsAStrongGzipOfTheContentNamedAfterIt)
{
    FileHistoryStore store = MakeStore();
    const QByteArray text = QByteArray("Quarterly report\n").repeated(500);

    const auto entry = SaveNow(store, m_key, text, QStringLiteral("opened"));
    ASSERT_TRUE(entry);
    // The name joins UTC time, reason, content hash and uncompressed size with underscores. Here
    // 17 bytes repeated 500 times give 8500, so it begins 20260314T100000250Z_opened_ and ends in
    // _8500.snapshot.gz.
    EXPECT_EQ(entry->FileName, QStringLiteral("20260314T100000250Z_opened_%1_%2.snapshot.gz")
                                   .arg(FileHistoryStore::HashOf(text))
                                   .arg(text.size()));
    EXPECT_EQ(entry->Time, start);
    EXPECT_EQ(entry->Size, text.size());
    EXPECT_EQ(store.List(m_key), std::vector<HistoryEntry>{*entry});

    const QString path = PathOf(*entry);
    // The gzip program acts as an independent reader: it checks the stored checksum first and then
    // unpacks the content, so the format is not judged by the store's own decoder.
    EXPECT_EQ(RunProgram(QStringLiteral("gzip"), {QStringLiteral("-t"), path}).ExitCode, 0);
    const auto unpacked = RunProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    EXPECT_EQ(unpacked.Output.toUtf8(), text);
    const QByteArray header = ReadFile(path);
    // Byte 8 of a gzip header holds the extra flags, where 2 stands for the slowest, strongest
    // compression. The size is asserted first because the index below must lie inside the array.
    ASSERT_GT(header.size(), 9);
    EXPECT_EQ(static_cast<quint8>(header[8]), 2) << "gzip header does not declare the strongest compression";
    // The array holds the whole file, so its size is the compressed size on disk. The total
    // matches it exactly, which shows that document.json is not counted.
    EXPECT_EQ(store.TotalBytes(), header.size());

    // Random bytes are not text, so this content goes through LoadBytes, while Load is checked
    // with the first entry, whose bytes decode as UTF-8.
    const QByteArray binary = Noise(70000, 7);
    const auto second = SaveNow(store, m_key, binary);
    ASSERT_TRUE(second);
    EXPECT_EQ(store.LoadBytes(*second), binary);
    EXPECT_EQ(store.Load(*entry), QString::fromUtf8(text));
}

// A stored version is a full copy of the user's document: readable by the user alone, whatever the umask.
TEST_F(FileHistoryStoreTest, StoredVersionsAreReadableByTheUserAlone)
{
    // With a umask of 022 a file created the ordinary way would get mode 0644, so a result of 0600
    // has to come from the store itself.
    const mode_t previous = ::umask(022);
    FileHistoryStore store = MakeStore();
    const auto entry = SaveNow(store, m_key, QByteArray("private content"));
    ::umask(previous);
    // Checked after the umask is back in place: it belongs to the whole process, and a failed
    // ASSERT would leave the test before restoring it.
    ASSERT_TRUE(entry);

    for (const QString &path : {PathOf(*entry), QDir(Root()).filePath(m_key + QStringLiteral("/document.json"))}) {
        SCOPED_TRACE(path.toStdString());
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600U);
    }
}

TEST_F(FileHistoryStoreTest, SavingTheNewestContentAgainOnlyMovesTheDocumentTime)
{
    FileHistoryStore store = MakeStore();
    const QString name = QStringLiteral("Report");
    ASSERT_TRUE(store.Save(m_key, name, std::nullopt, QStringLiteral("same"), QStringLiteral("opened")));
    m_now = m_now.addSecs(3600);

    // The different reason and the hour in between do not matter: content equal to the newest
    // snapshot gives no new entry.
    EXPECT_FALSE(store.Save(m_key, name, std::nullopt, QStringLiteral("same"), QStringLiteral("saved")));

    EXPECT_EQ(store.List(m_key).size(), 1u);
    const auto description = Description(m_key);
    // Collected in file order, so the comparison checks the order of the keys as well as their
    // presence.
    std::vector<std::string> keys;
    for (const auto &item : description.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Key", "DisplayName", "FilePath", "LastSnapshot"}));
    EXPECT_EQ(description["Key"], m_key.toStdString());
    // An absent path is written as an explicit null; the key is not left out.
    EXPECT_TRUE(description["FilePath"].is_null());
    // The clock went from 10:00 to 11:00, so the time moved although no snapshot was added. It is
    // written with seven fraction digits and a numeric offset.
    EXPECT_EQ(description["LastSnapshot"], "2026-03-14T11:00:00.2500000+00:00");
}

TEST_F(FileHistoryStoreTest, ContentSeenBeforeMovesItsOldSnapshotInsteadOfStoringItTwice)
{
    FileHistoryStore store = MakeStore();
    const auto first = SaveNow(store, m_key, "content A", QStringLiteral("opened"));
    ASSERT_TRUE(SaveNow(store, m_key, "content B"));
    const auto third = SaveNow(store, m_key, "content A", QStringLiteral("saved"));

    ASSERT_TRUE(first && third);
    const auto entries = store.List(m_key);
    // Asserted because both entries are indexed below; a shorter list would be read out of bounds.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], *third);
    EXPECT_EQ(third->Reason, QStringLiteral("saved"));
    // The saves happen at 0, 60 and 120 seconds, so the entry for content A now carries the time
    // and reason of the third save and stands before content B.
    EXPECT_EQ(third->Time, start.addSecs(120));
    EXPECT_FALSE(QFile::exists(PathOf(*first)));
    EXPECT_EQ(store.LoadBytes(*third), QByteArray("content A"));
    EXPECT_EQ(store.LoadBytes(entries[1]), QByteArray("content B"));
}

TEST_F(FileHistoryStoreTest, ReasonsAreReducedToSafeCharacters)
{
    struct Case {
        const char *Name;
        QString Reason;
        QString Stored;
    };
    // Letters become lower case, and blanks and punctuation are dropped, while digits and the
    // hyphen stay. The underscore must go because it separates the parts of a snapshot name. A
    // reason that loses all its characters is stored as an empty one.
    const Case cases[] = {
        {"CapitalsBlankAndMark", QStringLiteral("Before Restore!"), QStringLiteral("beforerestore")},
        {"UnderscoreCannotSplitTheName", QStringLiteral("auto_save-2"), QStringLiteral("autosave-2")},
        {"NothingLeft", QStringLiteral("!?_ "), QString()},
    };
    FileHistoryStore store = MakeStore();
    int version = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter makes the content differ from case to case; equal content would return no
        // entry and hide what became of the reason.
        const auto entry = SaveNow(store, m_key, QByteArray::number(++version), c.Reason);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Reason, c.Stored);
        // List has to read the reason back from the file name, so this also proves that the name
        // can still be split when the reason is empty.
        EXPECT_EQ(store.List(m_key).front(), *entry);
    }
}

TEST_F(FileHistoryStoreTest, ForeignFilesAreNotListedAndOnlySnapshotNamesCountForTheBudget)
{
    // A limit of one makes the second save delete the first snapshot, and that clean-up must leave
    // the foreign files alone.
    FileHistoryStore store = MakeStore(1);
    ASSERT_TRUE(SaveNow(store, m_key, "v1"));
    const QDir folder(QDir(Root()).filePath(m_key));
    // These names each break the pattern in one place. They are dated 2020, so if one were taken
    // for a snapshot it would be the oldest and the first to be deleted.
    const QStringList foreign{
        QStringLiteral("20200101T000000000Z_change_0123456789abcdef_2.snapshot"),     // wrong suffix
        QStringLiteral("20200101T000000000Z_change_0123456789abcdef.snapshot.gz"),    // three parts
        QStringLiteral("20201301T000000000Z_change_0123456789abcdef_2.snapshot.gz"),  // month 13
        QStringLiteral("20200101T000000000Z_change_0123456789abcdef_+2.snapshot.gz"), // signed size
        QStringLiteral("20200101T000000000Z_change_0123456789abcdef_2x.snapshot.gz"), // not a number
        QStringLiteral("20200101T000000000Z_change_0123456789abcdef_2.SNAPSHOT.GZ"),  // other letter case
    };
    for (const QString &name : foreign) {
        WriteFile(folder.filePath(name), "x");
    }

    ASSERT_TRUE(SaveNow(store, m_key, "v2"));
    const auto entries = store.List(m_key);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(store.LoadBytes(entries[0]), QByteArray("v2"));
    for (const QString &name : foreign) {
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    }
    // Each foreign file holds a single byte. The budget goes by the ending alone, so the four
    // malformed names with the exact suffix add 4 bytes, while the wrong suffix and the capital
    // letters add none.
    EXPECT_EQ(store.TotalBytes(), QFileInfo(PathOf(entries[0])).size() + 4); // four of them end in ".snapshot.gz"
}

TEST_F(FileHistoryStoreTest, KeepsTheNewestSnapshotsUpToTheLimitPerDocument)
{
    FileHistoryStore store = MakeStore(3);
    std::vector<HistoryEntry> saved;
    for (const char *content : {"one", "two", "three", "four"}) {
        // Dereferencing is fine here because the four contents differ, so each save yields an
        // entry.
        saved.push_back(*SaveNow(store, m_key, content));
    }
    // With a limit of three, the fourth save pushes out "one". The list runs from newest to
    // oldest.
    EXPECT_EQ(store.List(m_key), (std::vector<HistoryEntry>{saved[3], saved[2], saved[1]}));
}

TEST_F(FileHistoryStoreTest, BudgetDeletesOldestFirstAcrossDocumentsButNeverALastSnapshot)
{
    const QString other = FileHistoryStore::KeyFor(QStringLiteral("/docs/Other.pdf"));
    // Noise of 600 bytes stays about 620 bytes compressed: three fit in 2,000 bytes, four do not.
    FileHistoryStore store = MakeStore(100, 2000);
    const auto first = SaveNow(store, m_key, Noise(600, 1));
    const auto second = SaveNow(store, other, Noise(600, 2));
    const auto third = SaveNow(store, m_key, Noise(600, 3));
    const auto fourth = SaveNow(store, other, Noise(600, 4));

    // Four snapshots come to about 2,480 bytes. Deleting the oldest, the first one of m_key,
    // brings that to about 1,860, so the other document keeps both of its own.
    EXPECT_EQ(store.List(m_key), std::vector<HistoryEntry>{*third});
    EXPECT_EQ(store.List(other), (std::vector<HistoryEntry>{*fourth, *second}));
    EXPECT_LE(store.TotalBytes(), 2000);

    // A budget below one snapshot leaves every document exactly its newest one.
    FileHistoryStore tight = MakeStore(100, 10);
    // The requested 10 bytes are raised to the smallest budget the store accepts.
    EXPECT_EQ(tight.MaxTotalBytes(), 1024);
    // About 1,860 bytes are already stored and some 2,000 more arrive. The older snapshot of each
    // document goes, and the two newest stay although together they still exceed 1,024 bytes.
    const auto fifth = SaveNow(tight, m_key, Noise(2000, 5));
    EXPECT_EQ(tight.List(m_key), std::vector<HistoryEntry>{*fifth});
    EXPECT_EQ(tight.List(other), std::vector<HistoryEntry>{*fourth});
}

TEST_F(FileHistoryStoreTest, OldAutosavesAreThinnedToOnePerHourAndDay)
{
    FileHistoryStore store = MakeStore();
    const QDateTime twoDaysAgo = start.addDays(-2);
    const auto at = [&](int hour, int minute) { return QDateTime(twoDaysAgo.date(), QTime(hour, minute), Qt::UTC); };
    // Passing an explicit time places a save in the past while m_now stays at start. The contents
    // differ, so a save returns an entry and can be dereferenced.
    const auto save = [&](const char *content, const QString &reason, const QDateTime &time) {
        return *store.SaveBytes(m_key, std::nullopt, std::nullopt, content, reason, time);
    };
    const QString autosave = QString::fromLatin1(FileHistoryStore::AutosaveReason);
    // Two autosaves of the same day, two days back: only the later one, at 10:40, survives. The
    // two manual saves after it share its hour and are both kept, as thinning applies to
    // autosaves.
    save("a", autosave, at(10, 5));
    const HistoryEntry kept = save("b", autosave, at(10, 40));
    const HistoryEntry manual1 = save("c", QStringLiteral("saved"), at(10, 45));
    const HistoryEntry manual2 = save("d", QStringLiteral("saved"), at(10, 50));
    // Three hours and ten minutes before 10:00 is 06:50, and the next save falls at 06:59. Both
    // lie in the same hour of the current day, so only the later one stays.
    save("e", autosave, start.addSecs(-3 * 3600 - 600));
    const HistoryEntry hourly = save("f", autosave, start.addSecs(-3 * 3600 - 60));
    // These fall at 09:10 and 09:50, also within one hour, but both are less than an hour old and
    // so are not thinned yet.
    const HistoryEntry recent1 = save("g", autosave, start.addSecs(-50 * 60));
    const HistoryEntry recent2 = save("h", autosave, start.addSecs(-10 * 60));
    const HistoryEntry now = save("i", QStringLiteral("saved"), start);

    EXPECT_EQ(store.List(m_key), (std::vector<HistoryEntry>{now, recent2, recent1, hourly, manual2, manual1, kept}));
}

TEST_F(FileHistoryStoreTest, KeysFollowTheExactFullPathOrTheUntitledId)
{
    const QString full = QDir::current().filePath(QStringLiteral("docs/Report.pdf"));
    struct Case {
        const char *Name;
        QString First;
        QString Second;
        bool Same;
    };
    // A relative path is resolved against the current folder and its dot segments are removed
    // before the key is made, with letter case kept. Text beginning with "untitled:" is an id, so
    // it must not share a key with a file of that name.
    const Case cases[] = {
        {"RelativeAndFull", QStringLiteral("docs/Report.pdf"), full, true},
        {"DotSegments", QStringLiteral("docs/../docs/./Report.pdf"), full, true},
        {"LetterCase", full, QDir::current().filePath(QStringLiteral("docs/report.pdf")), false},
        {"UntitledIds", QStringLiteral("untitled:1"), QStringLiteral("untitled:2"), false},
        {"UntitledIsNotAPath", QStringLiteral("untitled:1"), QDir::current().filePath(QStringLiteral("untitled:1")),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString key = FileHistoryStore::KeyFor(c.First);
        // The key doubles as a folder name, so its form is pinned to 24 lower-case hex digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(key).hasMatch());
        EXPECT_EQ(key == FileHistoryStore::KeyFor(c.Second), c.Same);
    }
    EXPECT_THROW((void)FileHistoryStore::KeyFor(QString()), ArgumentException);
}

TEST_F(FileHistoryStoreTest, ConstructionRaisesLimitsAndRefusesABlankRoot)
{
    const FileHistoryStore store(Root(), 0, 10);
    EXPECT_EQ(store.MaxPerDocument(), 1);
    EXPECT_EQ(store.MaxTotalBytes(), 1024);
    EXPECT_FALSE(QFileInfo::exists(Root())) << "the root is made by the first save";
    // Caught by hand instead of with EXPECT_THROW because the name of the rejected parameter is
    // checked too.
    try {
        FileHistoryStore blank(QStringLiteral("  "), 1, 1024);
        ADD_FAILURE() << "a blank root was accepted";
    } catch (const ArgumentException &error) {
        EXPECT_EQ(error.ParamName(), QStringLiteral("root"));
    }
}

TEST_F(FileHistoryStoreTest, DocumentsAreListedFromReadableDescriptionsNewestFirst)
{
    FileHistoryStore store = MakeStore();
    const QString other = FileHistoryStore::KeyFor(QStringLiteral("untitled:3"));
    ASSERT_TRUE(SaveNow(store, m_key, "report"));
    // Saved directly, as SaveNow would give the document a path. The clock has already moved on,
    // so this time is start plus 60 seconds.
    ASSERT_TRUE(store.SaveBytes(other, QStringLiteral("Untitled 3"), std::nullopt, "draft", QStringLiteral("change")));
    const QDir root(Root());
    ASSERT_TRUE(root.mkpath(QStringLiteral("damaged")));
    // Three folders that must be skipped without failing the whole listing: JSON that breaks off,
    // a key of the wrong type, and no description at all.
    WriteFile(root.filePath(QStringLiteral("damaged/document.json")), "{\"Key\": 5,");
    ASSERT_TRUE(root.mkpath(QStringLiteral("wrongtype")));
    WriteFile(root.filePath(QStringLiteral("wrongtype/document.json")), "{\"Key\": 5}");
    ASSERT_TRUE(root.mkpath(QStringLiteral("undescribed")));

    const std::vector<HistoryDocument> expected{
        {other, QStringLiteral("Untitled 3"), std::nullopt, start.addSecs(60)},
        {m_key, QStringLiteral("Report"), QStringLiteral("/docs/Report.pdf"), start},
    };
    EXPECT_EQ(store.Documents(), expected);
}

TEST_F(FileHistoryStoreTest, DamagedOrMissingSnapshotsFailToLoad)
{
    FileHistoryStore store = MakeStore();
    const auto entry = SaveNow(store, m_key, QByteArray("intact content ").repeated(100));
    ASSERT_TRUE(entry);
    const QByteArray intact = ReadFile(PathOf(*entry));

    struct Case {
        const char *Name;
        QByteArray Content;
    };
    // Removing the last 8 bytes takes away the checksum and length that end a gzip file. The
    // compressed data is still complete, so the loader has to notice the missing trailer and not
    // just data that stops early.
    const Case cases[] = {
        {"CutShort", intact.left(intact.size() / 2)},
        {"WithoutTrailer", intact.chopped(8)},
        {"NotGzip", "plain text"},
        {"Empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(PathOf(*entry), c.Content);
        EXPECT_THROW((void)store.LoadBytes(*entry), quorin::core::InvalidDataException);
    }
    // A missing file is reported with a different exception than a damaged one, so callers can
    // tell the two apart.
    QFile::remove(PathOf(*entry));
    EXPECT_THROW((void)store.LoadBytes(*entry), quorin::core::FileNotFoundException);
}

TEST_F(FileHistoryStoreTest, DeleteRemovesOneSnapshotAndClearTheWholeDocument)
{
    FileHistoryStore store = MakeStore();
    const auto older = SaveNow(store, m_key, "older");
    const auto newer = SaveNow(store, m_key, "newer");
    ASSERT_TRUE(older && newer);

    store.Delete(*older);
    EXPECT_EQ(store.List(m_key), std::vector<HistoryEntry>{*newer});
    EXPECT_NO_THROW(store.Delete(*older)) << "a snapshot already gone is no error";

    store.Clear(m_key);
    EXPECT_FALSE(QFileInfo::exists(QDir(Root()).filePath(m_key)));
    EXPECT_TRUE(store.List(m_key).empty());
    // Deleting a missing file is accepted while its document folder exists. After Clear the folder
    // itself is gone, and then Delete reports an error.
    EXPECT_THROW(store.Delete(*newer), quorin::core::IOException);
    EXPECT_NO_THROW(store.Clear(m_key));
}

TEST_F(FileHistoryStoreTest, KeysAndNamesCannotReachOutsideTheStore)
{
    FileHistoryStore store = MakeStore();
    const auto entry = SaveNow(store, m_key, "content");
    ASSERT_TRUE(entry);
    // This file lies beside the store's root, exactly where the crafted names below lead, so a
    // path that slipped through would hit an existing file.
    const QString outside = m_dir.filePath(QStringLiteral("keep.txt"));
    WriteFile(outside, "precious");

    EXPECT_THROW(store.Clear(QStringLiteral("..")), ArgumentException);
    EXPECT_THROW(store.SaveBytes(QStringLiteral("../escape"), std::nullopt, std::nullopt, "x", QString()),
                 ArgumentException);
    // First the file name climbs out of a valid document folder, then the key does so with a plain
    // file name. Both lead to keep.txt, so each part has to be checked on its own.
    HistoryEntry crafted = *entry;
    crafted.FileName = QStringLiteral("../../keep.txt");
    EXPECT_THROW(store.Delete(crafted), ArgumentException);
    crafted.DocumentKey = QStringLiteral("..");
    crafted.FileName = QStringLiteral("keep.txt");
    EXPECT_THROW(store.Delete(crafted), ArgumentException);

    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(PathOf(*entry)));
}

} // namespace
