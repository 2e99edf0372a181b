/*
 * Checks the items that can be drawn on a page: their equality, their placement and their painting
 * order. Most cases build a document in memory, add items and then look at the result, either
 * through the engine's own rendering or by saving the file and asking external PDF programs. The
 * rendering helpers rely on a square page whose side in points equals its side in pixels. One
 * extra item kind, defined here, exercises the path for kinds that cannot be drawn.
 */
#include "engine/PdfPageItem.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/PdfPageText.h"
#include "platform/core/Errors.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// A kind of item the engine does not know.
struct PdfCircle final : PdfPageItem {
protected:
    // Needed to make the type concrete. It accepts any item, so it adds no distinction of its own.
    [[nodiscard]] bool SameAs(const PdfPageItem &) const override { return true; }
};

// Serves both as page size in points and bitmap size in pixels, so one pixel is one point.
// SquarePage, DarkPixels and Pixel must keep sharing it.
constexpr int side = 100;

std::unique_ptr<PdfDocument> SquarePage()
{
    auto document = PdfDocument::CreateNew();
    (void)document->AddPage(side, side);
    return document;
}

// Pixels of a rendering (1 pixel a point) that are near black.
int DarkPixels(const PdfDocument &document)
{
    const QByteArray bgra = document.RenderBgra(0, side, side);
    int dark = 0;
    // Four bytes a pixel, in the order blue, green, red, alpha. The bound i + 3 keeps the reads
    // inside the array, even when it is empty.
    for (qsizetype i = 0; i + 3 < bgra.size(); i += 4) {
        // The cast matters where char is signed: a white byte 0xFF would read as -1 and count as
        // dark. Pure red is not dark either, because its red byte is 255.
        if (static_cast<uchar>(bgra[i]) < 60 && static_cast<uchar>(bgra[i + 1]) < 60
            && static_cast<uchar>(bgra[i + 2]) < 60) {
            ++dark;
        }
    }
    return dark;
}

// The pixel at (x, y) of the rendering, y counted from the top, as 0xRRGGBB.
unsigned Pixel(const PdfDocument &document, int x, int y)
{
    const QByteArray bgra = document.RenderBgra(0, side, side);
    // Rows are taken as packed, 400 bytes each: pixel (2, 2) starts at byte (2 * 100 + 2) * 4 =
    // 808. Callers must keep x and y below side, as nothing checks them.
    const auto *p = reinterpret_cast<const uchar *>(bgra.constData()) + (y * side + x) * 4;
    return (unsigned{p[2]} << 16) | (unsigned{p[1]} << 8) | p[0];
}

} // namespace

TEST(PdfPageItemTest, ItemsCompareByValueAndKind)
{
    const PdfText total(QStringLiteral("Total"), 72, 720, 12);
    // Leaving the font out must equal naming Helvetica.
    EXPECT_EQ(total, PdfText(QStringLiteral("Total"), 72, 720, 12, QStringLiteral("Helvetica")));
    EXPECT_FALSE(total == PdfText(QStringLiteral("Total"), 72, 721, 12));
    const PdfRectangle box(0, 0, 10, 10, 1, 2, 3);
    // The casts compare two different kinds through the base class, where equal members could not
    // help: a text never equals a rectangle.
    EXPECT_FALSE(static_cast<const PdfPageItem &>(total) == static_cast<const PdfPageItem &>(box));
    EXPECT_EQ(box, PdfRectangle(0, 0, 10, 10, 1, 2, 3));
    EXPECT_EQ(PdfCircle().KindName(), QStringLiteral("PdfCircle"));
}

TEST(PdfPageItemTest, AddPageAppendsPagesOfTheGivenSize)
{
    auto document = PdfDocument::CreateNew();
    // AddPage returns the zero-based index of the page it appended.
    EXPECT_EQ(document->AddPage(595.28, 841.89), 0);
    EXPECT_EQ(document->AddPage(200, 300), 1);
    EXPECT_EQ(document->PageCount(), 2);
    EXPECT_NEAR(document->GetPageSize(1).Height, 300, 0.01);
    EXPECT_NEAR(document->GetPageSize(0).Width, 595.28, 0.01);
}

