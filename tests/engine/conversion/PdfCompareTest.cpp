/*
 * Tests the comparison of two PDF documents, from its single steps up to whole files. The step
 * tests feed hand-made word lists, cell grids and boxes to the diff, merge, rounding and overlap
 * functions. The table-driven part pairs a function that builds two small documents with one that
 * inspects the comparison, and a parameterised test runs each pair. Boxes are in points from the
 * bottom-left of the page, while cell grids count rows from the top. The last tests cover a real
 * manual, cancellation and the word limit per page.
 */
#include "engine/conversion/PdfCompare.h"

#include "engine/PdfDocument.h"
#include "engine/PdfPagePlan.h"
#include "engine/conversion/PdfCompare_p.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace quorin::pdfengine::conversion::PdfCompareSteps;
using vellix::testing::TextPage;
using vellix::testing::TextPdf;

namespace {

// Empty parts are dropped, so an empty string gives an empty list and not one empty word; the
// FirstEmpty case depends on that.
std::vector<QString> Texts(const QString &words)
{
    std::vector<QString> texts;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        texts.push_back(word);
    }
    return texts;
}

std::unique_ptr<PdfDocument> TextDocument(const std::vector<TextPage> &pages)
{
    return PdfDocument::OpenBytes(TextPdf(pages));
}

// A blank page with one filled rectangle on it (x, y from the bottom-left, in points).
std::unique_ptr<PdfDocument> RectanglePage(
    double x, double y, double width, double height, std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0)
{
    auto document = PdfDocument::CreateNew();
    (void)document->AddPage(612, 792);
    document->AddRectangle(0, x, y, width, height, r, g, b);
    return document;
}

std::vector<QString> FirstTexts(const std::vector<QString> &texts, size_t count)
{
    return {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count)};
}

} // namespace

// Removed holds zero-based word positions in A, Added positions in B, both ascending.
struct DiffCase {
    const char *Name;
    const char *A;
    const char *B;
    std::vector<int> Removed;
    std::vector<int> Added;
};

TEST(PdfCompareTest, WordDiffKeepsCommonEndsAndPrefersRemovalOnATie)
{
    // In SwappedPair either word could be kept at the same cost. The expected result keeps b, so a
    // is removed at position 0 of A and added at position 1 of B. RepeatedWordMoved has no tie:
    // keeping both a's leaves only b to move, from position 2 to 0.
    const DiffCase cases[] = {
        {"OneWordChanged", "the quick brown fox", "the slow brown fox", {1}, {1}},
        {"SwappedPair", "a b", "b a", {0}, {1}},
        {"WordInserted", "one two four", "one two three four", {}, {2}},
        {"LineRemoved", "x y z w", "x w", {1, 2}, {}},
        {"Identical", "same words here", "same words here", {}, {}},
        {"FirstEmpty", "", "new words", {}, {0, 1}},
        {"RepeatedWordMoved", "a a b", "b a a", {2}, {0}},
    };
    for (const DiffCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const WordDiff diff = Diff(Texts(QString::fromLatin1(c.A)), Texts(QString::fromLatin1(c.B)));
        EXPECT_EQ(diff.Removed, c.Removed);
        EXPECT_EQ(diff.Added, c.Added);
    }
}

TEST(PdfCompareTest, LongMiddlesFallBackToSetsAndMissMovedWords)
{
    // 5,001 differing words on each side: the product passes the table limit.
    std::vector<QString> a;
    std::vector<QString> b;
    // The last round gives (5000 + 1) % 5001 = 0, so b first ends in w0, which is then replaced by
    // new. That leaves w1 to w5000 at positions 0 to 4999 and new at 5000.
    for (int i = 0; i < 5001; ++i) {
        a.push_back(QStringLiteral("w%1").arg(i));
        b.push_back(QStringLiteral("w%1").arg((i + 1) % 5001)); // every word moved by one place
    }
    b.back() = QStringLiteral("new");
    // A full table would need 5,001 * 5,001 = 25,010,001 cells. With sets, position plays no part:
    // a word is removed or added only if the other list lacks it altogether.
    const WordDiff diff = Diff(a, b);
    EXPECT_EQ(diff.Removed, std::vector<int> {0}); // "w0" only, now missing; the moves are not seen
    EXPECT_EQ(diff.Added, std::vector<int> {5000});

    // The same move in a short list is seen by the exact diff.
    const WordDiff exact = Diff(FirstTexts(a, 3), {a[1], a[2], a[0]});
    EXPECT_EQ(exact.Removed, std::vector<int> {0});
    EXPECT_EQ(exact.Added, std::vector<int> {2});
}

