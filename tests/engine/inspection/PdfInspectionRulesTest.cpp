/*
 * Pins the small rules behind PDF inspection: names for files, font and XMP text, page and word
 * counts, and the pass, warning or fail result of the document checks. The tests hand literal
 * values to these rules and compare exact results, so no PDF is opened; the UniquePath test alone
 * uses the disk, in a temporary folder. Tables of cases run in a loop with SCOPED_TRACE, which
 * puts the case name into a failure message. The results of Checks are read by index, so their
 * order is part of what is tested.
 */
#include "engine/inspection/PdfInspectionRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::inspection;

TEST(PdfInspectionRulesTest, SafeNameKeepsOnlyAPortableLastComponent)
{
    struct Case {
        const char *Name;
        QString Input;
        QString Expected;
    };
    // Both kinds of slash separate folders, whatever the platform. A forbidden or control
    // character becomes one underscore each, so the five in ?"<>| give five. Spaces and dots are
    // trimmed from both ends, even when mixed, and a name with nothing left falls back to "file".
    // The length is cut at 120 characters.
    const Case cases[] = {
        {"Plain", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {"SlashPath", QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {"BackslashPath", QStringLiteral("C:\\Users\\x\\notes.txt"), QStringLiteral("notes.txt")},
        {"ForbiddenCharacters", QStringLiteral("a:b*c?\"<>|.txt"), QStringLiteral("a_b_c_____.txt")},
        {"ControlCharacters", QStringLiteral("tab\tname\x01.txt"), QStringLiteral("tab_name_.txt")},
        {"SpacesAndDotsTrimmed", QStringLiteral("  .hidden. "), QStringLiteral("hidden")},
        {"OnlyDots", QStringLiteral(".."), QStringLiteral("file")},
        {"Empty", QString(), QStringLiteral("file")},
        {"TrailingSeparator", QStringLiteral("folder/"), QStringLiteral("file")},
        {"LongNameCut", QString(200, QLatin1Char('n')), QString(120, QLatin1Char('n'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SafeName(c.Input), c.Expected);
    }
}

// The number starts at 2 and goes before the extension, or at the end when there is none. With
// report.pdf and report (2).pdf present, the next free name is report (3).pdf.
TEST(PdfInspectionRulesTest, UniquePathCountsUpPastExistingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening for writing is enough to create the file; its content plays no part. The lambda
    // returns nothing, which ASSERT_TRUE requires.
    const auto touch = [&dir](const QString &name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // This must come before the first touch, as it covers the case of a name that is still free
    // and is returned unchanged.
    EXPECT_EQ(UniquePath(dir.path(), QStringLiteral("report.pdf")), dir.filePath(QStringLiteral("report.pdf")));
    touch(QStringLiteral("report.pdf"));
    touch(QStringLiteral("report (2).pdf"));
    touch(QStringLiteral("README"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.d")));
    EXPECT_EQ(UniquePath(dir.path(), QStringLiteral("report.pdf")), dir.filePath(QStringLiteral("report (3).pdf")));
    EXPECT_EQ(UniquePath(dir.path(), QStringLiteral("README")), dir.filePath(QStringLiteral("README (2)")));
    // Only files are tested: a folder of that name does not move the name on.
    EXPECT_EQ(UniquePath(dir.path(), QStringLiteral("folder.d")), dir.filePath(QStringLiteral("folder.d")));
}

TEST(PdfInspectionRulesTest, SubsetPrefixesAreDropped)
{
    struct Case {
        const char *Name;
        QString Input;
        QString Expected;
    };
    // A prefix is exactly six capital letters and a plus, with at least one character after it.
    // "ABCDEF+" is kept because dropping the prefix would leave no name, and in "ABCDE+Arial" the
    // plus comes after five letters.
    const Case cases[] = {
        {"Subset", QStringLiteral("ABCDEF+Helvetica"), QStringLiteral("Helvetica")},
        {"ShortestSubset", QStringLiteral("ABCDEF+A"), QStringLiteral("A")},
        {"NothingAfterPlus", QStringLiteral("ABCDEF+"), QStringLiteral("ABCDEF+")},
        {"LowerCaseTag", QStringLiteral("ABCDEf+Arial"), QStringLiteral("ABCDEf+Arial")},
        {"PlusElsewhere", QStringLiteral("ABCDE+Arial"), QStringLiteral("ABCDE+Arial")},
        {"Plain", QStringLiteral("Times-Roman"), QStringLiteral("Times-Roman")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WithoutSubsetPrefix(c.Input), c.Expected);
    }
}

TEST(PdfInspectionRulesTest, ReadsXmpValuesInBothFormsAndTheTitle)
{
    // The attribute form, with one value in double quotes and one in single quotes. The title
    // carries a named and a hexadecimal character reference, both of which must be decoded, and
    // outer spaces that must go.
    const QString attributes = QStringLiteral(
        "<rdf:Description pdfaid:part=\"2\" pdfaid:conformance='b'/><dc:title><rdf:Alt>"
        "<rdf:li xml:lang=\"x-default\"> Fish &amp; Chips &#x263A; </rdf:li></rdf:Alt></dc:title>");
    // The element form, with spaces around a value, line breaks between the tags and an rdf:li
    // without a language. The line break inside the title is part of the text and survives the
    // trimming.
    const QString elements = QStringLiteral("<pdfaid:part> 3 </pdfaid:part><pdfaid:conformance>a</pdfaid:conformance>"
                                            "<dc:title>\n<rdf:Alt>\n<rdf:li>Line\nbreak</rdf:li></rdf:Alt></dc:title>");
    EXPECT_EQ(XmpValue(attributes, QStringLiteral("pdfaid:part")), QStringLiteral("2"));
    EXPECT_EQ(XmpValue(attributes, QStringLiteral("pdfaid:conformance")), QStringLiteral("b"));
    EXPECT_EQ(XmpValue(elements, QStringLiteral("pdfaid:part")), QStringLiteral("3"));
    EXPECT_EQ(XmpValue(elements, QStringLiteral("pdfaid:conformance")), QStringLiteral("a"));
    // An absent property gives an empty string. QString compares null and empty as equal, so this
    // does not tell the two apart.
    EXPECT_EQ(XmpValue(elements, QStringLiteral("pdfaid:amd")), QString());
    EXPECT_EQ(XmpTitle(attributes), QStringLiteral("Fish & Chips \u263A"));
    EXPECT_EQ(XmpTitle(elements), QStringLiteral("Line\nbreak"));
    EXPECT_EQ(XmpTitle(QStringLiteral("<dc:creator/>")), QString());
}

TEST(PdfInspectionRulesTest, TalliesPageSizesMostFrequentFirst)
{
    PageSizeTally tally;
    tally.Add(595.5, 842.5); // halves go to the even neighbour
    tally.Add(612, 792);
    // Sizes are rounded before they are compared: 612.4 x 791.6 becomes 612 x 792 and raises that
    // entry to 3 instead of starting one of its own.
    tally.Add(612.4, 791.6);
    tally.Add(612, 792);
    tally.Add(100, 100);
    // Of the two sizes seen once, 596 x 842 was added before 100 x 100 and is listed first.
    EXPECT_EQ(tally.Entries(), (QStringList{QStringLiteral("612 × 792 pt (3)"), QStringLiteral("596 × 842 pt (1)"),
                                            QStringLiteral("100 × 100 pt (1)")}));
}

TEST(PdfInspectionRulesTest, CountsWordsCharactersAndLettersOfAPage)
{
    // White space is not counted as a character: the 11 characters of the string give 9.
    const TextCounts digits = CountText(QStringLiteral("123 456 789"));
    EXPECT_EQ(digits.LettersAndDigits, 9);
    EXPECT_EQ(digits.Words, 3);
    EXPECT_EQ(digits.Characters, 9);
    // The line break and the no-break space both separate words, and "--" counts as one: Hello, /
    // world / -- / 10 / x make 5. Their lengths add up to 6 + 5 + 2 + 2 + 1 = 16 characters, of
    // which the comma and the two dashes are neither letters nor digits, leaving 13.
    const TextCounts mixed = CountText(QStringLiteral("  Hello,\r\nworld -- 10\u00A0x "));
    EXPECT_EQ(mixed.Words, 5);
    EXPECT_EQ(mixed.Characters, 16);
    EXPECT_EQ(mixed.LettersAndDigits, 13);
}

TEST(PdfInspectionRulesTest, ChecksFollowTheInspectedFacts)
{
    // Pairs each id with its status and keeps the order, so one comparison covers which checks
    // exist, where they stand and how they ended.
    const auto statuses = [](const std::vector<PdfCheck> &checks) {
        std::vector<std::pair<QString, PdfCheckStatus>> result;
        for (const PdfCheck &check : checks) {
            result.emplace_back(check.Id, check.Status);
        }
        return result;
    };
    using S = PdfCheckStatus;

    // A document without pages, fonts or fields passes the checks that look for bad items, since
    // there are none. Missing tags fail outright, while a missing language or title is just a
    // warning.
    PdfInspection empty;
    const std::vector<PdfCheck> none = Checks(empty, {});
    EXPECT_EQ(statuses(none), (std::vector<std::pair<QString, S>>{{QStringLiteral("tagged"), S::Fail},
                                                                 {QStringLiteral("language"), S::Warning},
                                                                 {QStringLiteral("title"), S::Warning},
                                                                 {QStringLiteral("text"), S::Pass},
                                                                 {QStringLiteral("fonts"), S::Pass},
                                                                 {QStringLiteral("fieldNames"), S::Pass},
                                                                 {QStringLiteral("bookmarks"), S::Pass}}));
    EXPECT_EQ(none[3].Detail, QStringLiteral("0"));

    PdfInspection rich;
    rich.Tagged = true;
    rich.Language = QStringLiteral("de");
    rich.Title = QStringLiteral("Bericht");
    rich.Pages = 20;
    // Two of 20 pages lack text, which is a warning; a failure needs all of them to lack it, as
    // tested at the end.
    rich.PagesWithoutText = {4, 9};
    for (const char *name : {"F1", "F2", "F3", "F4", "F5", "F6"}) {
        rich.Fonts.push_back(PdfFontInfo{QString::fromLatin1(name), false, 1});
    }
    // The embedded font goes in second place, not last, to show that fonts are filtered before the
    // list is cut to five. Cutting first would give F1 to F4 only; filtering first gives F1 to F5
    // and drops F6.
    rich.Fonts.insert(rich.Fonts.begin() + 1, PdfFontInfo{QStringLiteral("Embedded"), true, 1});
    // The expected detail is 2, for "a" and "c". The name "a" occurs twice but counts once, "b"
    // has a text of its own, and "ok" is exempt through its third value.
    const std::vector<FieldFacts> fields{{QStringLiteral("a"), {}, false},
                                         {QStringLiteral("a"), {}, false},
                                         {QStringLiteral("b"), QStringLiteral("Tip"), false},
                                         {QStringLiteral("ok"), {}, true},
                                         {QStringLiteral("c"), {}, false}};
    const std::vector<PdfCheck> checks = Checks(rich, fields);
    EXPECT_EQ(statuses(checks), (std::vector<std::pair<QString, S>>{{QStringLiteral("tagged"), S::Pass},
                                                                   {QStringLiteral("language"), S::Pass},
                                                                   {QStringLiteral("title"), S::Pass},
                                                                   {QStringLiteral("text"), S::Warning},
                                                                   {QStringLiteral("fonts"), S::Warning},
                                                                   {QStringLiteral("fieldNames"), S::Warning},
                                                                   {QStringLiteral("bookmarks"), S::Warning}}));
    EXPECT_EQ(checks[1].Detail, QStringLiteral("de"));
    EXPECT_EQ(checks[3].Detail, QStringLiteral("2"));
    EXPECT_EQ(checks[4].Detail, QStringLiteral("F1, F2, F3, F4, F5"));
    EXPECT_EQ(checks[5].Detail, QStringLiteral("2"));

    // Both remaining pages now lack text, so the text check, index 3, moves from warning to
    // failure. The same change to 2 pages serves the bookmark check, index 6.
    rich.PagesWithoutText = {1, 2};
    rich.Pages = 2;
    EXPECT_EQ(Checks(rich, {})[3].Status, S::Fail);
    EXPECT_EQ(Checks(rich, {})[6].Status, S::Pass); // fewer than 20 pages need no bookmarks
}
