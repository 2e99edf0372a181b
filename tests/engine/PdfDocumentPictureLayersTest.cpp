// A picture on a layer that is switched off stays hidden after a change repaints or replaces it.

#include "engine/PdfDocument.h"
#include "engine/edits/PdfPageEdit.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quorin::pdfengine;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// Raw RGB rows, three bytes a pixel, compressed to suit the /FlateDecode in the image
// dictionaries. Width and height must equal the /Width and /Height given there.
QByteArray GreenPixels(int width, int height)
{
    QByteArray data;
    // Widening the first factor makes the whole product a qsizetype; 900 x 900 pixels take
    // 2,430,000 bytes.
    data.reserve(qsizetype(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        data.append(char(0)).append(char(0xA0)).append(char(0));
    }
    return vellix::testing::Deflate(data);
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Opaque, and the same green as GreenPixels, so a replacement picture that lost its layer
    // would be noticed by the same colour test.
    image.fill(0xFF00A000);
    return vellix::testing::PngBytes(image);
}

// A 900 x 900 green picture over (100, 100)-(300, 300), on the layer "Hidden", which is off; and a small
// green picture on no layer over (400, 100)-(500, 200), which shows.
QByteArray LayeredPicturePdf()
{
    // 900 pixels over 200 points are 324 pixels per inch, which gives the downsampling case
    // something to reduce; the small picture has 2 pixels over 100 points.
    const QByteArray picture = "/Type /XObject /Subtype /Image /Width 900 /Height 900 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter /FlateDecode";
    // The layer hangs on the image object itself through /OC, not on the page content, so a change
    // that puts a new image object in its place has to carry the entry over. The empty object 5 is
    // used by nothing but keeps the numbers of those after it.
    return vellix::testing::BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [7 0 R] /D << /OFF [7 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R /Im2 8 0 R >> "
        ">> /Contents 4 0 R >>",
        vellix::testing::StreamObject({}, "q 200 0 0 200 100 100 cm /Im1 Do Q q 100 0 0 100 400 100 cm /Im2 Do Q"),
        "<< >>",
        vellix::testing::StreamObject(picture + " /OC 7 0 R", GreenPixels(900, 900)),
        "<< /Type /OCG /Name (Hidden) >>",
        vellix::testing::StreamObject(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            "/Filter /FlateDecode",
            GreenPixels(2, 2)),
    });
}

// The saved file's page as poppler draws it at one pixel per point.
QImage PopplerPage(const QTemporaryDir &dir, const QString &pdf, const QString &password)
{
    // With -singlefile, pdftoppm adds only ".png" to this prefix and no page number.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QStringList arguments {
        QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("-upw") << password;
    }
    const ProgramResult drawn = RunProgram(QStringLiteral("pdftoppm"), arguments << pdf << prefix);
    EXPECT_EQ(drawn.ExitCode, 0) << drawn.Output.toStdString();
    return QImage(prefix + QStringLiteral(".png"));
}

// Takes PDF coordinates, which count from the bottom, while image rows count from the top: y = 150
// on a page 792 high is row 642. The limits leave room around the drawn green of 160, yet white
// fails on red and blue, and black on green.
bool IsGreen(const QImage &page, int x, int y)
{
    const QColor colour = page.pixelColor(x, page.height() - y);
    return colour.green() > 120 && colour.red() < 60 && colour.blue() < 60;
}

struct Repaint {
    // Becomes part of the test's name, so only letters, digits and underscores will do.
    const char *Name;
    std::function<void(PdfDocument &)> Change;
};

class PdfDocumentPictureLayersTest
    : public ::testing::TestWithParam<std::tuple<Repaint, vellix::testing::SourceVariant>>
{
protected:
    // GoogleTest makes a new fixture for each test, so the fixed file names used in here never
    // meet those of another case.
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(PdfDocumentPictureLayersTest, APictureOnALayerThatIsOffStaysHidden)
{
    const auto &[repaint, variant] = GetParam();
    const auto document = vellix::testing::OpenVariant(m_dir, LayeredPicturePdf(), variant);
    repaint.Change(*document);

    const QString saved = m_dir.filePath(QStringLiteral("saved.pdf"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    document->Save(file);
    // Closed before the tools run, so that they read the complete file and not one still partly in
    // the buffer.
    file.close();
    QStringList check {QStringLiteral("--check"), saved};
    if (!variant.Password.isEmpty()) {
        check.prepend(QStringLiteral("--password=") + variant.Password);
    }
    const ProgramResult checked = RunProgram(QStringLiteral("qpdf"), check);
    EXPECT_EQ(checked.ExitCode, 0) << checked.Output.toStdString();

    const QImage page = PopplerPage(m_dir, saved, variant.Password);
    ASSERT_FALSE(page.isNull());
    // The control: a blank or badly drawn page would also show no green at the hidden place, and
    // would pass without this check.
    EXPECT_TRUE(IsGreen(page, 450, 150)) << "the picture on no layer shows";
    // (250, 250) lies inside the hidden picture's square from 100 to 300, so green there means
    // that the picture was drawn.
    EXPECT_FALSE(IsGreen(page, 250, 250)) << "the picture on the hidden layer shows";
}

// Three changes with two source variants each make six tests, named after the change followed by
// the variant.
INSTANTIATE_TEST_SUITE_P(Repaints, PdfDocumentPictureLayersTest,
    ::testing::Combine(
        ::testing::Values(
            Repaint {"Redaction",
                [](PdfDocument &document) {
                    // Starts at the picture's corner at (100, 100) and stops short of its far side
                    // at 300, so part of the picture is left and must stay hidden.
                    document.Apply({PdfRedactEdit {.Page = 0, .Areas = {{100, 100, 150, 150}}, .Fill = 0}});
                }},
            Repaint {"Downsampling", [](PdfDocument &document) { EXPECT_GE(document.DownsampleImages(150, 60), 1); }},
            Repaint {"Replacement",
                [](PdfDocument &document) {
                    PdfContentEdit replace {.Page = 0, .Action = PdfContentAction::ReplaceImage, .Index = 0};
                    replace.Image = Png(40, 30);
                    document.Apply({replace});
                }}),
        ::testing::ValuesIn(std::vector<vellix::testing::SourceVariant> {
            vellix::testing::SourceVariants().front(), vellix::testing::SourceVariants().back()})),
    [](const auto &info) { return std::string(std::get<0>(info.param).Name) + std::get<1>(info.param).Name; });