TEST(PdfPageItemTest, AddTextDrawsHelveticaWithItsBaselineAtThePoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto document = PdfDocument::CreateNew();
    (void)document->AddPage(612, 792);
    document->AddText(0, QStringLiteral("Total"), 72, 720, 12);
    const QString path = SaveDocument(*document, dir, QStringLiteral("text.pdf"));
    ExpectQpdfCheckPasses(path);

    const ProgramResult fonts = RunProgram(QStringLiteral("pdffonts"), {path});
    EXPECT_TRUE(fonts.Output.contains(QStringLiteral("Helvetica"))) << fonts.Output.toStdString();
    // pdftotext measures from the top: the word starts 1 inch from the left and its box reaches down
    // to just below the baseline, 72 pt under the top edge.
    const ProgramResult words = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Total<"));
    const QRegularExpressionMatch match = word.match(words.Output);
    ASSERT_TRUE(match.hasMatch()) << words.Output.toStdString();
    // The groups are xMin, yMin, xMax and yMax. The baseline at 720 on a page 792 high lies 72
    // below the top, so yMax may pass 72 only by the short part under the baseline, while yMin
    // must lie more than 7 points above it.
    EXPECT_NEAR(match.captured(1).toDouble(), 72, 0.5);
    EXPECT_GT(match.captured(4).toDouble(), 72);
    EXPECT_LT(match.captured(4).toDouble(), 72 + 4);
    EXPECT_LT(match.captured(2).toDouble(), 72 - 7);
}

TEST(PdfPageItemTest, LaterItemsAreDrawnOverEarlierOnes)
{
    // The rectangle covers the whole page, so whichever item comes second decides whether dark
    // pixels remain.
    const auto red = std::make_shared<const PdfRectangle>(0, 0, side, side, 255, 0, 0);
    const auto text = std::make_shared<const PdfText>(QStringLiteral("MMMM"), 5, 40, 30.0f);
    struct Case {
        const char *Name;
        std::vector<std::shared_ptr<const PdfPageItem>> Items;
        bool TextVisible;
    };
    const Case cases[] = {{"TextOverRectangle", {red, text}, true}, {"RectangleOverText", {text, red}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto document = SquarePage();
        document->AddContent(0, c.Items);
        EXPECT_EQ(DarkPixels(*document) > 0, c.TextVisible);
        // Red in both orders proves that the rectangle was painted, so missing dark pixels mean
        // covered text and not an empty page.
        EXPECT_EQ(Pixel(*document, 2, 2), 0xFF0000u); // a corner the text does not reach
    }
}

TEST(PdfPageItemTest, AFailingItemLeavesThePageUnchanged)
{
    const auto red = std::make_shared<const PdfRectangle>(0, 0, side, side, 255, 0, 0);
    auto document = SquarePage();
    try {
        // The valid rectangle goes first on purpose: had it been drawn before the font was looked
        // up, the page would be red afterwards.
        document->AddContent(0, {red, std::make_shared<const PdfText>(QStringLiteral("x"), 5, 5, 10.0f,
                                                                      QStringLiteral("NoSuchFont"))});
        FAIL() << "expected a missing font";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::Unknown);
        EXPECT_EQ(error.Message(), QStringLiteral("Font \"NoSuchFont\" is not available."));
    }
    try {
        // An unknown kind is a caller's mistake and raises ArgumentException, unlike the missing
        // font, which raises PdfException.
        document->AddContent(0, {red, std::make_shared<const PdfCircle>()});
        FAIL() << "expected an unsupported item";
    } catch (const quorin::core::ArgumentException &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Unsupported page item PdfCircle.")))
            << error.Message().toStdString();
        EXPECT_EQ(error.ParamName(), QStringLiteral("item"));
    }
    // Still white after both failures, so AddContent adds the whole list or nothing.
    EXPECT_EQ(Pixel(*document, 50, 50), 0xFFFFFFu);
    // The document has one page, so index 1 is already past the end.
    EXPECT_THROW(document->AddText(1, QStringLiteral("x"), 0, 0, 10), PdfException);
}
