/*
 * Builds small PDFs in memory whose pictures have a known pixel size and a known size on the page,
 * runs DownsampleImages on them, and examines the results with the external pdfimages program or
 * with a second rendering. PicturePages turns a table of Picture cases into one page per case, so
 * entry i of the table, page i + 1 and entry i of ListPictures belong together. Quality is checked
 * by a tolerance on rendered pixels, and stability by SHA-256 pins of the JPEG streams. RunProgram
 * must be able to start pdfimages, or the tests that list or extract pictures fail.
 */
#include "engine/PdfDocument.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// A smooth photograph-like picture: gradients and soft discs, which JPEG keeps close to the original.
QImage Photo(int width, int height)
{
    // Format_RGB32 stores a pixel as one 32-bit QRgb, which is what makes the cast of a scan line
    // below valid.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Integer division keeps red and green within a byte: at width 600 the last column
            // gives 599 * 255 / 600 = 254.
            line[x] = qRgb(x * 255 / width, y * 255 / height, 128);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 30, 160));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.3, height * 0.4));
    return image;
}

// Encodes in memory at quality 90, so the result has already lost some detail: decoding it does
// not give back exactly the pixels of the image passed in.
QByteArray Jpeg(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// Packs the pixels as PDF expects raw 8-bit RGB samples: three bytes a pixel, rows following each
// other without gaps.
QByteArray Rgb(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y) {
        // QImage pads scan lines to a multiple of four bytes, so rows are copied one by one at
        // their true length. At width 601 a row has 1803 bytes of pixels but takes 1804 in memory;
        // copying the padding would shift each later row.
        bytes.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    }
    return bytes;
}

QByteArray Hex(const QByteArray &bytes)
{
    // The ">" is the end-of-data marker of ASCIIHexDecode.
    return bytes.toHex() + ">";
}

// Gives the entries without the enclosing brackets. The caller adds colour space, bit depth and
// filter through rest, and these must match the stream data it supplies.
QByteArray ImageDictionary(int width, int height, const QByteArray &rest)
{
    return "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
        + QByteArray::number(height) + " " + rest;
}

// One case of a table. PicturePages reads Object and Mask only; Name labels failures, and the last
// three fields are expectations for a test to compare, so a test that checks literals or hashes
// may leave the sizes at 0.
struct Picture {
    const char *Name;
    QByteArray Object;           // the picture's stream object
    // A vector serves as the optional value: empty means no mask, and one entry is what the /SMask
    // reference expects.
    std::vector<QByteArray> Mask; // an optional soft mask (referenced as the next object)
    bool Replaced;
    int Width; // pixel size afterwards
    int Height;
};

// One page per picture, 600 x 400 pixels shown 144 x 96 points (300 dpi), unless the case says more.
QByteArray PicturePages(const std::vector<Picture> &pictures, double shownWidth = 144, double shownHeight = 96)
{
    QByteArray kids;
    // Object numbers are positions in this list plus one. The page tree, object 2, stays an empty
    // placeholder until the loop has collected the page numbers.
    std::vector<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    for (const Picture &picture : pictures) {
        // The page takes the next free number, its content stream the one after, then the picture
        // and, if present, the mask. The first page is 3 with content 4 and picture 5; a mask
        // would be 6 and move the next page from 6 to 7.
        const int page = static_cast<int>(objects.size()) + 1;
        kids += QByteArray::number(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 "
                          + QByteArray::number(page + 2) + " 0 R >> >> /Contents " + QByteArray::number(page + 1)
                          + " 0 R >>");
        // The matrix scales the unit square of the picture to the shown size, and this alone sets
        // the resolution: 600 pixels over 144 points, or 2 inches, are 300 dpi.
        objects.push_back(StreamObject({}, "q " + QByteArray::number(shownWidth) + " 0 0 "
                                               + QByteArray::number(shownHeight) + " 36 36 cm /Im1 Do Q"));
        QByteArray object = picture.Object;
        if (!picture.Mask.empty()) {
            // Offset 3 lies just behind an opening "<< ", so the key lands inside the dictionary.
            // The picture's text must therefore start that way.
            object.insert(3, "/SMask " + QByteArray::number(page + 3) + " 0 R ");
        }
        objects.push_back(object);
        // The mask has to follow its picture directly, since the reference above already names
        // page + 3.
        objects.insert(objects.end(), picture.Mask.begin(), picture.Mask.end());
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pictures.size()))
        + " >>";
    return BuildPdf(objects);
}

