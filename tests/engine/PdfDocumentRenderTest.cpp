/*
 * Renders pages through PdfDocument::RenderBgra and checks the raw bytes against pdftoppm's
 * picture of the same page, against other renderings by the engine, or by looking at pixel values
 * directly. For a comparison the bytes become a QImage, and Compare reduces two images to two
 * numbers that the test holds against limits. The fixture supplies a temporary directory for the
 * input files and pdftoppm's output, so pdftoppm must be installed.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace quorin;
using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// A view of BGRA render bytes as an image (little-endian ARGB32 is B, G, R, A in memory).
QImage AsImage(const QByteArray &bgra, int width, int height)
{
    // QImage only borrows the buffer it is built on, and callers pass arrays that may die at the
    // end of the statement, so copy() is needed to give the result its own pixels.
    return QImage(reinterpret_cast<const uchar *>(bgra.constData()), width, height, width * 4, QImage::Format_ARGB32)
        .copy();
}

// The two measures catch different faults. If 50 of 10000 pixels flip from black to white, the
// mean is only 1.275, but the far share is 0.005.
struct Difference {
    double MeanPerChannel = 0;  // 0 to 255
    double FarPixelShare = 0;   // pixels where a channel differs by more than 96
};

// Sizes that differ fail the test without stopping it, so the loops stay inside the area both
// images share. A null image for b gives zero differences, and then only the size check reports
// the problem. Converting to RGB32 leaves alpha out of the comparison.
Difference Compare(const QImage &a, const QImage &b)
{
    EXPECT_EQ(a.size(), b.size());
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    qint64 far = 0;
    for (int y = 0; y < std::min(left.height(), right.height()); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const int dr = std::abs(qRed(l[x]) - qRed(r[x]));
            const int dg = std::abs(qGreen(l[x]) - qGreen(r[x]));
            const int db = std::abs(qBlue(l[x]) - qBlue(r[x]));
            sum += dr + dg + db;
            // The strongest channel decides: differences of 100, 0 and 0 make a pixel far, while
            // 96, 96 and 96 do not, although they add more to the sum.
            far += std::max({dr, dg, db}) > 96 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(left.width()) * left.height();
    return {sum / (pixels * 3), static_cast<double>(far) / pixels};
}

// The page as pdftoppm renders it at exactly width x height.
QImage Poppler(const QTemporaryDir &dir, const QString &pdf, int page, int width, int height)
{
    // The name depends on the page alone, so two documents compared at page 0 share poppler-0.png.
    // That works because the image is loaded before the function returns; the exit code check
    // reveals a run that left an older picture in place.
    const QString prefix = dir.filePath(QStringLiteral("poppler-%1").arg(page));
    // Page indexes here start at 0 and pdftoppm's at 1. With -singlefile it adds no page number,
    // so the output is exactly the prefix plus ".png".
    const ProgramResult result = RunProgram(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1),
         QStringLiteral("-scale-to-x"), QString::number(width), QStringLiteral("-scale-to-y"), QString::number(height),
         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return QImage(prefix + QStringLiteral(".png"));
}

class PdfDocumentRenderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // GoogleTest builds a new fixture for each test, so files of one test cannot be seen by
    // another, and the directory is removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PdfDocumentRenderTest, MatchesPopplerOnRealPages)
{
    struct Case {
        const char *Document;
        int Page;
        double MeanLimit; // mean difference per channel, 0 to 255
        double FarLimit;  // share of pixels that differ strongly
    };
    // Anti-aliasing differs between the two renderers; fonts that the file does not embed are also
    // substituted differently (the valgrind manual's Courier), hence its wider limits.
    const Case cases[] = {
        {"libtasn1-doc/libtasn1.pdf", 0, 3, 0.01},
        {"libtasn1-doc/libtasn1.pdf", 9, 4, 0.015},
        {"shared-mime-info/shared-mime-info-spec.pdf", 3, 6, 0.02},
        {"bzip2/manual.pdf", 0, 2, 0.005},
        {"valgrind/valgrind_manual.pdf", 40, 10, 0.05},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Document) + " page " + std::to_string(c.Page));
        const QString path = RealPdf(m_dir, QString::fromLatin1(c.Document));
        const auto document = PdfDocument::Open(path);
        const PdfPageSize size = document->GetPageSize(c.Page);
        // Page sizes are in points, 72 to the inch, so this renders at 100 pixels per inch: 612 x
        // 792 points become 850 x 1100 pixels. Both renderers get the same rounded size, which
        // Compare requires.
        const int width = static_cast<int>(std::lround(size.Width * 100 / 72));
        const int height = static_cast<int>(std::lround(size.Height * 100 / 72));
        const QImage ours = AsImage(document->RenderBgra(c.Page, width, height), width, height);
        const Difference difference = Compare(ours, Poppler(m_dir, path, c.Page, width, height));
        EXPECT_LT(difference.MeanPerChannel, c.MeanLimit);
        EXPECT_LT(difference.FarPixelShare, c.FarLimit);
    }
}

TEST_F(PdfDocumentRenderTest, TurnsThePageClockwiseModuloFour)
{
    const auto document = PdfDocument::Open(RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf")));
    const int width = 170;
    const int height = 220;
    const QByteArray upright = document->RenderBgra(0, width, height, 0);
    EXPECT_EQ(document->RenderBgra(0, width, height, 4), upright);
    // Odd quarter turns swap the requested width and height. Negative turns must wrap upwards, -3
    // to 1 and -1 to 3, which the % operator alone would not do in C++.
    const QByteArray once = document->RenderBgra(0, height, width, 1);
    EXPECT_EQ(document->RenderBgra(0, height, width, -3), once);
    EXPECT_EQ(document->RenderBgra(0, height, width, -1), document->RenderBgra(0, height, width, 3));

    // With y pointing down, rotate(90) turns clockwise on screen. The comparison has a tolerance
    // because the engine draws the turned page anew, so its anti-aliasing need not equal that of
    // rotated pixels.
    const QImage turned = AsImage(upright, width, height).transformed(QTransform().rotate(90));
    const Difference difference = Compare(AsImage(once, height, width), turned);
    EXPECT_LT(difference.MeanPerChannel, 4.0);
}

TEST_F(PdfDocumentRenderTest, LeavesUncoveredPixelsOpaqueWhite)
{
    const QString path = WriteTestFile(m_dir, QStringLiteral("blank.pdf"), TextPdf({TextPage{}}));
    const QByteArray pixels = PdfDocument::Open(path)->RenderBgra(0, 61, 79);
    ASSERT_EQ(pixels.size(), 61 * 79 * 4);
    // The cast matters where char is signed, since 0xFF would then read as -1. Alpha bytes are
    // checked together with the colours.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](char byte) { return static_cast<uchar>(byte) == 255; }));
}

TEST_F(PdfDocumentRenderTest, LimitsTheSizeOfOneRendering)
{
    const QString path = WriteTestFile(m_dir, QStringLiteral("blank.pdf"), TextPdf({TextPage{}}));
    const auto document = PdfDocument::Open(path);
    // The first pair is 100010000 pixels, just above the 100000000 that the last line of the test
    // still accepts. The others cover a zero and a negative side; an invalid height is also
    // reported under the parameter name "width".
    for (const auto &[width, height] : {std::pair{10001, 10000}, std::pair{0, 10}, std::pair{10, -1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        try {
            (void)document->RenderBgra(0, width, height);
            ADD_FAILURE() << "accepted";
        } catch (const core::ArgumentOutOfRangeException &error) {
            EXPECT_EQ(error.ParamName(), QStringLiteral("width"));
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Render size is out of range.")))
                << error.Message().toStdString();
        }
    }
    EXPECT_EQ(document->RenderBgra(0, 10000, 10000).size(), qsizetype{400000000});
}

TEST_F(PdfDocumentRenderTest, DrawsFormFieldsWithoutAppearances)
{
    // A text field holding a value but no appearance stream: only the form layer draws it.
    const QByteArray field = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (WWWWWWWW) /DA (/Helv 24 Tf 0 g) "
                             "/Rect [72 600 400 640] /P 4 0 R /F 4 >>";
    // The object numbers rely on the layout TextPdf writes: 3 is used as the font, 4 as the page,
    // 5 as its contents and 6 as the field added here.
    const QByteArray catalog =
        "/AcroForm << /Fields [ 6 0 R ] /DR << /Font << /Helv 3 0 R >> >> /DA (/Helv 0 Tf 0 g) >>";
    QByteArray pdf = TextPdf({TextPage{}}, catalog, {field});
    // replace() changes nothing when the pattern is absent. If TextPdf ended its page dictionary
    // differently, the page would get no widget and the count of dark pixels below would fail.
    pdf.replace("/Contents 5 0 R >>", "/Contents 5 0 R /Annots [ 6 0 R ] >>");
    const QString formPath = WriteTestFile(m_dir, QStringLiteral("form.pdf"), pdf);
    const auto document = PdfDocument::Open(formPath);
    EXPECT_TRUE(document->HasForm());
    const QImage image = AsImage(document->RenderBgra(0, 612, 792), 612, 792);
    int dark = 0;
    // PDF y runs upwards and image rows run downwards, so at one pixel per point the field's 600
    // to 640 becomes rows 152 to 191.
    for (int y = 792 - 640; y < 792 - 600; ++y) {
        for (int x = 72; x < 400; ++x) {
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
}
