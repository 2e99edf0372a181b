/*
 * Creates PDFs from pictures, blank-page requests and text, then reads them back to check them.
 * The tests that write a PDF send a request through a shared helper into a byte array and inspect
 * it by rendering pages or running outside PDF tools. Refused requests go through a second helper
 * that compares error code and message and expects no output. Picture placement is also tested by
 * its numbers alone, without writing a PDF.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfCreator.h"
#include "engine/creation/PdfPicturePlacement_p.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::creation;
using vellix::testing::RunProgram;
using vellix::testing::WriteTestFile;

namespace {

// Four quadrants of distinct colours, so any turn or mirror shows.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 30, 30));
    painter.fillRect(w, 0, width - w, h, QColor(30, 200, 30));
    painter.fillRect(0, h, w, height - h, QColor(30, 30, 220));
    painter.fillRect(w, h, width - w, height - h, QColor(240, 220, 20));
    return image;
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The JPEG with an EXIF segment that holds only the orientation tag, as cameras write it.
QByteArray WithOrientation(const QByteArray &jpeg, int orientation)
{
    // The length is given because the data contains zero bytes, at which the plain constructor
    // would stop. Six bytes of Exif header come before the eight-byte little-endian TIFF header,
    // whose last field, 8, places the directory right behind it.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0", 14);
    const auto put16 = [&exif](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        exif.append(bytes, 2);
    };
    put16(1); // one entry
    put16(0x0112); // Orientation
    put16(3); // SHORT
    put16(1);
    put16(0); // count 1, as 32 bits
    // A SHORT fills only the first two bytes of the four-byte value field; the next call pads the
    // rest.
    put16(static_cast<quint16>(orientation));
    put16(0);
    put16(0);
    put16(0); // no next directory
    // The segment length counts its own two bytes but not the marker: 14 + 9 * 2 = 32 bytes of
    // data give 34. JPEG stores it high byte first, unlike the data inside.
    const auto length = static_cast<quint16>(exif.size() + 2);
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    // The first two bytes are the start-of-image marker, which must stay in front, so the segment
    // goes directly after it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

int Create(const PdfCreateRequest &request, QByteArray &pdf)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    return PdfCreator::Create(request, buffer);
}

void ExpectRefused(const PdfCreateRequest &request, PdfError code, const QString &message)
{
    QByteArray pdf;
    try {
        (void)Create(request, pdf);
        ADD_FAILURE() << "accepted: " << message.toStdString();
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), code);
        EXPECT_EQ(error.Message(), message);
    }
    // A request has to be refused before the first byte is written.
    EXPECT_TRUE(pdf.isEmpty());
}

bool Near(QRgb actual, QRgb expected)
{
    // Any two quadrant colours differ by at least 190 in some channel, so 48 absorbs JPEG loss
    // without taking one quadrant for another.
    return std::abs(qRed(actual) - qRed(expected)) < 48 && std::abs(qGreen(actual) - qGreen(expected)) < 48
        && std::abs(qBlue(actual) - qBlue(expected)) < 48;
}

} // namespace

TEST(PdfCreatorCreateTest, PicturesOfEveryExifOrientationComeOutUpright)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = Encoded(Quadrants(96, 48), "JPEG");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray jpeg = WithOrientation(plain, orientation);
        const QString path = WriteTestFile(dir, QStringLiteral("photo%1.jpg").arg(orientation), jpeg);
        QImageReader reader(path);
        // Qt applies the orientation itself here, which gives the expected picture.
        reader.setAutoTransform(true);
        const QImage upright = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(upright.isNull());

        QByteArray pdf;
        ASSERT_EQ(Create(ImagesPdfRequest {{path}, 0, 0, 0}, pdf), 1);
        const auto document = PdfDocument::OpenBytes(pdf);
        const PdfPageSize size = document->GetPageSize(0);
        // A pixel becomes 0.75 points: 96 by 48 pixels give 72 by 36 points, or 36 by 72 for
        // orientations 5 to 8, which include a quarter turn.
        EXPECT_NEAR(size.Width, 0.75 * upright.width(), 0.01);
        EXPECT_NEAR(size.Height, 0.75 * upright.height(), 0.01);
        const QByteArray bgra = document->RenderBgra(0, upright.width(), upright.height());
        // The image uses the bytes of bgra without copying them, so bgra must outlive it.
        const QImage rendered(
            reinterpret_cast<const uchar *>(bgra.constData()), upright.width(), upright.height(), QImage::Format_RGB32);
        for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            // These points hit the middle of each quadrant: for 96 by 48 pixels, x is 24 or 72 and
            // y is 12 or 36.
            const QPoint pixel(at.x() * upright.width() / 4, at.y() * upright.height() / 4);
            EXPECT_TRUE(Near(rendered.pixel(pixel), upright.pixel(pixel)))
                << "at " << pixel.x() << "," << pixel.y() << " rendered " << std::hex << rendered.pixel(pixel)
                << " expected " << upright.pixel(pixel);
        }
        // Pure turns keep the camera's bytes; mirrored pictures are stored as pixels.
        const bool passedThrough = orientation == 1 || orientation == 3 || orientation == 6 || orientation == 8;
        EXPECT_EQ(pdf.contains(jpeg), passedThrough);
    }
}

TEST(PdfCreatorCreateTest, BlankRequestsAreCheckedAndWritten)
{
    const QString refusal = QStringLiteral("Choose 1 to 10,000 pages between 13 mm and 5 m.");
    // Each request breaks one limit: the page count at 0 and 10,001, a side just below 36 or just
    // above 14,400 points. NaN is included because ordering comparisons with it are false, so a
    // check for too small or too large alone would let it through.
    for (const BlankPdfRequest &bad :
        {BlankPdfRequest {595, 842, 0}, BlankPdfRequest {595, 842, 10001}, BlankPdfRequest {35.9, 842, 1},
            BlankPdfRequest {595, 14400.1, 1}, BlankPdfRequest {std::nan(""), 842, 1}}) {
        ExpectRefused(bad, PdfError::Unknown, refusal);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const BlankPdfRequest &good : {BlankPdfRequest {36, 36, 1}, BlankPdfRequest {14400, 14400, 3}}) {
        QByteArray pdf;
        ASSERT_EQ(Create(good, pdf), good.Pages);
        const QString path = WriteTestFile(dir, QStringLiteral("blank.pdf"), pdf);
        vellix::testing::ExpectQpdfCheckPasses(path);
        const auto pages = vellix::testing::PdfInfoPages(path);
        ASSERT_EQ(static_cast<int>(pages.size()), good.Pages);
        EXPECT_NEAR(pages.front().Width, good.Width, 0.01);
        EXPECT_NEAR(pages.front().Height, good.Height, 0.01);
    }
}

TEST(PdfCreatorCreateTest, PicturesArePlacedOnTheirPaper)
{
    struct Case {
        const char *Name;
        int W, H;
        ImagesPdfRequest Request;
        PicturePlacement::Placement Expected;
    };
    // The paper is turned to suit the picture: 4000 by 3000 on A4 gives a page of 841.89 by
    // 595.28. The smaller scale, 595.28 / 3000, makes the drawing 793.71 wide, and half of the
    // remaining 48.18 goes on each side. A square picture gets portrait paper. A margin of 1000 is
    // cut to a third of the shorter side, 595.28 / 3 = 198.4267.
    const Case cases[] = {
        {"NaturalSize", 4000, 3000, {{}, 0, 0, 0}, {3000, 2250, 0, 0, 3000, 2250}},
        {"LandscapeOnPortraitA4", 4000, 3000, {{}, 595.28, 841.89, 0}, {841.89, 595.28, 24.09, 0, 793.71, 595.28}},
        {"SquareOnLandscape", 100, 100, {{}, 841.89, 595.28, 0}, {595.28, 841.89, 0, 123.305, 595.28, 595.28}},
        {"SmallPictureEnlarged", 10, 10, {{}, 595.28, 841.89, 0}, {595.28, 841.89, 0, 123.305, 595.28, 595.28}},
        {"MarginClampedToAThird", 10, 10, {{}, 595.28, 841.89, 1000},
            {595.28, 841.89, 198.4267, 321.7317, 198.4267, 198.4267}},
        {"NegativeMarginIsZero", 10, 10, {{}, 595.28, 841.89, -5}, {595.28, 841.89, 0, 123.305, 595.28, 595.28}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PicturePlacement::Placement p = PicturePlacement::Place(c.W, c.H, c.Request);
        EXPECT_NEAR(p.PageWidth, c.Expected.PageWidth, 0.01);
        EXPECT_NEAR(p.PageHeight, c.Expected.PageHeight, 0.01);
        EXPECT_NEAR(p.X, c.Expected.X, 0.01);
        EXPECT_NEAR(p.Y, c.Expected.Y, 0.01);
        EXPECT_NEAR(p.DrawnWidth, c.Expected.DrawnWidth, 0.01);
        EXPECT_NEAR(p.DrawnHeight, c.Expected.DrawnHeight, 0.01);
    }
}

TEST(PdfCreatorCreateTest, PictureFilesAreRecognisedByTheirContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExpectRefused(ImagesPdfRequest {{}, 0, 0, 0}, PdfError::Unknown, QStringLiteral("Choose at least one image."));
    const QString text = WriteTestFile(dir, QStringLiteral("notes.jpg"), "just some text\n");
    ExpectRefused(ImagesPdfRequest {{text}, 0, 0, 0}, PdfError::InvalidFormat,
        QStringLiteral("notes.jpg: not a supported image (JPEG, PNG, BMP, GIF, WebP)."));

    // A WebP named .png, and a PNG whose transparent half must come out white.
    const QString webp = WriteTestFile(dir, QStringLiteral("really-webp.png"), Encoded(Quadrants(40, 20), "WEBP"));
    QImage clear(40, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the picture is encoded.
    QPainter(&clear).fillRect(0, 0, 20, 20, QColor(30, 30, 220));
    const QString png = WriteTestFile(dir, QStringLiteral("half.png"), Encoded(clear, "PNG"));
    QByteArray pdf;
    ASSERT_EQ(Create(ImagesPdfRequest {{webp, png, webp}, 0, 0, 0}, pdf), 3);
    const auto document = PdfDocument::OpenBytes(pdf);
    ASSERT_EQ(document->PageCount(), 3);
    const QByteArray bgra = document->RenderBgra(1, 40, 20);
    const QImage rendered(reinterpret_cast<const uchar *>(bgra.constData()), 40, 20, QImage::Format_RGB32);
    // x 30 lies in the transparent half and x 10 in the painted one.
    EXPECT_TRUE(Near(rendered.pixel(30, 10), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(rendered.pixel(10, 10), qRgb(30, 30, 220)));
}

TEST(PdfCreatorCreateTest, TextIsTypesetAndTitled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TextPdfRequest request;
    request.Text = QStringLiteral("# Minutes\r\n\r\nThe board met on Tuesday.");
    request.Markdown = true;
    request.Title = QStringLiteral("Board minutes");
    QByteArray pdf;
    ASSERT_GE(Create(request, pdf), 1);
    const QString path = WriteTestFile(dir, QStringLiteral("minutes.pdf"), pdf);
    // The dash sends the text to standard output. Finding the words there shows that the PDF maps
    // its glyphs back to characters and does not merely draw them.
    const QString text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).Output;
    EXPECT_TRUE(text.contains(QStringLiteral("Minutes")));
    EXPECT_TRUE(text.contains(QStringLiteral("The board met on Tuesday.")));
    EXPECT_EQ(vellix::testing::PdfInfoValue(path, QStringLiteral("Title")), QStringLiteral("Board minutes"));
}
