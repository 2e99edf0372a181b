/*
 * Checks how string tables are parsed from JSON, named, found and loaded. Parsing is tested on
 * texts held in the code: what becomes an entry, what is ignored, and what is rejected with which
 * exact message. Loading adds files on top, with the culture taken from the file name, and the
 * last test lists the tables embedded under a library's resource folder and loads one of them. The
 * helpers turn a parse into a comparable message, a table into its key order and a depth into
 * nested JSON.
 */
#include "platform/core/Errors.h"
#include "platform/localization/StringTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::localization;

namespace {

// Folds success and failure into one string so that a single comparison covers both. Only
// InvalidDataException is caught; another exception type escapes and fails the test.
QString MessageOfParse(const QString &culture, const QString &json)
{
    try {
        (void)StringTable::Parse(culture, json);
    } catch (const InvalidDataException &error) {
        return error.Message();
    }
    return QStringLiteral("(parsed)");
}

// Keeps the order of Entries(), which lets a test check positions as well as names.
QStringList Keys(const StringTable &table)
{
    QStringList keys;
    for (const StringTable::Entry &entry : table.Entries()) {
        keys.append(entry.Key);
    }
    return keys;
}

QString Nested(int depth)
{
    // The root object is the first level, so Nested(64) holds 63 arrays. The depth must be at
    // least 2, as otherwise no value follows the colon. The arrays sit under a "$" property
    // because an ordinary key would be rejected for holding an array, whatever its depth.
    const qsizetype arrays = depth - 1; // inside the root object
    return QStringLiteral("{\"$comment\":") + QString(arrays, QLatin1Char('[')) + QString(arrays, QLatin1Char(']')) +
           QLatin1Char('}');
}

} // namespace

TEST(StringTableTest, ReadsTextsPluralsAndNotesWithCommentsAndTrailingCommas)
{
    const StringTable table = StringTable::Parse(QStringLiteral("de"), QStringLiteral(R"({
        // line comment, with a comma,
        "$comment": "ignored",
        "common.ok": "OK",
        /* block comment */
        "pdf.pages": { "ONE": "{0} Seite", "other": "{0} Seiten", "One": "eine Seite", },
        "common.ok": "Gut",
        "$other": 5,
    })"));

    EXPECT_EQ(table.Culture(), QStringLiteral("de"));
    EXPECT_TRUE(table.IsReviewed());
    // A repeated key keeps its first position and its last value; "$" properties are not entries.
    EXPECT_EQ(Keys(table), (QStringList{QStringLiteral("common.ok"), QStringLiteral("pdf.pages")}));
    EXPECT_EQ(*table.Find(QStringLiteral("common.ok")), LocalizedEntry::Plain(QStringLiteral("Gut")));
    // Keys are matched with regard to case, unlike the category names below, and a miss gives a
    // null pointer.
    EXPECT_EQ(table.Find(QStringLiteral("Common.OK")), nullptr);

    const LocalizedEntry *pages = table.Find(QStringLiteral("pdf.pages"));
    ASSERT_NE(pages, nullptr);
    // An entry is either a plain text or a set of plural forms, so a plural one has no text of its
    // own.
    EXPECT_FALSE(pages->Text().has_value());
    // Category names match without regard to case, and a repeated one keeps its place.
    const std::vector<PluralForm> expected = {{PluralCategory::One, QStringLiteral("eine Seite")},
                                              {PluralCategory::Other, QStringLiteral("{0} Seiten")}};
    EXPECT_EQ(pages->PluralForms(), expected);
    // Primary picks the Other form and not the first one, while AllTexts follows the order of the
    // forms.
    EXPECT_EQ(pages->Primary(), QStringLiteral("{0} Seiten"));
    EXPECT_EQ(pages->AllTexts(), (QStringList{QStringLiteral("eine Seite"), QStringLiteral("{0} Seiten")}));
}