struct Listed {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    QString Color;
    QString Encoding;
};

// The pictures (not masks) pdfimages lists, in page order.
std::vector<Listed> ListPictures(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    std::vector<Listed> pictures;
    // The first two lines of the listing are the column titles and a dashed rule.
    for (const QString &line : result.Output.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        // The size test guards columns[8] and also skips the blank last line. Column 2 is the
        // type, which tells pictures from their soft masks.
        if (columns.size() > 8 && columns[2] == QStringLiteral("image")) {
            pictures.push_back(
                Listed{columns[0].toInt(), columns[3].toInt(), columns[4].toInt(), columns[5], columns[8]});
        }
    }
    return pictures;
}

int CountMasks(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    // The spaces on both sides tie the match to a whole column entry, so one row counts once.
    return static_cast<int>(result.Output.count(QStringLiteral(" smask ")));
}

// Averages the absolute difference per byte, on a scale of 0 to 255. b must be at least as long as
// a; an empty a gives 0 / 0, a NaN, which fails an EXPECT_LT.
double MeanDifference(const QByteArray &a, const QByteArray &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Without the cast to unsigned char, a signed char would read 0xFF as -1, and white
        // against black would differ by 1 instead of 255.
        sum += std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i])));
    }
    return sum / double(a.size());
}