TEST(PdfCompareTest, MarkedCellsMergeInOnePassFromTheTop)
{
    // The rows of a case need equal lengths, because the width is taken from the first. A CellRect
    // reads left, top, right, bottom, the last two exclusive: {2, 0, 4, 2} covers columns 2 and 3
    // of rows 0 and 1.
    struct MergeCase {
        const char *Name;
        std::vector<const char *> Rows; // '#' marked
        std::vector<CellRect> Expected;
    };
    // A run of marked cells joins a rectangle that ends at the row above, even if they touch only
    // at a corner. In UShape the bottom run joins the left arm and widens it to {0, 0, 4, 3}; the
    // right arm stays separate, as rectangles are not merged with each other. In
    // SecondRunOfARowStartsAnew the first run has already stretched the rectangle down through row
    // 1, so the second finds none ending just above and starts {3, 1, 4, 2}.
    const MergeCase cases[] = {
        {"CornerContact", {"..#.", "...#"}, {{2, 0, 4, 2}}},
        {"UShape", {"#..#", "#..#", "####"}, {{0, 0, 4, 3}, {3, 0, 4, 2}}},
        {"SecondRunOfARowStartsAnew", {"####", "#..#"}, {{0, 0, 4, 2}, {3, 1, 4, 2}}},
        {"ApartByAnEmptyRow", {"##..", "....", "##.."}, {{0, 0, 2, 1}, {0, 2, 2, 3}}},
        {"Nothing", {"....", "...."}, {}},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int columns = static_cast<int>(std::strlen(c.Rows.front()));
        std::vector<bool> marked;
        for (const char *row : c.Rows) {
            for (int x = 0; x < columns; ++x) {
                marked.push_back(row[x] == '#');
            }
        }
        EXPECT_EQ(MergeCells(marked, columns, static_cast<int>(c.Rows.size())), c.Expected);
    }
}

TEST(PdfCompareTest, BoxesRoundToEvenAndTouchingEdgesOverlap)
{
    // Values are rounded to hundredths and a tie goes to the even digit: 0.125 becomes 0.12 but
    // 0.375 becomes 0.38.
    EXPECT_EQ(Box({0.125, 0.375, 72.0, -1.235}), (PdfBox {0.12, 0.38, 72.0, -1.24}));
    // Doubles of this size are 2 apart and have no hundredths to round, so the value must come
    // back unchanged.
    EXPECT_EQ(Box({1e16 + 2, 0, 0, 0})[0], 1e16 + 2);
    // Covers asks for overlap, not containment. These boxes share only the corner (10, 10), which
    // counts, while a gap of 0.01 in one direction is enough to part them.
    EXPECT_TRUE(Covers({0, 0, 10, 10}, {10, 10, 20, 20}));
    EXPECT_TRUE(Covers({0, 0, 10, 10}, {2, 2, 3, 3}));
    EXPECT_FALSE(Covers({0, 0, 10, 10}, {10.01, 0, 20, 10}));
    EXPECT_FALSE(Covers({0, 0, 10, 10}, {0, 10.01, 10, 20}));
}

