/*
 * Holds pairs of string tables against each other through TranslationValidator::Validate and
 * compares the issues that come back with expected ones. The first test parses small JSON tables
 * written in the code, the second looks at placeholder extraction alone, and the last loads the
 * Strings.*.json files of the source tree and checks them against the English table in the same
 * folder. Issues are turned into lines of text before the comparison, so their order counts as
 * well as their content.
 */
#include "platform/localization/StringTable.h"
#include "platform/localization/TranslationValidator.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <map>

using namespace quorin::localization;

namespace {

StringTable Table(const char *culture, const char *json)
{
    // The JSON is decoded as UTF-8 because the tables below hold German, Arabic and Japanese text;
    // fromLatin1 would turn each byte of such a letter into a character of its own. The culture
    // codes are plain ASCII.
    return StringTable::Parse(QString::fromLatin1(culture), QString::fromUtf8(json));
}

const char *KindName(TranslationIssueKind kind)
{
    switch (kind) {
    case TranslationIssueKind::MissingKey:
        return "MissingKey";
    case TranslationIssueKind::ExtraKey:
        return "ExtraKey";
    case TranslationIssueKind::PlaceholderMismatch:
        return "PlaceholderMismatch";
    case TranslationIssueKind::MissingPluralForm:
        return "MissingPluralForm";
    case TranslationIssueKind::EmptyText:
        return "EmptyText";
    }
    // With no default label above, a compiler that checks enum switches can point out a kind added
    // later. A value outside the listed kinds ends up here.
    return "?";
}

// "key Kind: detail" lines, which make a failed comparison readable.
QStringList Describe(const std::vector<TranslationIssue> &issues)
{
    QStringList lines;
    for (const TranslationIssue &issue : issues) {
        const QString kind = QString::fromLatin1(KindName(issue.Kind));
        // The culture is not part of the line, so a test that cares about it has to check it
        // separately.
        lines.append(QStringLiteral("%1 %2: %3").arg(issue.Key, kind, issue.Detail));
    }
    return lines;
}

QStringList Lines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines) {
        out.append(QString::fromUtf8(line));
    }
    return out;
}

} // namespace

TEST(TranslationValidatorTest, ReportsEachKindOfProblem)
{
    struct Case {
        const char *Name;
        const char *Culture;
        const char *Reference;
        const char *Translation;
        // Lines in the order Validate must return them. For one key EmptyText comes before
        // PlaceholderMismatch, and ExtraKey follows the issues of the shared keys, even where the
        // extra key stands first in the JSON.
        QStringList Expected;
    };
    // Placeholder indexes are compared as text: {0}{2}{10} is listed as [0,10,2] because "10"
    // sorts before "2", and {01} does not match {1}. A format such as :N0 does not count. Two
    // blank forms of one plural entry give a single EmptyText issue.
    const Case cases[] = {
        {"IdenticalTables", "de", R"({"a": "{0} pages", "n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"a": "{0} pages", "n": {"one": "{0} page", "other": "{0} pages"}})", {}},
        {"MissingKeyIsCheckedNoFurther", "de", R"({"a": "{0} x", "b": "y"})", R"({"b": "z"})",
         Lines({"a MissingKey: Not translated."})},
        {"SamePlaceholders", "de", R"({"a": "{0} pages"})", R"({"a": "{0} Seiten"})", {}},
        {"MissingPlaceholder", "de", R"({"a": "{0} of {1} pages"})", R"({"a": "{0} Seiten"})",
         Lines({"a PlaceholderMismatch: Expected placeholders [0,1], found [0]."})},
        {"OnlyTheIndexCounts", "de", R"({"a": "{0} pages"})", R"({"a": "{0:N0} Seiten"})", {}},
        {"IndexesSortAsText", "de", R"({"a": "{0}{2}{10}"})", R"({"a": "{0}"})",
         Lines({"a PlaceholderMismatch: Expected placeholders [0,10,2], found [0]."})},
        {"IndexWrittenDifferently", "de", R"({"a": "{1}"})", R"({"a": "{01}"})",
         Lines({"a PlaceholderMismatch: Expected placeholders [1], found [01]."})},
        {"ExtraPlaceholder", "de", R"({"a": "Open"})", R"({"a": "{0} öffnen"})",
         Lines({"a PlaceholderMismatch: Expected placeholders [], found [0]."})},
        {"PolishPluralLacksManyAndFew", "pl", R"({"n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"n": {"one": "{0} strona", "other": "{0} strony"}})",
         Lines({"n MissingPluralForm: Missing plural form 'Many'.",
                "n MissingPluralForm: Missing plural form 'Few'."})},
        {"ArabicFormsMayOmitTheCount", "ar", R"({"n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"n": {"zero": "لا صفحات", "one": "صفحة", "two": "صفحتان",
                 "few": "{0} صفحات", "many": "{0} صفحة", "other": "{0} صفحة"}})",
         {}},
        {"PluralFormWithUnknownPlaceholder", "de", R"({"n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"n": {"one": "{1} Seite", "other": "{0} Seiten"}})",
         Lines({"n PlaceholderMismatch: Expected placeholders [0], found [1]."})},
        {"JapaneseNeedsOnlyOther", "ja", R"({"n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"n": {"other": "{0} ページ"}})", {}},
        {"PlainTextForAPluralEntry", "fr", R"({"n": {"one": "{0} page", "other": "{0} pages"}})",
         R"({"n": "{0} pages"})",
         Lines({"n MissingPluralForm: Missing plural form 'One'.",
                "n MissingPluralForm: Missing plural form 'Other'."})},
        {"BlankText", "de", R"({"a": "{0} pages"})", R"({"a": "   "})",
         Lines({"a EmptyText: Empty translation.", "a PlaceholderMismatch: Expected placeholders [0], found []."})},
        {"OneBlankPluralFormOnce", "de", R"({"n": {"one": "page", "other": "pages"}})",
         R"({"n": {"one": "", "other": " "}})", Lines({"n EmptyText: Empty translation."})},
        {"ExtraKeyComesLast", "de", R"({"a": "x", "b": "{0}"})", R"({"z": "extra", "a": "x", "b": "{1}"})",
         Lines({"b PlaceholderMismatch: Expected placeholders [0], found [1].",
                "z ExtraKey: Key does not exist in the reference table."})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The reference is parsed as English in every case, so differences in the required plural
        // forms come from the translation's culture: the same one/other reference calls for Many
        // and Few in "pl", while "ja" is content with Other alone.
        const std::vector<TranslationIssue> issues =
            TranslationValidator::Validate(Table("en", c.Reference), Table(c.Culture, c.Translation));
        EXPECT_EQ(Describe(issues), c.Expected);
        // An issue must carry the culture of the translation, not the "en" of the reference.
        for (const TranslationIssue &issue : issues) {
            EXPECT_EQ(issue.Culture, QString::fromLatin1(c.Culture));
        }
    }
}

