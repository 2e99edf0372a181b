/*
 * Reads page text, character boxes and search hits from PdfDocument. Real documents are compared
 * with Poppler's text output, while generated pages have a known layout, so positions and hit
 * counts can be worked out by hand. Several tests pass a PdfSearchTexts to Search, a store of page
 * texts owned by the caller that must not alter any result. Page ranges, the hit limit and
 * cancellation are checked on the same Search call.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfSearchTexts.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/PopplerWords.h"
#include "tests/support/TestSupport.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stop_token>
#include <utility>

using namespace quorin;
using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Lines of words repeated so that a page holds a known number of occurrences of "ab".
std::vector<TextPage> RepeatedPages(int pages, int linesPerPage, int perLine)
{
    QStringList words;
    for (int i = 0; i < perLine; ++i) {
        words.append(QStringLiteral("ab"));
    }
    TextPage page;
    for (int line = 0; line < linesPerPage; ++line) {
        page.Lines.append(words.join(QLatin1Char(' ')));
    }
    // Leaves 20 points for each line plus 72 points at the top and bottom: ten lines give a height
    // of 344.
    page.Height = 72 * 2 + linesPerPage * 20;
    return std::vector<TextPage>(static_cast<std::size_t>(pages), page);
}

class PdfDocumentTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<PdfDocument> Open(const std::vector<TextPage> &pages)
    {
        // The counter gives every document in a test its own file, text-1.pdf, text-2.pdf and so
        // on, so no call overwrites a file that an earlier document may still have open.
        return PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("text-%1.pdf").arg(++m_count), TextPdf(pages)));
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST_F(PdfDocumentTextTest, ReadsTheWordsPopplerReads)
{
    for (const char *relative : {"libtasn1-doc/libtasn1.pdf", "shared-mime-info/shared-mime-info-spec.pdf"}) {
        const QString path = RealPdf(m_dir, QString::fromLatin1(relative));
        const auto document = PdfDocument::Open(path);
        for (const int page : {1, 5, 12}) {
            SCOPED_TRACE(std::string(relative) + " page " + std::to_string(page));
            const QSet<QString> expected = WordsOf(PopplerPageText(path, page));
            const QSet<QString> ours = WordsOf(document->GetPageText(page));
            // Without enough expected words the comparison below could pass while testing next to
            // nothing.
            ASSERT_GT(expected.size(), 20);
            const QSet<QString> missing = expected - ours; // words poppler joins across a hyphenated line end
            // At most one word in twenty may be missing: of 100 expected words, 5 are tolerated
            // and 6 are not. Words that only the engine reports are not counted.
            EXPECT_LE(missing.size() * 20, expected.size()) << QStringList(missing.values()).join(u' ').toStdString();
        }
    }
}

TEST_F(PdfDocumentTextTest, GivesEveryCharacterABox)
{
    const auto document = Open({TextPage {{QStringLiteral("Hello world"), QStringLiteral("Second line")}}});
    const PdfPageText text = document->GetPageCharacters(0);
    // Boxes are looked up by character position below, so equal lengths must be certain first;
    // hence ASSERT and not EXPECT.
    ASSERT_EQ(text.Boxes.size(), static_cast<std::size_t>(text.Text.size()));
    EXPECT_EQ(text.Text, document->GetPageText(0));
    EXPECT_TRUE(text.Text.startsWith(QStringLiteral("Hello world"))) << text.Text.toStdString();
    const PdfRect &h = text.Boxes.front();
    EXPECT_NEAR(h.Left, 72, 2);
    EXPECT_GT(h.Top, h.Bottom);
    // Box coordinates grow upwards from the bottom of the page. The first line sits 72 points
    // below the top of a 792 point page, so the box's bottom is expected near 720.
    EXPECT_NEAR(h.Bottom, 792 - 72, 6);
    const qsizetype breakAt = text.Text.indexOf(QLatin1Char('\n'));
    ASSERT_GT(breakAt, 0);
    EXPECT_EQ(text.Boxes[static_cast<std::size_t>(breakAt)], PdfRect {}); // a generated line break has no box
}

TEST_F(PdfDocumentTextTest, HandsOutAHyphenAtALineEndAsAPlainHyphen)
{
    const auto document = Open({TextPage {{QStringLiteral("Fast decompres-"), QStringLiteral("sion of streams")}}});
    const QString text = document->GetPageText(0);
    const PdfPageText characters = document->GetPageCharacters(0);
    // Both ways of reading text are checked, since each must replace the special characters U+FFFE
    // and U+0002 with a plain hyphen.
    for (const QString &handedOut : {text, characters.Text}) {
        EXPECT_FALSE(handedOut.contains(QChar(0xFFFE))) << handedOut.toStdString();
        EXPECT_FALSE(handedOut.contains(QChar(0x0002))) << handedOut.toStdString();
        EXPECT_TRUE(handedOut.contains(QStringLiteral("decompres-"))) << handedOut.toStdString();
    }
    // The replacement has to be one character for one, or all later boxes would belong to the
    // wrong characters.
    EXPECT_EQ(characters.Boxes.size(), static_cast<std::size_t>(characters.Text.size()));
}

TEST_F(PdfDocumentTextTest, GivesNothingForAPageWithoutText)
{
    const auto document = Open({TextPage {}});
    EXPECT_TRUE(document->GetPageText(0).isEmpty());
    // A page without text is an ordinary empty result, not an error.
    EXPECT_EQ(document->GetPageCharacters(0), PdfPageText::Empty());
    EXPECT_TRUE(document->Search(QStringLiteral("anything"), false).Hits.empty());
}

TEST_F(PdfDocumentTextTest, SearchesWithAndWithoutCase)
{
    const auto document = Open({TextPage {{QStringLiteral("The cat sat on the mat.")}},
        TextPage {{QStringLiteral("Nothing here.")}}, TextPage {{QStringLiteral("THE END")}}});
    const PdfSearchResult any = document->Search(QStringLiteral("the"), false);
    // The hits are "The" and "the" on page 0 and "THE" on page 2, in reading order. "Nothing here"
    // contains no match.
    ASSERT_EQ(any.Hits.size(), 3U);
    EXPECT_FALSE(any.Truncated);
    EXPECT_EQ(any.Hits[0].Page, 0);
    EXPECT_EQ(any.Hits[2].Page, 2);
    ASSERT_EQ(any.Hits[0].Rects.size(), 1U);
    EXPECT_NEAR(any.Hits[0].Rects[0].Left, 72, 2);

    const PdfSearchResult exact = document->Search(QStringLiteral("the"), true);
    ASSERT_EQ(exact.Hits.size(), 1U);
    EXPECT_GT(exact.Hits[0].Rects[0].Left, any.Hits[0].Rects[0].Right); // the lower-case one, further right
    // An empty query finds nothing; it neither throws nor matches everywhere.
    EXPECT_TRUE(document->Search(QString(), false).Hits.empty());
}

TEST_F(PdfDocumentTextTest, GivesAWrappedOccurrenceOneRectanglePerLine)
{
    const auto document
        = Open({TextPage {{QStringLiteral("a long sentence ends with quick"), QStringLiteral("brown fox")}}});
    // The space in the query has to match the line break between "quick" and "brown".
    const PdfSearchResult result = document->Search(QStringLiteral("quick brown"), false);
    ASSERT_EQ(result.Hits.size(), 1U);
    ASSERT_EQ(result.Hits[0].Rects.size(), 2U);
    // The first rectangle lies above the second; up to one point of overlap is allowed between the
    // lines.
    EXPECT_GT(result.Hits[0].Rects[0].Bottom, result.Hits[0].Rects[1].Top - 1);
}

TEST_F(PdfDocumentTextTest, FindsWhatPopplerFindsInARealDocument)
{
    const QString path = RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    const auto document = PdfDocument::Open(path);
    const PdfSearchResult result = document->Search(QStringLiteral("asn1_"), true);
    // The "-" sends pdftotext's text to standard output, where it can be counted without a file.
    const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_EQ(text.ExitCode, 0);
    const auto expected = static_cast<int>(text.Output.count(QStringLiteral("asn1_")));
    ASSERT_GT(expected, 50);
    EXPECT_EQ(static_cast<int>(result.Hits.size()), expected);
    for (const PdfSearchHit &hit : result.Hits) {
        EXPECT_FALSE(hit.Rects.empty());
    }
}

TEST_F(PdfDocumentTextTest, KeptPageTextsFindWhatReadingThePagesAfreshFinds)
{
    const auto document = PdfDocument::Open(RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf")));
    PdfSearchTexts texts;
    // The first search keeps every page's text; the later ones read them from there, and load a page
    // only for its hits' boxes.
    for (const auto &[query, matchCase] :
        {std::pair {QStringLiteral("asn1_"), true}, std::pair {QStringLiteral("the"), false},
            std::pair {QStringLiteral("DER"), true}, std::pair {QStringLiteral("no such words here"), false}}) {
        SCOPED_TRACE(query.toStdString());
        const PdfSearchResult fresh = document->Search(query, matchCase);
        // On the first query this call fills the store and the next one reads from it; both must
        // equal the search without a store.
        EXPECT_EQ(document->Search(query, matchCase, {}, &texts), fresh);
        EXPECT_EQ(document->Search(query, matchCase, {}, &texts), fresh);
    }
    // Pages without a hit must be kept as well, or later searches would have to load them again.
    for (int page = 0; page < document->PageCount(); ++page) {
        ASSERT_NE(texts.Find(page), nullptr) << page;
    }
    EXPECT_TRUE(texts.Find(0)->contains(QStringLiteral("Libtasn1"), Qt::CaseInsensitive));
}

// A search of some pages finds what the whole search finds on them; pages outside the document are an
// error, with the whole search's default span allowed on a document of any length.
TEST_F(PdfDocumentTextTest, SearchesTheGivenPagesOnly)
{
    const auto document = PdfDocument::Open(RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf")));
    const int count = document->PageCount();
    const QString query = QStringLiteral("asn1_");
    // The expected hits of every range are filtered from this one search, so page numbers,
    // rectangles and order must all agree.
    const PdfSearchResult whole = document->Search(query, true);
    struct Case {
        const char *Name;
        PdfSearchPages Pages;
    };
    // A Last of -1 means up to the final page. With 36 pages, {18, -1} covers indexes 18 to 35,
    // and {36, -1} is a valid range that holds nothing.
    const Case cases[] = {
        {"FirstPage", PdfSearchPages::One(0)},
        {"AMiddlePage", PdfSearchPages::One(count / 2)},
        {"ToTheEnd", {count / 2, -1}},
        {"AFewPages", {3, 9}},
        {"TheLastPage", PdfSearchPages::One(count - 1)},
        {"NoPage", {count, -1}},
    };
    // Shared by all cases, so ranges are also searched while the store holds only some of the
    // pages.
    PdfSearchTexts texts;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int last = c.Pages.Last < 0 ? count - 1 : c.Pages.Last;
        std::vector<PdfSearchHit> expected;
        std::copy_if(whole.Hits.cbegin(), whole.Hits.cend(), std::back_inserter(expected),
            [&](const PdfSearchHit &hit) { return hit.Page >= c.Pages.First && hit.Page <= last; });
        EXPECT_EQ(document->Search(query, true, {}, nullptr, c.Pages).Hits, expected);
        EXPECT_EQ(document->Search(query, true, {}, &texts, c.Pages).Hits, expected);
    }
    // Naming a page outside the document is an error even when the range starts inside it, as {0,
    // count} does.
    for (const PdfSearchPages outside :
        {PdfSearchPages::One(-1), PdfSearchPages::One(count), PdfSearchPages {0, count}}) {
        try {
            (void)document->Search(query, true, {}, nullptr, outside);
            ADD_FAILURE() << outside.First << " to " << outside.Last << " was searched";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        }
    }
}

TEST(PdfSearchTextsTest, KeepsTextsUpToItsBound)
{
    PdfSearchTexts texts;
    // The bound is in bytes and a QChar takes two, hence the division. Four such texts use up the
    // bound and the fifth has to be turned away, leaving the earlier ones in place.
    const QString quarter(PdfSearchTexts::MaxBytes / 4 / qsizetype(sizeof(QChar)), QLatin1Char('a'));
    for (int page = 0; page < 5; ++page) {
        texts.Keep(page, quarter);
    }
    for (int page = 0; page < 4; ++page) {
        ASSERT_NE(texts.Find(page), nullptr);
        EXPECT_EQ(texts.Find(page)->size(), quarter.size());
    }
    EXPECT_EQ(texts.Find(4), nullptr); // no room left: read afresh every time
    // An empty text needs no room, so it is accepted even when the store is full. A non-null
    // pointer to an empty text means "known to be empty", while null means "not kept".
    texts.Keep(5, QString());
    EXPECT_NE(texts.Find(5), nullptr); // a page without text is kept too: nothing to read next time
}

TEST_F(PdfDocumentTextTest, StopsAtTheHitLimit)
{
    struct Case {
        const char *Name;
        int Pages;
        std::size_t Expected;
        bool Truncated;
    };
    // 10 lines of 10 occurrences a page.
    const Case cases[] = {
        {"Below", 49, 4900, false},
        {"Exactly", 50, 5000, true},
        {"Above", 51, 5000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto document = Open(RepeatedPages(c.Pages, 10, 10));
        const PdfSearchResult result = document->Search(QStringLiteral("ab"), false);
        EXPECT_EQ(result.Hits.size(), c.Expected);
        EXPECT_EQ(result.Truncated, c.Truncated);
    }
}

TEST_F(PdfDocumentTextTest, CancelsBetweenPages)
{
    const auto document = Open(RepeatedPages(3, 2, 2));
    std::stop_source source;
    // Stopping before the search starts makes the outcome independent of timing. The search must
    // throw and not return an empty or partial result.
    source.request_stop();
    EXPECT_THROW(
        (void)document->Search(QStringLiteral("ab"), false, source.get_token()), core::OperationCanceledException);
}