namespace {

struct DocumentPair {
    std::unique_ptr<PdfDocument> A;
    std::unique_ptr<PdfDocument> B;
};

TextPage SizedPage(QStringList lines, double width, double height)
{
    TextPage page(std::move(lines));
    page.Width = width;
    page.Height = height;
    return page;
}

// A cell is CellSize pixels at Dpi pixels per inch, converted here to points. The tolerance
// absorbs floating-point error in the division.
bool OnCellGrid(double points)
{
    const double cells = points / (PdfCompare::CellSize * 72.0 / PdfCompare::Dpi);
    return std::fabs(cells - std::round(cells)) < 1e-9;
}

std::vector<QString> Strings(std::initializer_list<const char *> texts)
{
    std::vector<QString> strings;
    for (const char *text : texts) {
        strings.push_back(QString::fromLatin1(text));
    }
    return strings;
}

// Make is a function and not a ready pair because pairCases is filled during static
// initialisation; the documents are built only when their test runs.
struct PairCase {
    const char *Name;
    std::function<DocumentPair()> Make;
    std::function<void(const PdfComparison &)> Check;

    // GoogleTest finds this by argument-dependent lookup; without it a parameter would be printed
    // as raw bytes.
    friend void PrintTo(const PairCase &c, std::ostream *out) { *out << c.Name; }
};

const PairCase pairCases[] = {
    {"WordChangedOnTurnedAndCroppedPages",
        [] {
            const auto pages = [](const char *word) {
                const QString line = QStringLiteral("the %1 brown fox").arg(QString::fromLatin1(word));
                TextPage turned({line});
                turned.Rotate = 90;
                TextPage cropped({line});
                // The box starts at (50, 100), so positions on the shown page are offset from page
                // space and a missing conversion between the two would show.
                cropped.PageExtra = "/CropBox [50 100 562 760]";
                return std::vector<TextPage> {turned, cropped};
            };
            return DocumentPair {TextDocument(pages("quick")), TextDocument(pages("slow"))};
        },
        [](const PdfComparison &result) {
            // The areas are found on the pages as shown and the words in page space: each changed area
            // still touches the changed word, so none is reported on its own.
            ASSERT_EQ(result.Pages.size(), 2U);
            for (const PdfPageDiff &page : result.Pages) {
                EXPECT_EQ(page.AddedText, Strings({"slow"}));
                // Pixels did differ, so an empty Visual list means that the areas were matched to
                // word boxes, not that none were found.
                EXPECT_GT(page.VisualChange, 0);
                EXPECT_TRUE(page.Visual.empty()) << "page " << page.PageA << ": " << page.Visual.size() << " areas";
            }
        }},
    {"PagesOnlyTurnedAreNamedAsTurned",
        [] {
            const auto pages = [](std::array<int, 3> rotations) {
                std::vector<TextPage> pages;
                for (const int rotate : rotations) {
                    TextPage page({QStringLiteral("Quarterly report for the board"), QStringLiteral("Second line of text"),
                        QStringLiteral("Third and last line")});
                    page.Rotate = rotate;
                    pages.push_back(page);
                }
                return pages;
            };
            return DocumentPair {TextDocument(pages({0, 0, 0})), TextDocument(pages({90, 180, 270}))};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 3U);
            int degrees = 90;
            for (const PdfPageDiff &page : result.Pages) {
                SCOPED_TRACE(degrees);
                EXPECT_EQ(page.Rotation, degrees);
                EXPECT_TRUE(page.RemovedText.empty()) << page.RemovedText.size();
                EXPECT_TRUE(page.AddedText.empty());
                // A quarter turn swaps the shown width and height, which must count as a turn and
                // not as a new size.
                EXPECT_FALSE(page.SizeChanged);
                EXPECT_TRUE(page.Visual.empty()) << page.Visual.size() << " areas";
                EXPECT_TRUE(page.HasChanges()) << "a turn is a change";
                degrees += 90;
            }
        }},
    {"WordChangedOnAPageAlsoTurned",
        [] {
            TextPage turned({QStringLiteral("the slow brown fox"), QStringLiteral("jumps over the dog")});
            turned.Rotate = 90;
            return DocumentPair {
                TextDocument({{{QStringLiteral("the quick brown fox"), QStringLiteral("jumps over the dog")}}}),
                TextDocument({turned})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            const PdfPageDiff &page = result.Pages[0];
            EXPECT_EQ(page.Rotation, 90);
            EXPECT_EQ(page.RemovedText, Strings({"quick"}));
            EXPECT_EQ(page.AddedText, Strings({"slow"}));
            EXPECT_TRUE(page.Visual.empty()) << page.Visual.size() << " areas";
        }},
    {"PictureMovedOnATurnedPage",
        [] {
            const auto moved = RectanglePage(300, 400, 50, 50);
            // The source document is destroyed when this function returns, before Compare runs, so
            // the test relies on the composed document standing on its own.
            const PdfDocument *source = moved.get();
            return DocumentPair {RectanglePage(100, 100, 50, 50),
                PdfDocument::Compose({source}, {PdfPagePlan {.Source = 0, .Page = 0, .QuarterTurns = 1}})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            EXPECT_EQ(result.Pages[0].Rotation, 90);
            EXPECT_EQ(result.Pages[0].Visual.size(), 2U) << "where it was and where it is now";
        }},
    {"WordChanged",
        [] {
            return DocumentPair {TextDocument({{{QStringLiteral("the quick brown fox")}}}),
                TextDocument({{{QStringLiteral("the slow brown fox")}}})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            const PdfPageDiff &page = result.Pages[0];
            EXPECT_EQ(page.RemovedText, Strings({"quick"}));
            EXPECT_EQ(page.AddedText, Strings({"slow"}));
            ASSERT_EQ(page.Removed.size(), 1U);
            ASSERT_EQ(page.Added.size(), 1U);
            // Both words on the line 72 pt below the top, after "the ".
            for (const PdfBox &box : {page.Removed[0], page.Added[0]}) {
                // A box reads left, bottom, right, top; the height 722 must fall between its
                // bottom and top.
                EXPECT_GT(box[0], 80);
                EXPECT_LT(box[2], 140);
                EXPECT_LT(box[1], 722);
                EXPECT_GT(box[3], 722);
            }
            // The rest of the line moved, but every changed area touches a changed word.
            EXPECT_GT(page.VisualChange, 0);
            EXPECT_TRUE(page.Visual.empty());
            EXPECT_TRUE(page.HasChanges());
            EXPECT_EQ(result.ChangedPages(), 1);
        }},
    {"ParagraphRemoved",
        [] {
            return DocumentPair {TextDocument({{{QStringLiteral("First line here"), QStringLiteral("Second line goes"),
                                     QStringLiteral("Third line stays")}}}),
                TextDocument({{{QStringLiteral("First line here"), QStringLiteral("Third line stays")}}})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            EXPECT_EQ(result.Pages[0].RemovedText, Strings({"Second", "line", "goes"}));
            EXPECT_TRUE(result.Pages[0].AddedText.empty());
            EXPECT_EQ(result.ChangedPages(), 1);
        }},
    {"PictureMoved",
        [] {
            return DocumentPair {RectanglePage(100, 100, 50, 50), RectanglePage(300, 400, 50, 50)};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            const PdfPageDiff &page = result.Pages[0];
            EXPECT_TRUE(page.Removed.empty());
            EXPECT_TRUE(page.Added.empty());
            ASSERT_EQ(page.Visual.size(), 2U); // where it was and where it is now
            for (const PdfBox &box : page.Visual) {
                EXPECT_TRUE(OnCellGrid(box[0])) << box[0];
                // The grid starts at the top of the page but the box is measured from the bottom,
                // so its top edge is converted first.
                EXPECT_TRUE(OnCellGrid(792 - box[3])) << box[3];
            }
            // Each probe lies 10 points inside its square, so widening an area to whole cells does
            // not affect the check. The square at y 400 is higher on the page than the one at y
            // 100.
            EXPECT_TRUE(Covers(page.Visual[0], {310, 410, 340, 440})); // the top one first
            EXPECT_TRUE(Covers(page.Visual[1], {110, 110, 140, 140}));
            // Two squares of 2,500 square points on a page of 484,704 give about 0.0103: a share
            // of the page, not a percentage.
            EXPECT_NEAR(page.VisualChange, 2.0 * 50 * 50 / (612.0 * 792.0), 0.002);
            EXPECT_FALSE(page.SizeChanged);
        }},
    {"PageAdded",
        [] {
            return DocumentPair {TextDocument({{{QStringLiteral("one")}}}),
                TextDocument({{{QStringLiteral("one")}}, {{QStringLiteral("two")}}})};
        },
        [](const PdfComparison &result) {
            EXPECT_EQ(result.PagesA, 1);
            EXPECT_EQ(result.PagesB, 2);
            ASSERT_EQ(result.Pages.size(), 2U);
            EXPECT_FALSE(result.Pages[0].HasChanges());
            // Pages are paired by position, so the second page of B has no partner. -1 marks the
            // side without a page; real indexes start at 0.
            EXPECT_EQ(result.Pages[1].PageA, -1);
            EXPECT_EQ(result.Pages[1].PageB, 1);
            EXPECT_TRUE(result.Pages[1].AddedText.empty()); // a missing page is reported, not diffed
            EXPECT_EQ(result.ChangedPages(), 1);
        }},
    {"PageRemoved",
        [] {
            return DocumentPair {TextDocument({{{QStringLiteral("one")}}, {{QStringLiteral("two")}}}),
                TextDocument({{{QStringLiteral("one")}}})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 2U);
            EXPECT_EQ(result.Pages[1].PageA, 1);
            EXPECT_EQ(result.Pages[1].PageB, -1);
            EXPECT_EQ(result.ChangedPages(), 1);
        }},
    {"PageSizeChanged",
        [] {
            return DocumentPair {TextDocument({SizedPage({QStringLiteral("same text")}, 595, 842)}),
                TextDocument({SizedPage({QStringLiteral("same text")}, 612, 792)})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            const PdfPageDiff &page = result.Pages[0];
            // The sizes differ by 17 and 50 points. No visual result is given for such a pair, so
            // with equal text the size flag is what makes HasChanges true.
            EXPECT_TRUE(page.SizeChanged);
            EXPECT_TRUE(page.RemovedText.empty());
            EXPECT_TRUE(page.Visual.empty());
            EXPECT_EQ(page.VisualChange, 0);
            EXPECT_TRUE(page.HasChanges());
        }},
    {"PageSizeWithinOnePoint",
        [] {
            return DocumentPair {TextDocument({SizedPage({QStringLiteral("same text")}, 612, 792)}),
                TextDocument({SizedPage({QStringLiteral("same text")}, 613, 793)})};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            // The pages are compared pixel by pixel; their text is the same.
            EXPECT_FALSE(result.Pages[0].SizeChanged);
            EXPECT_TRUE(result.Pages[0].RemovedText.empty());
            EXPECT_TRUE(result.Pages[0].AddedText.empty());
        }},
    {"GreyBy96IsNoChange",
        [] {
            return DocumentPair {
                RectanglePage(100, 100, 200, 200, 255, 255, 255), RectanglePage(100, 100, 200, 200, 223, 223, 223)};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            // The channel differences are added up: 255 - 223 = 32 in each of three channels gives
            // 96, the largest sum that is still no change.
            EXPECT_EQ(result.Pages[0].VisualChange, 0);
            EXPECT_FALSE(result.Pages[0].HasChanges());
        }},
    {"GreyBy97IsAChange",
        [] {
            return DocumentPair {
                RectanglePage(100, 100, 200, 200, 255, 255, 255), RectanglePage(100, 100, 200, 200, 222, 223, 223)};
        },
        [](const PdfComparison &result) {
            ASSERT_EQ(result.Pages.size(), 1U);
            // Red differs by 33 and the other channels by 32, a sum of 97, so the whole rectangle
            // becomes one changed area.
            EXPECT_GT(result.Pages[0].VisualChange, 0);
            EXPECT_EQ(result.Pages[0].Visual.size(), 1U);
        }},
};

class PdfComparePairTest : public ::testing::TestWithParam<PairCase>
{
};

} // namespace

TEST_P(PdfComparePairTest, ReportsTheExpectedDiff)
{
    const DocumentPair pair = GetParam().Make();
    // A failed ASSERT inside Check returns only from Check, so nothing that relies on its success
    // may follow this call.
    GetParam().Check(PdfCompare::Compare(*pair.A, *pair.B));
}

// GoogleTest requires unique names made of letters, digits and underscores, so a new case needs a
// Name of that form.
INSTANTIATE_TEST_SUITE_P(Pairs, PdfComparePairTest, ::testing::ValuesIn(pairCases),
    [](const ::testing::TestParamInfo<PairCase> &info) { return std::string(info.param.Name); });

TEST(PdfCompareTest, ARealManualComparedWithItselfHasNoChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = vellix::testing::RealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    const auto a = PdfDocument::Open(path);
    // Opening the file again gives two separate documents, so any reported change would come from
    // the comparison itself, such as rendering that does not repeat exactly.
    const auto b = PdfDocument::Open(path);
    const PdfComparison result = PdfCompare::Compare(*a, *b);
    EXPECT_EQ(result.PagesA, 38);
    EXPECT_EQ(result.PagesB, 38);
    ASSERT_EQ(result.Pages.size(), 38U);
    for (const PdfPageDiff &page : result.Pages) {
        EXPECT_FALSE(page.HasChanges()) << page.PageA;
        EXPECT_EQ(page.VisualChange, 0) << page.PageA;
    }
    EXPECT_EQ(result.ChangedPages(), 0);
}

TEST(PdfCompareTest, AStopRequestEndsTheComparisonWithoutAResult)
{
    const auto a = TextDocument({{{QStringLiteral("one")}}});
    std::stop_source stop;
    // The stop is requested before Compare starts, so the token must be checked even for a single
    // page. Throwing keeps a caller from taking a partial comparison for a result.
    stop.request_stop();
    EXPECT_THROW((void)PdfCompare::Compare(*a, *a, stop.get_token()), quorin::core::OperationCanceledException);
}

TEST(PdfCompareTest, OnlyTheFirst6000WordsOfAPageTakePart)
{
    // 6,001 words on the page; only the last one differs, so it is not seen.
    QStringList linesA;
    QStringList linesB;
    for (int i = 0; i < 60; ++i) {
        // 60 lines of 100 words make exactly 6,000; the line pushed after the loop adds the first
        // word past the limit.
        linesA.push_back(QStringLiteral("w ").repeated(100).trimmed());
    }
    linesB = linesA;
    linesA.push_back(QStringLiteral("old"));
    linesB.push_back(QStringLiteral("new"));
    TextPage pageA(linesA);
    TextPage pageB(linesB);
    pageA.Width = pageB.Width = pageA.Height = pageB.Height = 1400;
    const auto a = TextDocument({pageA});
    const auto b = TextDocument({pageB});
    // Checks the test page itself: if lines were lost or wrapped, the differing word might not be
    // number 6,001 and the empty lists below would prove nothing.
    ASSERT_EQ(a->GetPageLayout(0).Lines.size(), 61U);
    const PdfComparison result = PdfCompare::Compare(*a, *b);
    ASSERT_EQ(result.Pages.size(), 1U);
    // The last words still look different on the page, so only the text lists are checked here and
    // not HasChanges.
    EXPECT_TRUE(result.Pages[0].RemovedText.empty());
    EXPECT_TRUE(result.Pages[0].AddedText.empty());
}