TEST(TranslationValidatorTest, FindsPlaceholdersWithAnyDecimalDigits)
{
    using Set = std::set<QString>;
    // {1,5:N0} counts as 1, the repeated {0} appears once because the result is a set, and {x}, {}
    // and the unclosed {2 give nothing.
    EXPECT_EQ(TranslationValidator::Placeholders(QStringLiteral("{0} of {1,5:N0} {0} {x} {} {2")),
              (Set{QStringLiteral("0"), QStringLiteral("1")}));
    // The Arabic-Indic digit one is accepted as a digit and kept as written, not converted to "1".
    EXPECT_EQ(TranslationValidator::Placeholders(QString::fromUtf8("{١}")), Set{QString::fromUtf8("١")});
    EXPECT_TRUE(TranslationValidator::Placeholders(QStringLiteral("no placeholders")).empty());
}

// Every table the product ships must keep its placeholders and plural forms in step with the English
// table beside it, or a translated screen shows a wrong number or none. A key not yet translated is
// allowed, as it falls back to English; every other issue fails.
TEST(TranslationValidatorTest, ShippedTablesKeepPlaceholdersAndPluralForms)
{
    // QStringLiteral takes only a string literal, so the build must define VELLIX_SOURCE_DIR as a
    // quoted path.
    const QDir source(QStringLiteral(VELLIX_SOURCE_DIR));
    std::map<QString, QStringList> tablesByFolder;
    for (const QString &top : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The names are tested only at the top level; a folder called tests deeper in the tree is
        // still searched.
        if (top == QLatin1String("tests") || top.startsWith(QLatin1String("build"))) {
            continue; // test tables hold deliberate faults; build folders hold copies
        }
        QDirIterator files(source.filePath(top), {QStringLiteral("Strings.*.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            tablesByFolder[QFileInfo(path).absolutePath()].append(path);
        }
    }
    for (const auto &[folder, paths] : tablesByFolder) {
        SCOPED_TRACE(folder.toStdString());
        const QString referencePath = QDir(folder).filePath(QStringLiteral("Strings.en.json"));
        // The paths are compared as text, which works when VELLIX_SOURCE_DIR is absolute. A
        // failure here ends the whole test, so the folders that come later in the map are not
        // checked in that run.
        ASSERT_TRUE(paths.contains(referencePath)) << "every folder of tables needs its English reference";
        const StringTable reference = StringTable::Load(referencePath);
        // The list includes the English table, which is therefore compared with itself under the
        // same rule.
        for (const QString &path : paths) {
            const StringTable translation = StringTable::Load(path);
            for (const TranslationIssue &issue : TranslationValidator::Validate(reference, translation)) {
                EXPECT_EQ(issue.Kind, TranslationIssueKind::MissingKey)
                    << path.toStdString() << ": " << issue.Key.toStdString() << ": " << issue.Detail.toStdString();
            }
        }
    }
}