class PdfDocumentDownsampleTest : public ::testing::Test
{
protected:
    // gtest creates a new fixture for each test, so the tests can all write "out.pdf" without
    // meeting each other's files. The folder is removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

// 3000 pixels over 720 points, or 10 inches, are 300 dpi, so a target of 150 gives 1500 x 1000.
// The picture reaches past the right edge of the 612-point page (36 + 720 = 756), yet its
// resolution still comes from the full width.
TEST_F(PdfDocumentDownsampleTest, HalvesAThreeHundredDpiPhotoAndKeepsThePageLookingTheSame)
{
    const QByteArray jpeg = Jpeg(Photo(3000, 2000));
    const QString input = WriteTestFile(
        m_dir, QStringLiteral("photo.pdf"),
        PicturePages({Picture{"Photo",
                              StreamObject(ImageDictionary(3000, 2000, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                                       "/Filter /DCTDecode"),
                                           jpeg),
                              {}, true, 1500, 1000}},
                     720, 480));
    const auto document = PdfDocument::Open(input);
    // Rendered before the downsampling, which changes the open document. The size 306 x 396 is
    // half the 612 x 792 page box, so both renderings keep its proportions.
    const QByteArray before = document->RenderBgra(0, 306, 396);
    EXPECT_EQ(document->DownsampleImages(150, 60), 1);
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    const std::vector<Listed> pictures = ListPictures(saved);
    ASSERT_EQ(pictures.size(), 1U);
    EXPECT_EQ(pictures[0].Width, 1500);
    EXPECT_EQ(pictures[0].Height, 1000);
    EXPECT_EQ(pictures[0].Encoding, QStringLiteral("jpeg"));
    const QByteArray after = PdfDocument::Open(saved)->RenderBgra(0, 306, 396);
    EXPECT_LT(MeanDifference(before, after), 2.0);
}

// All pictures are shown at 300 dpi, twice the target, so resolution never explains why one stays.
// What decides is the colour space, bit depth, filter or mask.
TEST_F(PdfDocumentDownsampleTest, ReplacesOnlyPicturesThatMayBecomeJpeg)
{
    const QImage photo = Photo(600, 400);
    const QByteArray rgb = "/ColorSpace /DeviceRGB /BitsPerComponent 8 ";
    QByteArray transparent(600 * 400, '\xFF');
    // A single see-through sample among 240000, at column 34 of row 2, is enough to keep the
    // picture: the mask has to be examined in full, not sampled.
    transparent[1234] = 0;
    const std::vector<Picture> pictures{
        {"Flate", StreamObject(ImageDictionary(600, 400, rgb + "/Filter /FlateDecode"), Deflate(Rgb(photo))), {}, true,
         300, 200},
        {"Unfiltered", StreamObject(ImageDictionary(600, 400, rgb), Rgb(photo)), {}, true, 300, 200},
        {"OpaqueMask", StreamObject(ImageDictionary(600, 400, rgb + "/Filter /FlateDecode"), Deflate(Rgb(photo))),
         {StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 8"),
                       QByteArray(600 * 400, '\xFF'))},
         true, 300, 200},
        {"TransparentMask", StreamObject(ImageDictionary(600, 400, rgb + "/Filter /FlateDecode"), Deflate(Rgb(photo))),
         {StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 8"), transparent)},
         false, 600, 400},
        {"Indexed",
         StreamObject(ImageDictionary(600, 400, "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] "
                                                "/BitsPerComponent 8 /Filter /FlateDecode"),
                      Deflate(QByteArray(600 * 400, '\1'))),
         {}, false, 600, 400},
        {"Cmyk",
         StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /FlateDecode"),
                      Deflate(QByteArray(600 * 400 * 4, '\x40'))),
         {}, false, 600, 400},
        {"BiLevel",
         StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode"),
                      Deflate(QByteArray(75 * 400, '\x55'))),
         {}, false, 600, 400},
        {"FilterChain",
         StreamObject(ImageDictionary(600, 400, rgb + "/Filter [/ASCIIHexDecode /FlateDecode]"),
                      Hex(Deflate(Rgb(photo)))),
         {}, false, 600, 400},
        {"JpegWithTransparentMask",
         StreamObject(ImageDictionary(600, 400, rgb + "/Filter /DCTDecode"), Jpeg(photo)),
         {StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 8"), transparent)},
         false, 600, 400},
        {"Grey",
         StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"),
                      Deflate(QByteArray(600 * 400, '\x70'))),
         {}, true, 300, 200},
        {"JpegWithColourKey",
         StreamObject(ImageDictionary(600, 400, rgb + "/Mask [0 255 0 255 0 255] /Filter /DCTDecode"), Jpeg(photo)),
         {}, false, 600, 400},
    };
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("mixed.pdf"), PicturePages(pictures)));
    // Derived from the table, so a new case needs no second edit here. The mask count further down
    // is a literal and does need one when a masked case is added.
    const int expected = static_cast<int>(std::count_if(pictures.begin(), pictures.end(),
                                                        [](const Picture &p) { return p.Replaced; }));
    EXPECT_EQ(document->DownsampleImages(150, 60), expected);
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    const std::vector<Listed> listed = ListPictures(saved);
    // New JPEG data drops a picture's mask, so only the opaque one may go.
    EXPECT_EQ(CountMasks(saved), 2);
    // ASSERT, because the loop indexes listed by the positions of pictures and must not run on a
    // shorter list.
    ASSERT_EQ(listed.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].Name);
        EXPECT_EQ(listed[i].Width, pictures[i].Width);
        EXPECT_EQ(listed[i].Height, pictures[i].Height);
        if (pictures[i].Replaced) {
            EXPECT_EQ(listed[i].Encoding, QStringLiteral("jpeg"));
            // A grey picture stays grey: one component, no colour stored for nothing.
            const bool grey = pictures[i].Object.contains("/DeviceGray");
            EXPECT_EQ(listed[i].Color, QString::fromLatin1(grey ? "gray" : "rgb"));
        } else {
            const bool wasJpeg = pictures[i].Object.contains("/DCTDecode");
            // pdfimages prints "image" for plain raster data, so a picture left alone must still
            // show the kind of encoding it came with.
            EXPECT_EQ(listed[i].Encoding, QString::fromLatin1(wasJpeg ? "jpeg" : "image"));
        }
    }
}

// Resources inherited from the page tree count as the page's own: a see-through JPEG among them stays.
TEST_F(PdfDocumentDownsampleTest, KeepsAMaskedJpegFromInheritedResources)
{
    // The file is written out by hand because PicturePages gives each page its own /Resources.
    // Here the page has none, and /Im1 is found only through its parent, object 2.
    const QImage photo = Photo(600, 400);
    QByteArray transparent(600 * 400, '\xFF');
    transparent[1234] = 0;
    const QString input = WriteTestFile(m_dir, QStringLiteral("inherited.pdf"),
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /Im1 5 0 R >> >> >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
            StreamObject({}, "q 144 0 0 96 36 36 cm /Im1 Do Q"),
            StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R "
                                                   "/Filter /DCTDecode"),
                Jpeg(photo)),
            StreamObject(ImageDictionary(600, 400, "/ColorSpace /DeviceGray /BitsPerComponent 8"), transparent)}));
    const auto document = PdfDocument::Open(input);
    // At 300 dpi the picture is well over the target, so a count of 0 can only come from its mask,
    // object 6, being noticed.
    EXPECT_EQ(document->DownsampleImages(150, 60), 0);
}

