/*
 * Checks the before and after pictures that show what compression does to a page. The crop works
 * on raw BGRA bytes, while the preview takes two open documents, picks a page with a large enough
 * picture and cuts a window from each. The tests decode the PNG results with QImage to compare
 * sizes and pixels.
 */
#include "engine/security/PdfQualityPreview.h"
#include "engine/PdfDocument.h"
#include "engine/security/PdfSecurity.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/security/SecurityTestFiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

TEST(PdfQualityPreviewTest, CropClipsAtTheImageEdges)
{
    // 4 x 3 pixels, each pixel's blue byte is its index.
    QByteArray bgra;
    for (int i = 0; i < 12; ++i) {
        bgra += static_cast<char>(i);
        bgra += QByteArray(2, '\0');
        bgra += static_cast<char>(255);
    }
    QImage window;
    // The window asks for 5 x 5 pixels from column 2, row 1, of which only 2 x 2 lie inside the
    // picture. Its first pixel has index 1 * 4 + 2 = 6, and the row below starts 4 further on, at
    // 10.
    ASSERT_TRUE(window.loadFromData(PdfQualityPreview::Crop(bgra, 4, 3, 2, 1, 5, 5), "PNG"));
    ASSERT_EQ(window.size(), QSize(2, 2));
    EXPECT_EQ(qBlue(window.pixel(0, 0)), 6);
    EXPECT_EQ(qBlue(window.pixel(1, 0)), 7);
    EXPECT_EQ(qBlue(window.pixel(0, 1)), 10);
    EXPECT_EQ(qBlue(window.pixel(1, 1)), 11);
    EXPECT_EQ(qAlpha(window.pixel(1, 1)), 255);
}

TEST(PdfQualityPreviewTest, ShowsTheSameWindowBeforeAndAfterCompression)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = WriteTestFile(dir, QStringLiteral("in.pdf"), PicturePdf(2, 400));
    const QString output = dir.filePath(QStringLiteral("out.pdf"));
    (void)PdfSecurity::Compress(input, {}, output, PdfCompression::Smallest);
    const auto original = PdfDocument::Open(input);
    const auto compressed = PdfDocument::Open(output);

    const PdfQualityPreview preview = PdfQualityPreview::Create(*original, *compressed);
    ASSERT_TRUE(preview.HasPicture);
    EXPECT_EQ(preview.Page, 0); // the first of equally large pictures
    QImage before;
    QImage after;
    ASSERT_TRUE(before.loadFromData(preview.Before, "PNG"));
    ASSERT_TRUE(after.loadFromData(preview.After, "PNG"));
    EXPECT_EQ(before.size(), QSize(300, 210));
    EXPECT_EQ(after.size(), QSize(300, 210));
    // The picture (300 x 300 pixels at this zoom) fills the window's centre in both.
    EXPECT_NE(before.pixel(150, 105), qRgb(255, 255, 255));
    EXPECT_NE(after.pixel(150, 105), qRgb(255, 255, 255));
    // PNG is lossless and both sizes are equal, so different bytes mean that the compression
    // changed pixels.
    EXPECT_NE(preview.Before, preview.After);
}

TEST(PdfQualityPreviewTest, OnlyPicturesOfAtLeastThirtySixPointsSquareQualify)
{
    struct Case {
        const char *Name;
        double Drawn;
        bool Expected;
    };
    const Case cases[] = {{"ThirtySixPointsQualifies", 36, true}, {"ThirtyFivePointsDoesNot", 35, false}};
    const auto text = PdfDocument::OpenBytes(TextPdf({TextPage({QStringLiteral("No pictures")})}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The picture has 40 pixels a side in both cases and only its drawn size changes, so the
        // limit applies to points on the page, not to the picture's resolution.
        const auto document = PdfDocument::OpenBytes(PicturePdf(1, 40, c.Drawn));
        EXPECT_EQ(PdfQualityPreview::Create(*document, *document).HasPicture, c.Expected);
    }
    EXPECT_FALSE(PdfQualityPreview::Create(*text, *text).HasPicture);
}