TEST(StringTableTest, OnlyALiteralFalseMarksATableUnreviewed)
{
    struct Case {
        const char *Name;
        const char *Json;
        bool Reviewed;
    };
    // The JSON type counts as well as the value: the string "false" and the number 0 leave a table
    // reviewed. With a repeated property the last one decides in both directions.
    const Case cases[] = {
        {"Missing", R"({"a":"b"})", true},
        {"True", R"({"$reviewed":true})", true},
        {"StringFalse", R"({"$reviewed":"false"})", true},
        {"Zero", R"({"$reviewed":0})", true},
        {"False", R"({"$reviewed":false})", false},
        {"LastOneCounts", R"({"$reviewed":true,"$reviewed":false})", false},
        {"LastOneCountsBack", R"({"$reviewed":false,"$reviewed":null})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(StringTable::Parse(QStringLiteral("x"), QString::fromLatin1(c.Json)).IsReviewed(), c.Reviewed);
    }
}

TEST(StringTableTest, RejectsMalformedTablesWithTheirMessages)
{
    struct Case {
        const char *Name;
        const char *Json;
        const char *Message;
    };
    // The cases with a bad form also define "other", so the form alone causes the failure; a known
    // form with a number as its value gets the same message as an unknown name. Columns count from
    // 1 and give the last character read: the truncated text has five characters and reports
    // column 5, while an empty text still reports column 1.
    const Case cases[] = {
        {"ArrayRoot", R"(["a"])", "String table 'fr' must be a JSON object."},
        {"StringRoot", R"("a")", "String table 'fr' must be a JSON object."},
        {"NumberEntry", R"({"a":1})", "String table 'fr': key 'a' must be a string or plural object."},
        {"ArrayEntry", R"({"a":["x"]})", "String table 'fr': key 'a' must be a string or plural object."},
        {"NullEntry", R"({"a":null})", "String table 'fr': key 'a' must be a string or plural object."},
        {"UnknownForm", R"({"n":{"several":"x","other":"y"}})",
         "String table 'fr': key 'n' has invalid plural form 'several'."},
        {"NumberForm", R"({"n":{"one":1,"other":"y"}})", "String table 'fr': key 'n' has invalid plural form 'one'."},
        {"NoOther", R"({"n":{"one":"x"}})", "String table 'fr': plural key 'n' must define 'other'."},
        {"EmptyPlural", R"({"n":{}})", "String table 'fr': plural key 'n' must define 'other'."},
        // The position is where the parser stopped: the end of the unexpected "c".
        {"SyntaxError", "{\n  \"a\": \"b\"\n  \"c\": \"d\"\n}",
         "String table 'fr' is not valid JSON (line 3, column 5)."},
        {"Truncated", R"({"a":)", "String table 'fr' is not valid JSON (line 1, column 5)."},
        {"Empty", "", "String table 'fr' is not valid JSON (line 1, column 1)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOfParse(QStringLiteral("fr"), QString::fromLatin1(c.Json)), QString::fromUtf8(c.Message));
    }
}

TEST(StringTableTest, LimitsNestingToSixtyFourLevels)
{
    // The two sides of the limit: 64 levels parse and one more is refused.
    EXPECT_EQ(MessageOfParse(QStringLiteral("en"), Nested(64)), QStringLiteral("(parsed)"));
    EXPECT_EQ(MessageOfParse(QStringLiteral("en"), Nested(65)),
              QStringLiteral("String table 'en' is nested deeper than 64 levels."));
    // Far deeper documents fail the same way instead of exhausting anything.
    EXPECT_EQ(MessageOfParse(QStringLiteral("en"), Nested(100000)),
              QStringLiteral("String table 'en' is nested deeper than 64 levels."));
}

TEST(StringTableTest, LoadsAFileTakingItsCultureFromTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Strings.zh-Hans.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF{\"common.ok\": \"\xE7\xA1\xAE\xE5\xAE\x9A\"}"); // a byte-order mark is honoured
    // Closing flushes the buffered bytes, without which Load could read an empty file.
    file.close();

    const StringTable table = StringTable::Load(path);
    EXPECT_EQ(table.Culture(), QStringLiteral("zh-Hans"));
    EXPECT_EQ(table.Find(QStringLiteral("common.ok"))->Primary(), QString::fromUtf8("确定"));

    // A proper table name without a file behind it is an I/O error. The next name does not exist
    // either but fails as a bad argument, so the name is checked before the file is opened.
    EXPECT_THROW((void)StringTable::Load(dir.filePath(QStringLiteral("Strings.de.json"))), IOException);
    EXPECT_THROW((void)StringTable::Load(dir.filePath(QStringLiteral("table.json"))), ArgumentException);
}

TEST(StringTableTest, TakesTheCultureOnlyFromProperTableNames)
{
    struct Case {
        const char *Name;
        const char *FileName;
        std::optional<QString> Culture;
    };
    // Prefix and suffix must match in exact case, and the part between them must not be empty. The
    // culture is returned as spelled, without being checked against known cultures here.
    const Case cases[] = {
        {"Plain", "Strings.en.json", QStringLiteral("en")},
        {"Region", "Strings.de-CH.json", QStringLiteral("de-CH")},
        {"NoCulture", "Strings.json", std::nullopt},
        {"EmptyCulture", "Strings..json", std::nullopt},
        {"PrefixCase", "strings.en.json", std::nullopt},
        {"SuffixCase", "Strings.en.JSON", std::nullopt},
        {"OtherFile", "Icons.en.json", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(StringTable::CultureOfFileName(QString::fromLatin1(c.FileName)), c.Culture);
    }
}

TEST(StringTableTest, ListsALibrarysEmbeddedTablesByName)
{
    const QString folder = StringResourceFolder(QStringLiteral("localization-test-product"));
    EXPECT_EQ(folder, QStringLiteral(":/strings/localization-test-product"));
    // The result holds full paths in sorted order, ready to be passed to Load.
    EXPECT_EQ(StringTable::EmbeddedTables(folder),
              (QStringList{folder + QStringLiteral("/Strings.DE.json"), folder + QStringLiteral("/Strings.en.json")}));
    // Load keeps the file's spelling "DE"; joining it with "de" is left to Localizer.
    EXPECT_EQ(StringTable::Load(StringTable::EmbeddedTables(folder).at(0)).Culture(), QStringLiteral("DE"));

    // A folder that is not embedded means the library's resources were never linked.
    EXPECT_THROW((void)StringTable::EmbeddedTables(StringResourceFolder(QStringLiteral("not-linked"))),
                 ArgumentException);
    EXPECT_THROW((void)StringTable::EmbeddedTables(QString()), ArgumentException);
}
