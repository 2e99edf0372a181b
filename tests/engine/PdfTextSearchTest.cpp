/*
 * Checks text search on extracted page text, where line breaks, hyphens, ligatures and runs of
 * spaces differ from what a reader would type. Each row gives a text, a query and the spans
 * expected back. Spans count in the original text, not in a cleaned-up copy, so they can be longer
 * or shorter than the query.
 */
#include "engine/PdfTextSearch.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using Span = PdfTextSearch::Span;

// Occurrences are found as a reader reads the page, and each covers every character it was made of.
TEST(PdfTextSearchTest, FindsWordsAsTheyAreRead)
{
    struct Case {
        const char *Name;
        QString Text;
        QString Query;
        bool MatchCase;
        // Each span is a start and a length, in UTF-16 units of Text.
        std::vector<Span> Expected;
    };
    // In "the pat-\r\ntern is" the match starts at 4 and covers 3 letters, the hyphen, two
    // line-end characters and 4 letters: length 10. The ligature goes the other way: "file" has
    // four letters but covers only 3 characters. The row of punctuation marks guards against
    // folding case by flipping bit 0x20, which would turn "[" into "{". A query of only a soft
    // hyphen has nothing left to find and behaves like an empty one.
    const Case cases[] = {
        {"OneLine", QStringLiteral("a pattern here"), QStringLiteral("pattern"), false, {{2, 7}}},
        {"HyphenAtTheLineEnd", QStringLiteral("the pat-\r\ntern is"), QStringLiteral("pattern"), false, {{4, 10}}},
        {"HyphenThenSpacesAtTheLineEnd", QStringLiteral("pat- \r\n tern"), QStringLiteral("pattern"), false, {{0, 12}}},
        {"HyphenPdfiumMarked", QStringLiteral("the pat") + QChar(0xFFFE) + QStringLiteral("tern"),
            QStringLiteral("pattern"), false, {{4, 8}}},
        {"SoftHyphen", QStringLiteral("pat\u00ADtern"), QStringLiteral("pattern"), false, {{0, 8}}},
        {"HyphenInsideALineStays", QStringLiteral("pat-tern"), QStringLiteral("pattern"), false, {}},
        {"HyphenatedQueryInsideALine", QStringLiteral("a well-known fact"), QStringLiteral("well-known"), false,
            {{2, 10}}},
        {"LineBreakIsASpace", QStringLiteral("quick\r\nbrown"), QStringLiteral("quick brown"), false, {{0, 12}}},
        {"SpacesCollapse", QStringLiteral("quick   brown"), QStringLiteral("quick brown"), false, {{0, 13}}},
        {"Ligature", QStringLiteral("the \uFB01le"), QStringLiteral("file"), false, {{4, 3}}},
        {"CaseFolded", QStringLiteral("Pattern PATTERN"), QStringLiteral("pattern"), false, {{0, 7}, {8, 7}}},
        {"CaseFoldedBeyondAscii", QStringLiteral("\u00C4RGER \u0394\u0395\u039B\u03A4\u0391"),
            QStringLiteral("\u00E4rger \u03B4\u03B5\u03BB\u03C4\u03B1"), false, {{0, 11}}},
        {"OnlyLettersFold", QStringLiteral("@[\\]^"), QStringLiteral("`{|}~"), false, {}},
        {"CaseKept", QStringLiteral("Pattern pattern"), QStringLiteral("pattern"), true, {{8, 7}}},
        {"NoOverlaps", QStringLiteral("aaaa"), QStringLiteral("aa"), false, {{0, 2}, {2, 2}}},
        {"EmptyQuery", QStringLiteral("text"), QString(), false, {}},
        {"SoftHyphenOnlyQuery", QStringLiteral("text"), QStringLiteral("\u00AD"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfTextSearch::FindAll(c.Text, c.Query, c.MatchCase), c.Expected);
    }
}
