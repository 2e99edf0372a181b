/*
 * Checks how the OCR settings are kept in ocr.json: what is read from good and damaged files, what
 * exactly a save writes, and what is left in the folder afterwards. Tests write raw bytes with
 * WriteFile, go through the store, and read the bytes back with ReadFile, so the format is checked
 * apart from the store's own reading. Loading leaves the file alone; saving replaces it and first
 * moves an unreadable one aside. Every test has its own temporary folder.
 */
#include "app/Ocr/OcrStore.h"

#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::OcrSettings;
using lumivelle::OcrStore;
using vellix::testing::AwaitInTest;
using vellix::testing::CapturingLogger;

namespace {

class OcrStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The folder is made here because the store's folder does not exist at the start. The file is
    // closed when this returns, so the content is on hand for the store to read.
    void WriteFile(const QByteArray &content) const
    {
        QDir().mkpath(m_folder);
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A file that cannot be opened gives the same empty result as an empty file.
    [[nodiscard]] QByteArray ReadFile() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // Only named here, not created, so that a test can tell whether loading creates it. The order
    // of these members matters: each path is built from the one before, and the store takes the
    // folder and the logger.
    QString m_folder = m_dir.filePath(QStringLiteral("data/pdf/ocr"));
    QString m_file = m_folder + QStringLiteral("/ocr.json");
    // Gives bare file names, which callers join with the folder. Hidden files are listed too, so
    // none is missed.
    [[nodiscard]] QStringList SetAsideFiles() const
    {
        return QDir(m_folder).entryList({QStringLiteral("ocr.json.unreadable-*")}, QDir::Files | QDir::Hidden);
    }

    std::shared_ptr<CapturingLogger> m_logger = std::make_shared<CapturingLogger>();
    OcrStore m_store {m_folder, m_logger};
};

// A path or list that is absent (nullopt) is not the same as an empty one: the first is saved as
// null, the second is the default.
OcrSettings Settings(std::optional<QString> path, std::optional<QStringList> languages, int dpi)
{
    OcrSettings settings;
    settings.TesseractPath = std::move(path);
    settings.Languages = std::move(languages);
    settings.Dpi = dpi;
    return settings;
}

TEST_F(OcrStoreTest, AMissingFileGivesTheDefaultsAndCreatesNothing)
{
    EXPECT_EQ(m_store.Load(), (Settings(QString(), QStringList(), 300)));
    EXPECT_EQ(m_store.ModelFolder(), m_folder + QStringLiteral("/tessdata"));
    // Asking for the settings and the model folder must not leave an empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

TEST_F(OcrStoreTest, ReadsStrictlyAndFallsBackToTheDefaultsOnAnyFault)
{
    const OcrSettings defaults;
    struct Case {
        const char *Name;
        QByteArray Content;
        OcrSettings Expected;
    };
    // One fault anywhere discards the whole file: a quoted dpi also loses the valid "deu" beside
    // it. A member that is left out keeps its default, but an explicit null is kept as null. The
    // dpi must be a plain whole number that fits 32 bits: 2147483648 is one too many, while
    // -2147483648 just fits. That limit is written as -2147483647 - 1 because 2147483648 by itself
    // is no int in C++.
    const Case cases[] = {
        {"Null", "null", defaults},
        {"EmptyObject", "{}", defaults},
        {"DpiOnly", R"({"dpi":200})", Settings(QString(), QStringList(), 200)},
        {"NameCaseMatters", R"({"Dpi":200,"TesseractPath":"/x"})", defaults},
        {"AnyOrderUnknownSkipped",
            "\xEF\xBB\xBF { \"languages\" : [\"deu\",\"eng\"], \"extra\": {\"a\": [1]}, \"tesseractPath\": "
            "\"/opt/t\\u00e9s\\/tesseract\", \"dpi\": 400 }\n",
            Settings(
                QStringLiteral("/opt/tés/tesseract"), QStringList {QStringLiteral("deu"), QStringLiteral("eng")}, 400)},
        {"NullMembers", R"({"tesseractPath":null,"languages":null})", Settings(std::nullopt, std::nullopt, 300)},
        {"QuotedDpi", R"({"dpi":"300","languages":["deu"]})", defaults},
        {"FractionDpi", R"({"dpi":300.5,"languages":["deu"]})", defaults},
        {"ExponentDpi", R"({"dpi":3e2})", defaults},
        {"DpiOutOfRange", R"({"dpi":2147483648})", defaults},
        {"DpiAtTheLimit", R"({"dpi":-2147483648})", Settings(QString(), QStringList(), -2147483647 - 1)},
        {"Comment", "{\"dpi\":200 // two hundred\n}", defaults},
        {"TrailingComma", R"({"dpi":200,})", defaults},
        {"WrongLanguagesType", R"({"languages":"eng"})", defaults},
        {"NumberInLanguages", R"({"languages":["eng",1]})", defaults},
        {"NotAnObject", R"(["eng"])", defaults},
        {"Truncated", R"({"dpi":2)", defaults},
        {"InvalidUtf8", "{\"tesseractPath\":\"\xff\"}", defaults},
        {"Empty", "", defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(c.Content);
        EXPECT_EQ(m_store.Load(), c.Expected);
        EXPECT_EQ(ReadFile(), c.Content) << "a wrong file is left as it was";
    }
}

TEST_F(OcrStoreTest, SavesOneCompactLineAndReadsItBack)
{
    // The quotes and the backslash in the path must be escaped on writing and come back unchanged.
    const OcrSettings settings = Settings(QStringLiteral("/opt/My Tools/\"t\"\\tesseract"),
        QStringList {QStringLiteral("chi_sim"), QStringLiteral("eng")}, 400);
    AwaitInTest(m_store.SaveAsync(settings));
    EXPECT_EQ(ReadFile(),
        QByteArray(R"({"tesseractPath":"/opt/My Tools/\"t\"\\tesseract","languages":["chi_sim","eng"],"dpi":400})"));
    EXPECT_EQ(m_store.Load(), settings);
    // The mask keeps only the read rights of the group and of others, and none may be left.
    EXPECT_EQ(QFileInfo(m_folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const OcrSettings nulls = Settings(std::nullopt, std::nullopt, 300);
    AwaitInTest(m_store.SaveAsync(nulls));
    EXPECT_EQ(ReadFile(), QByteArray(R"({"tesseractPath":null,"languages":null,"dpi":300})"));
    EXPECT_EQ(m_store.Load(), nulls);
    // The second save replaced a readable file, so neither a temporary file nor a copy set aside
    // may remain.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("ocr.json")});
}

TEST_F(OcrStoreTest, AFailedSaveFailsItsTaskAndLeavesNoPartialFile)
{
    // A folder where the file should be: the move into place fails.
    QDir().mkpath(m_file + QStringLiteral("/inside"));
    EXPECT_ANY_THROW(AwaitInTest(m_store.SaveAsync(OcrSettings())));
    // The listing leaves out folders, so an empty result means that no temporary file was left by
    // the failed save.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(m_file + QStringLiteral("/inside")));
}

TEST_F(OcrStoreTest, LocatesTheSavedProgramOrFallsBackToTheSearch)
{
    const QString folder = m_dir.filePath(QStringLiteral("tools"));
    QDir().mkpath(folder);
    QFile program(folder + QStringLiteral("/tesseract"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // The owner's right to execute is set so that the file can pass for a program.
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    // The saved path may name a folder; the program inside it is then found.
    EXPECT_EQ(OcrStore::Locate(Settings(folder, QStringList(), 300)), program.fileName());
    // What the search finds depends on the machine, so the result is not checked itself but used
    // as the measure for the next two calls: no path and a path that does not exist must both lead
    // to it.
    const std::optional<QString> searched = OcrStore::Locate(Settings(QString(), QStringList(), 300));
    EXPECT_EQ(OcrStore::Locate(Settings(std::nullopt, std::nullopt, 300)), searched);
    EXPECT_EQ(OcrStore::Locate(Settings(m_dir.filePath(QStringLiteral("gone")), QStringList(), 300)), searched);
}

} // namespace

TEST_F(OcrStoreTest, AFileThatDoesNotReadIsMovedAsideBeforeASaveReplacesIt)
{
    const OcrSettings settings = Settings(QString(), QStringList {QStringLiteral("deu")}, 200);
    // One content is text that breaks off before the closing brace, the other is not valid UTF-8.
    for (const QByteArray &damaged : {QByteArray(R"({"dpi":"300")"), QByteArray("\xff\xfe garbage")}) {
        SCOPED_TRACE(damaged.toStdString());
        // Clears what the round before set aside, so that the single file counted below comes from
        // this round.
        for (const QString &aside : SetAsideFiles()) {
            QFile::remove(QDir(m_folder).filePath(aside));
        }
        WriteFile(damaged);
        AwaitInTest(m_store.SaveAsync(settings));
        EXPECT_EQ(m_store.Load(), settings);
        const QStringList aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QDir(m_folder).filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged) << "what the user had is kept as it was";
    }
    // The user's old settings no longer apply after this, so the log must name the file they were
    // moved to.
    ASSERT_FALSE(m_logger->Records().empty());
    EXPECT_TRUE(m_logger->Records().back().Message.contains(QStringLiteral("ocr.json.unreadable-")));

    // A readable file is simply replaced.
    AwaitInTest(m_store.SaveAsync(Settings(QString(), QStringList(), 400)));
    // The one file is still that of the last damaged round; this save added none.
    EXPECT_EQ(SetAsideFiles().size(), 1);
}
