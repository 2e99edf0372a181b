/*
 * Checks how PDF pages become PowerPoint slides, first the size arithmetic alone and then a whole
 * picture export. The export writes a three-page document to a temporary .pptx, which is read back
 * as a zip: entry order, picture sizes and the XML that places each picture. Sizes in the XML are
 * in EMU, 12700 to the point and 914400 to the inch. The picture sizes come from the external
 * identify program.
 */
#include "engine/export/PdfPowerPoint.h"

#include "engine/PdfDocument.h"
#include "engine/export/PdfExport.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/export/ExportTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace vellix::testing;

namespace {

struct FitCase {
    const char *Name;
    PdfPowerPoint::SlideSize Page;
    PdfPowerPoint::SlideSize Slide;
};

} // namespace

// PowerPoint opens slides of 1 to 56 inches a side only: other first pages are scaled into that range.
TEST(PdfPowerPointTest, SlidesAreScaledIntoTheRangePowerPointOpens)
{
    constexpr std::int64_t inch = 914400;
    // The square grows 72 times, from one point to one inch. The landscape page shrinks by 0.28 on
    // both sides. The strip would shrink to 0.056 by 56 inches, so its width is raised to one inch
    // and the shape is not kept.
    const FitCase cases[] = {
        {"A4KeptAsItIs", {7560056, 10692003}, {7560056, 10692003}},
        {"OnePointSquareGrows", {12700, 12700}, {inch, inch}},
        {"HugeLandscapeShrinks", {200 * inch, 100 * inch}, {56 * inch, 28 * inch}},
        {"NarrowStripKeepsTheLeastWidth", {inch / 10, 100 * inch}, {inch, 56 * inch}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfPowerPoint::FitSlide(c.Page.Cx, c.Page.Cy), c.Slide);
    }
}

TEST(PdfPowerPointTest, SlidesFollowThePageListAndLetterBoxOtherShapes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto document = PdfDocument::CreateNew();
    document->AddPage(842, 595); // landscape, shown on the portrait slides of the first listed page
    document->AddPage(100, 100);
    document->AddPage(595, 842);
    PdfExportRequest request;
    request.Format = PdfExportFormat::PowerPointPictures;
    // The order matters: index 2, the portrait page, comes first and sets the slide size for the
    // whole file.
    request.Pages = {2, 0, 1};
    // At 72 dpi one pixel is one point, so the pictures measure the same as the pages.
    request.Dpi = 72;
    request.Output = dir.filePath(QStringLiteral("slides.pptx"));
    EXPECT_EQ(PdfExport::Export(*document, request), (PdfExportResult {3, 0, 0}));

    const QStringList listing = ZipListing(request.Output);
    // Each slide adds three entries: picture, slide and relationships. Three slides fill entries 0
    // to 8, so the shared parts start at 9.
    EXPECT_EQ(listing.mid(0, 4),
        (QStringList {QStringLiteral("ppt/media/page1.png stored"), QStringLiteral("ppt/slides/slide1.xml deflated"),
            QStringLiteral("ppt/slides/_rels/slide1.xml.rels deflated"),
            QStringLiteral("ppt/media/page2.png stored")}));
    EXPECT_EQ(listing.mid(9),
        (QStringList {QStringLiteral("[Content_Types].xml deflated"), QStringLiteral("_rels/.rels deflated"),
            QStringLiteral("ppt/_rels/presentation.xml.rels deflated"), QStringLiteral("ppt/presentation.xml deflated"),
            QStringLiteral("ppt/slideMasters/slideMaster1.xml deflated"),
            QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels deflated"),
            QStringLiteral("ppt/slideLayouts/slideLayout1.xml deflated"),
            QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels deflated"),
            QStringLiteral("ppt/theme/theme1.xml deflated")}));
    const QString parts = CheckPackage(dir, request.Output);
    const ProgramResult size = RunProgram(QStringLiteral("identify"),
        {QStringLiteral("-format"), QStringLiteral("%wx%h "), parts + QStringLiteral("/ppt/media/page1.png"),
            parts + QStringLiteral("/ppt/media/page2.png")});
    EXPECT_EQ(size.Output.trimmed(), QStringLiteral("595x842 842x595"));

    const QByteArray presentation = ZipEntry(request.Output, QStringLiteral("ppt/presentation.xml"));
    // The slide size is 595 x 12700 by 842 x 12700. Slide ids start at 256, the lowest the format
    // allows.
    EXPECT_TRUE(presentation.contains("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rIdSlide1\"/><p:sldId id=\"257\" "
                                      "r:id=\"rIdSlide2\"/><p:sldId id=\"258\" r:id=\"rIdSlide3\"/></p:sldIdLst>"
                                      "<p:sldSz cx=\"7556500\" cy=\"10693400\"/>"));
    // The landscape page is as wide as the slide and centred; the odd EMU falls below.
    const QByteArray slide = ZipEntry(request.Output, QStringLiteral("ppt/slides/slide2.xml"));
    // The name follows the slide's position, as this slide shows page index 0.
    EXPECT_TRUE(slide.contains("<p:cNvPr id=\"2\" name=\"Page 2\" descr=\"Page 2\"/>"));
    // The height is 7556500 x 595 / 842 = 5339807. That leaves 5353593 of the slide's height, and
    // half of it, rounded down, is the offset 2676796.
    EXPECT_TRUE(slide.contains("<a:off x=\"0\" y=\"2676796\"/><a:ext cx=\"7556500\" cy=\"5339807\"/>"))
        << slide.toStdString();
}