TEST_F(PdfDocumentDownsampleTest, LeavesPicturesWithinFifteenPercentOfTheTarget)
{
    // 1700 x 1133 pixels over 10 x 6.67 inches: 170 dpi, below 150 x 1.15.
    const QByteArray jpeg = Jpeg(Photo(1700, 1133));
    const auto document = PdfDocument::Open(WriteTestFile(
        m_dir, QStringLiteral("near.pdf"),
        PicturePages({Picture{"Near",
                              StreamObject(ImageDictionary(1700, 1133, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                                                       "/Filter /DCTDecode"),
                                           jpeg),
                              {}, false, 1700, 1133}},
                     720, 480)));
    EXPECT_EQ(document->DownsampleImages(150, 60), 0);
    // The stop is requested before the call, so the outcome does not depend on timing. The target
    // drops to 100, whose 15 percent margin ends at 115 dpi, so the 170 dpi picture is now due for
    // work.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW((void)document->DownsampleImages(100, 60, stop.get_token()), quorin::core::OperationCanceledException);
}

// Saved documents must not change when the downsampling gets faster: the new JPEG data of every kind of
// picture that is replaced (odd-sized colour, grey, already JPEG, behind an opaque mask) is pinned byte
// for byte. (Re-pinned when the encoder moved to optimised Huffman tables and one-component grey: every
// picture decoded with ImageMagick to exactly the pixels of the earlier pins, absolute error 0.)
TEST_F(PdfDocumentDownsampleTest, WritesTheSameJpegBytesForEveryKindOfPicture)
{
    const QImage photo = Photo(601, 397);
    const QByteArray rgb = "/ColorSpace /DeviceRGB /BitsPerComponent 8 ";
    QByteArray ramp;
    for (int i = 0; i < 601 * 397; ++i) {
        // The remainder is taken first, so each row repeats the same ramp: column 0 gives 0,
        // column 300 gives 127 and column 600 gives 255.
        ramp.append(static_cast<char>(i % 601 * 255 / 600));
    }
    const std::vector<Picture> pictures{
        {"Flate", StreamObject(ImageDictionary(601, 397, rgb + "/Filter /FlateDecode"), Deflate(Rgb(photo))), {}, true,
         0, 0},
        {"Grey",
         StreamObject(ImageDictionary(601, 397, "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"),
                      Deflate(ramp)),
         {}, true, 0, 0},
        {"Jpeg", StreamObject(ImageDictionary(601, 397, rgb + "/Filter /DCTDecode"), Jpeg(photo)), {}, true, 0, 0},
        {"OpaqueMask", StreamObject(ImageDictionary(601, 397, rgb), Rgb(photo)),
         {StreamObject(ImageDictionary(601, 397, "/ColorSpace /DeviceGray /BitsPerComponent 8"),
                       QByteArray(601 * 397, '\xFF'))},
         true, 0, 0},
    };
    const auto document = PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("kinds.pdf"), PicturePages(pictures)));
    // Stops here unless all four were replaced, as a picture left alone would make the hashes
    // below meaningless.
    ASSERT_EQ(document->DownsampleImages(150, 60), 4);
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("out.pdf"));
    const ProgramResult extracted
        = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-j"), saved, m_dir.filePath(QStringLiteral("p"))});
    ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output.toStdString();
    // The first and last pins are equal because both cases hold the same pixels, and neither the
    // Flate filter nor the opaque mask may affect the result. The Jpeg case differs since its
    // source had already been through a lossy encoding.
    const std::vector<std::string> expected{"6bf46bae7828e4dce18cf9af81a761c73c6606717427c0fab3ef571e6cdcf9f7",
                                            "e5bd5e9e2fddf551712b202c6bc5fe24a0115f7c77a3066272324c251acda54a",
                                            "9447de164d31c67de725a81e5d6f555fd644086fead633b708c06f08ee3bf039",
                                            "6bf46bae7828e4dce18cf9af81a761c73c6606717427c0fab3ef571e6cdcf9f7"};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].Name);
        // pdfimages numbers its files from 0 with three digits, so i = 3 reads "p-003.jpg".
        QFile file(m_dir.filePath(QStringLiteral("p-%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString(),
                  expected[i]);
    }
}
