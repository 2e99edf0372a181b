/*
 * Applies crop and resize edits through PdfDocument::Apply and, for most checks, saves the result
 * and reads the page boxes back with qpdf, so that the written file is judged. Margins and sizes
 * are given as the page is displayed, while the expected boxes are in page space; that is why
 * several tests work on turned pages. Sources and saved files share the fixture's temporary
 * directory and need different names. Text extraction and one rendering show that the content is
 * still there and where it lies.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Points of slack, since the boxes are computed in floating point and read back from numbers
// written as text.
constexpr double tolerance = 0.01;

// The ASSERT returns from this helper only: a missing box skips the four comparisons, which would
// dereference an empty optional, and the calling test goes on.
void ExpectBox(const std::optional<PdfRect> &actual, const PdfRect &expected, double within = tolerance)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->Left, expected.Left, within);
    EXPECT_NEAR(actual->Bottom, expected.Bottom, within);
    EXPECT_NEAR(actual->Right, expected.Right, within);
    EXPECT_NEAR(actual->Top, expected.Top, within);
}

class CropResizeTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each one starts with an empty directory that is
    // removed together with its files.
    QTemporaryDir m_dir;

    // The first page of a real manual, turned by qpdf.
    QString RotatedRealPage(int degrees)
    {
        const QString real = RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
        const QString path = m_dir.filePath(QStringLiteral("rotated-%1.pdf").arg(degrees));
        // Keeps two pages so that a caller can compare the edited page with an untouched
        // neighbour. An angle without a sign sets the rotation instead of adding to it, and
        // without a page range it applies to both pages.
        RunQpdf({real, QStringLiteral("--pages"), real, QStringLiteral("1-2"), QStringLiteral("--"),
                 QStringLiteral("--rotate=%1").arg(degrees), path});
        return path;
    }

    // Two pages, so that a test can edit index 1 and see it reported as page 2.
    QString TextPdfFile()
    {
        return WriteTestFile(
            m_dir, QStringLiteral("text.pdf"),
            TextPdf({TextPage(QStringList{QStringLiteral("One")}), TextPage(QStringList{QStringLiteral("Two")})}));
    }

    // A page with one dark 50 x 30 rectangle at (100, 100) in page space.
    QString RectanglePage(int rotate)
    {
        // Only /Rotate differs between the files; the content stream is the same, so the rectangle
        // keeps its page-space position at every angle.
        return WriteTestFile(m_dir, QStringLiteral("rectangle-%1.pdf").arg(rotate),
                             OnePagePdf("0 g 100 100 50 30 re f", rotate));
    }
};

} // namespace

// Left 10, top 20, right 30, bottom 40 as the user sees the page: on a turned page each margin trims
// the page-space edge that is shown on that side.
TEST_F(CropResizeTest, MarginsTrimTheEdgesAsDisplayedOnRealRotatedPages)
{
    struct Case {
        int Degrees;
        double Left, Bottom, Right, Top; // what each page-space edge loses
    };
    // Traced for 90: the page is shown turned clockwise, so its left edge appears on top and loses
    // 20, its bottom edge on the left loses 10, its right edge at the bottom loses 40 and its top
    // edge on the right loses 30.
    const Case cases[] = {
        {0, 10, 40, 30, 20},
        {90, 20, 10, 40, 30},
        {180, 30, 20, 10, 40},
        {270, 40, 30, 20, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Degrees);
        const auto document = PdfDocument::Open(RotatedRealPage(c.Degrees));
        // Read before the edit, because the expected box is measured from the uncropped origin and
        // size. Width and Height belong to the unturned box, so they combine directly with the
        // page-space losses.
        const PdfPageGeometry before = document->GetPageGeometry(0);
        document->Apply({PdfCropEdit{.Pages = {0}, .Left = 10, .Top = 20, .Right = 30, .Bottom = 40}});
        const QString saved = SaveChecked(*document, m_dir, QStringLiteral("cropped-%1.pdf").arg(c.Degrees));
        ExpectBox(QpdfPageBox(saved, 0, "/CropBox"),
                  PdfRect{before.Left + c.Left, before.Bottom + c.Bottom, before.Left + before.Width - c.Right,
                          before.Bottom + before.Height - c.Top});
        EXPECT_FALSE(QpdfPageBox(saved, 1, "/CropBox").has_value()) << "a page not listed is left alone";
        EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Libtasn1")));
    }
}

TEST_F(CropResizeTest, MarginsTrimTheEdgesOfATurnedPageThatInheritsItsMediaBox)
{
    // 612 x 792 from the page tree, turned a quarter: shown 792 wide and 612 tall.
    const auto document
        = OpenVariant(m_dir, TextPdf({TextPage(QStringList {QStringLiteral("Inherited")})}), SourceVariants().at(1));
    // One quarter turn, origin (0, 0) and the unturned size: the box has to come from the page's
    // parent, as this variant leaves none in the page dictionary.
    EXPECT_EQ(document->GetPageGeometry(0), (PdfPageGeometry {1, 0, 0, 612, 792}));
    document->Apply({PdfCropEdit {.Pages = {0}, .Left = 10, .Top = 20, .Right = 30, .Bottom = 40}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("inherited.pdf"));
    // The top margin 20 trims the left edge and the left margin 10 the bottom edge; the bottom
    // margin 40 brings the right edge to 572 and the right margin 30 the top edge to 762.
    ExpectBox(QpdfPageBox(saved, 0, "/CropBox"), PdfRect {20, 10, 612 - 40, 792 - 30});
    // The size is that of the crop box before turning, 552 x 752, with the rotation reported
    // beside it.
    EXPECT_EQ(PdfInfoPages(saved).front(), (PdfInfoPage {612 - 20 - 40, 792 - 10 - 30, 90}));
    EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Inherited")));
}

TEST_F(CropResizeTest, AutomaticCropFindsTheContentOnEveryTurn)
{
    for (const int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotate);
        const auto document = PdfDocument::Open(RectanglePage(rotate));
        // The padding is equal on all sides, so the turn cannot change the result: 100 - 10 = 90
        // at the left and bottom, 150 + 10 = 160 at the right and 130 + 10 = 140 at the top. The
        // slack of 1.01 is one point for the extra pixel plus the usual 0.01.
        document->Apply({PdfCropEdit{.Pages = {0}, .Auto = true, .Padding = 10}});
        const QString saved = SaveChecked(*document, m_dir, QStringLiteral("auto-%1.pdf").arg(rotate));
        // The rectangle spans (100, 100)-(150, 130); anti-aliasing may colour one more pixel.
        ExpectBox(QpdfPageBox(saved, 0, "/CropBox"), PdfRect{90, 90, 160, 140}, 1.01);
    }
}

TEST_F(CropResizeTest, AutomaticCropOfARealPageKeepsItsText)
{
    const auto document = PdfDocument::Open(RotatedRealPage(0));
    const PdfPageGeometry before = document->GetPageGeometry(0);
    document->Apply({PdfCropEdit{.Pages = {0}, .Auto = true, .Padding = 4}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("auto-real.pdf"));
    const std::optional<PdfRect> crop = QpdfPageBox(saved, 0, "/CropBox");
    ASSERT_TRUE(crop.has_value());
    // The exact extent of the page's ink is not known here, so the test asks only that more than
    // 20 points went at the left and at the top, and that the text is still found.
    EXPECT_GT(crop->Left, before.Left + 20);
    EXPECT_LT(crop->Top, before.Bottom + before.Height - 20);
    EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Libtasn1")));
}

TEST_F(CropResizeTest, AutomaticCropOfABlankPageChangesNothing)
{
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("blank.pdf"), OnePagePdf({})));
    document->Apply({PdfCropEdit{.Pages = {0}, .Auto = true, .Padding = 10}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("blank-out.pdf"));
    // With nothing drawn there is no content box to crop to, and the page must not gain a crop box
    // at all, not even one of full size.
    EXPECT_FALSE(QpdfPageBox(saved, 0, "/CropBox").has_value());
}

TEST_F(CropResizeTest, RefusesACropThatLeavesLessThanEighteenPoints)
{
    // One document serves all cases and the accepted crop comes last, so the refused ones must not
    // have altered the page it works on.
    const auto document = PdfDocument::Open(TextPdfFile());
    struct Case {
        const char *Name;
        PdfCropEdit Crop;
        bool Accepted;
    };
    // On a 612 x 792 page the cases leave 612 - 700 + 50 = -38 points of width, 792 - 400 - 375 =
    // 17 of height and 612 - 300 - 294 = 18 of width. The limit is inclusive and holds for each
    // direction by itself.
    const Case cases[] = {
        {"MarginsBeyondThePage", PdfCropEdit{.Pages = {1}, .Left = 700, .Right = -50}, false},
        {"SeventeenPointsHigh", PdfCropEdit{.Pages = {1}, .Top = 400, .Bottom = 375}, false},
        {"ExactlyEighteenPoints", PdfCropEdit{.Pages = {1}, .Left = 300, .Right = 294}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Accepted) {
            EXPECT_NO_THROW(document->Apply({c.Crop}));
            continue;
        }
        try {
            document->Apply({c.Crop});
            ADD_FAILURE() << "the crop was accepted";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::Unknown);
            // The message counts pages from one, so index 1 is page 2.
            EXPECT_EQ(error.Message(), QStringLiteral("The crop would leave almost nothing of page 2."));
        }
    }
}

TEST_F(CropResizeTest, ResizeScalesUniformlyAndCentres)
{
    const auto document = PdfDocument::Open(
        WriteTestFile(m_dir, QStringLiteral("full.pdf"), OnePagePdf("0 g 0 0 612 792 re f")));
    // The smaller ratio decides the scale: 595/612 is about 0.97 and 842/792 about 1.06, so the
    // width fits exactly and the spare height is shared.
    document->Apply({PdfResizeEdit{.Pages = {0}, .Width = 595, .Height = 842}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("resized.pdf"));
    ExpectBox(QpdfPageBox(saved, 0, "/MediaBox"), PdfRect{0, 0, 595, 842});
    ExpectBox(QpdfPageBox(saved, 0, "/CropBox"), PdfRect{0, 0, 595, 842});

    // 612 x 792 scaled by 595/612 is 770 high: 36 points of white above and below.
    const auto reopened = PdfDocument::Open(saved);
    const QByteArray pixels = reopened->RenderBgra(0, 595, 842);
    // Looks at one byte of the pixel in column 300, four bytes to a pixel and 595 pixels to a row;
    // the page is black on white, so one channel is enough. Without the cast a signed char would
    // turn white's 255 into -1 and count it as dark.
    const auto dark = [&](int row) { return static_cast<unsigned char>(pixels[row * 595 * 4 + 300 * 4]) < 128; };
    // The black area covers rows of about 36 to 806. Each probe stays two rows from an edge, clear
    // of anti-aliased pixels: 34 and 808 are white, 38 and 804 black.
    EXPECT_FALSE(dark(34));
    EXPECT_TRUE(dark(38));
    EXPECT_TRUE(dark(842 - 38));
    EXPECT_FALSE(dark(842 - 34));
}

TEST_F(CropResizeTest, ResizeOfATurnedPageKeepsItsDisplayOrientation)
{
    const auto document = PdfDocument::Open(RotatedRealPage(90));
    // The size is asked for as displayed, 842 wide and 595 tall. The page keeps its quarter turn,
    // so the stored boxes have the sides swapped, 595 x 842.
    document->Apply({PdfResizeEdit{.Pages = {0}, .Width = 842, .Height = 595}});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("resized-turned.pdf"));
    ExpectBox(QpdfPageBox(saved, 0, "/MediaBox"), PdfRect{0, 0, 595, 842});
    ExpectBox(QpdfPageBox(saved, 0, "/CropBox"), PdfRect{0, 0, 595, 842});
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {saved});
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Page rot:        90"))) << info.Output.toStdString();
    EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Libtasn1")));
}

TEST_F(CropResizeTest, ResizeMovesAnnotationsWithTheContent)
{
    const QByteArray link = "<< /Type /Annot /Subtype /Link /Rect [100 100 200 150] /Border [0 0 0] "
                            "/A << /S /URI /URI (https://example.org/) >> >>";
    // The link is the first extra object and so has number 6, which the page's /Annots entry
    // refers to.
    const auto document = PdfDocument::Open(WriteTestFile(
        m_dir, QStringLiteral("link.pdf"), OnePagePdf("0 g 0 0 10 10 re f", 0, {}, {link}, "/Annots [6 0 R]")));
    // Both sides are halved, so the scale is 0.5 with no centring offset, and [100 100 200 150]
    // becomes [50 50 100 75].
    document->Apply({PdfResizeEdit{.Pages = {0}, .Width = 306, .Height = 396}});
    // Asks the edited document itself, without saving, so the links must follow the edit at once.
    const std::vector<PdfLinkInfo> links = document->GetLinks(0);
    // Fatal, because the lines below index the first link.
    ASSERT_EQ(links.size(), 1U);
    EXPECT_NEAR(links[0].Left, 50, tolerance);
    EXPECT_NEAR(links[0].Bottom, 50, tolerance);
    EXPECT_NEAR(links[0].Right, 100, tolerance);
    EXPECT_NEAR(links[0].Top, 75, tolerance);
}
