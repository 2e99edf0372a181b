/*
 * Exports small generated documents as pictures and checks the files from outside, through the
 * programs identify, file and tiffinfo, so that a mistake in the exporter cannot hide behind its
 * own reader. Pages builds a PDF in memory, PdfImageExport::Export writes it to a temporary
 * folder, and the returned paths are read back. Page indexes in a request count from zero and an
 * empty list means the whole document, while file names and messages count from one. The last test
 * leaves the exporter out and drives TiffWriter directly against a size limit.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/creation/TiffWriter.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::creation;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// A document of pages of width x height points, each naming its page number.
std::unique_ptr<PdfDocument> Pages(int count, double width = 612, double height = 792)
{
    // Sizes are in points, 72 to the inch, so the pixels expected below are points * dpi / 72.
    std::vector<vellix::testing::TextPage> pages;
    for (int i = 0; i < count; ++i) {
        vellix::testing::TextPage page({QStringLiteral("Page %1").arg(i + 1)});
        page.Width = width;
        page.Height = height;
        pages.push_back(page);
    }
    return PdfDocument::OpenBytes(vellix::testing::TextPdf(pages));
}

// "PNG 306 396" for a picture file, as ImageMagick reads it.
QString Identify(const QString &path)
{
    // The doubled backslash hands identify the two characters \n, which it turns into a line break
    // after each picture. A TIFF of three pages therefore gives three lines, and the trim removes
    // only the last break.
    const ProgramResult result
        = RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h\\n"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output.trimmed();
}

// The resolution a picture file records, in whole dots per inch, as ImageMagick reads it: "150 150".
QString Resolution(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("identify"),
        {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
            QStringLiteral("%[fx:round(resolution.x)] %[fx:round(resolution.y)]"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output.trimmed();
}

// Only the file names are compared, since the temporary folder has a different path on each run.
QStringList Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths) {
        names.push_back(QFileInfo(path).fileName());
    }
    return names;
}

} // namespace

// The padding follows the page count of the document, not the pages chosen: index 4 of 12 pages
// becomes 05, while nine pages need no zero. A page asked for twice is returned twice under one
// name.
TEST(PdfImageExportPagesTest, FileNamesArePaddedToTheDigitsOfThePageCount)
{
    struct Case {
        const char *Name;
        int PageCount;
        std::vector<int> Pages;
        QStringList Expected;
    };
    const Case cases[] = {
        {"NinePages", 9, {},
            {"scan-page-1.png", "scan-page-2.png", "scan-page-3.png", "scan-page-4.png", "scan-page-5.png",
                "scan-page-6.png", "scan-page-7.png", "scan-page-8.png", "scan-page-9.png"}},
        {"TenPages", 10, {0, 9}, {"scan-page-01.png", "scan-page-10.png"}},
        {"OneOfTwelve", 12, {4}, {"scan-page-05.png"}},
        {"RepeatedPage", 3, {2, 2}, {"scan-page-3.png", "scan-page-3.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("new/images")); // made with its parent
        // The document is a temporary that lives until the whole statement ends, so it outlasts
        // the export that reads it.
        const QStringList paths = PdfImageExport::Export(
            *Pages(c.PageCount, 72, 72), {c.Pages, PdfImageFormat::Png, 36, 90}, folder, QStringLiteral("scan"));
        EXPECT_EQ(Names(paths), c.Expected);
        for (const QString &path : paths) {
            EXPECT_TRUE(QFileInfo(path).isAbsolute());
            // A page of 72 x 72 points is one inch square, which gives 36 pixels a side at 36 dpi.
            EXPECT_EQ(Identify(path), QStringLiteral("PNG 36 36"));
        }
        // The set drops repeated names: the RepeatedPage case returns two paths but leaves one
        // file. The count also shows that nothing besides the pictures was left in the folder.
        EXPECT_EQ(
            QDir(folder).entryList(QDir::Files).size(), QSet<QString>(c.Expected.begin(), c.Expected.end()).size());
    }
}

TEST(PdfImageExportPagesTest, EachFormatIsWhatIndependentReadersSee)
{
    struct Case {
        const char *Name;
        PdfImageExportRequest Request;
        QString Extension;
        QString Identified;
        QString FileSays;
        QString Dpi; // the resolution the file records; WebP records none
    };
    // The pages are 612 x 792 points, so 72 dpi gives as many pixels and 150 dpi gives 612 * 150 /
    // 72 = 1275 by 1650. A request for 20 dpi is raised to 36, giving 306 x 396, and the file must
    // record the 36 used rather than the 20 asked for.
    const Case cases[] = {
        {"Png", {{}, PdfImageFormat::Png, 72, 1}, "png", "PNG 612 792", "PNG image data, 612 x 792", "72 72"},
        {"Jpeg", {{}, PdfImageFormat::Jpeg, 72, 150}, "jpg", "JPEG 612 792", "JPEG image data", "72 72"},
        {"WebP", {{}, PdfImageFormat::WebP, 72, 0}, "webp", "WEBP 612 792", "Web/P image", {}},
        {"DpiBelowTheRange", {{}, PdfImageFormat::Png, 20, 90}, "png", "PNG 306 396", "PNG image data, 306 x 396",
            "36 36"},
        {"A4At150", {{}, PdfImageFormat::Png, 150, 90}, "png", "PNG 1275 1650", "PNG image data, 1275 x 1650",
            "150 150"},
        {"JpegAt150", {{}, PdfImageFormat::Jpeg, 150, 90}, "jpg", "JPEG 1275 1650", "density 150x150", "150 150"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QStringList paths = PdfImageExport::Export(*Pages(2), c.Request, dir.path(), QStringLiteral("doc"));
        // The outer parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        ASSERT_EQ(Names(paths),
            (QStringList {QStringLiteral("doc-page-1.") + c.Extension, QStringLiteral("doc-page-2.") + c.Extension}));
        for (const QString &path : paths) {
            EXPECT_EQ(Identify(path), c.Identified);
            // The option -b leaves the file name out of the answer, so the text searched below
            // cannot come from the path.
            const ProgramResult file = RunProgram(QStringLiteral("file"), {QStringLiteral("-b"), path});
            EXPECT_TRUE(file.Output.contains(c.FileSays)) << file.Output.toStdString();
            if (!c.Dpi.isEmpty()) {
                EXPECT_EQ(Resolution(path), c.Dpi);
            }
        }
    }
}

TEST(PdfImageExportPagesTest, AllPagesGoIntoOneTiffThatLibtiffReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three pages of 72 x 36 points at 300 dpi make directories of 300 x 150 pixels in a single
    // file, whose name carries no page number.
    const QStringList paths = PdfImageExport::Export(
        *Pages(3, 72, 36), {{}, PdfImageFormat::Tiff, 300, 90}, dir.path(), QStringLiteral("scan"));
    ASSERT_EQ(Names(paths), QStringList {QStringLiteral("scan.tif")});
    const ProgramResult info = RunProgram(QStringLiteral("tiffinfo"), {paths.front()});
    EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
    EXPECT_EQ(info.Output.count(QStringLiteral("TIFF Directory at offset")), 3) << info.Output.toStdString();
    EXPECT_EQ(info.Output.count(QStringLiteral("Image Width: 300 Image Length: 150")), 3);
    EXPECT_EQ(info.Output.count(QStringLiteral("Resolution: 300, 300 pixels/inch")), 3);
    EXPECT_EQ(info.Output.count(QStringLiteral("Compression Scheme: AdobeDeflate")), 3);
    EXPECT_FALSE(info.Output.contains(QStringLiteral("Warning"), Qt::CaseInsensitive)) << info.Output.toStdString();
    // Every strip inflates to the whole page: tiffinfo -D decodes them and fails on a short or broken one.
    const ProgramResult data = RunProgram(QStringLiteral("tiffinfo"), {QStringLiteral("-D"), paths.front()});
    EXPECT_EQ(data.ExitCode, 0) << data.Output.left(2000).toStdString();
    EXPECT_EQ(Identify(paths.front()), QStringLiteral("TIFF 300 150\nTIFF 300 150\nTIFF 300 150"));
}

TEST(PdfImageExportPagesTest, AFailingPageStopsTheExportAndKeepsEarlierFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto document = Pages(5, 72, 72);
    // The values just outside the valid indexes 0 to 4. The message counts from one, so they are
    // reported as page 0 and page 6.
    for (const int bad : {-1, 5}) {
        try {
            (void)PdfImageExport::Export(
                *document, {{0, 1, bad, 3}, PdfImageFormat::Png, 36, 90}, dir.path(), QStringLiteral("p"));
            ADD_FAILURE() << "page " << bad << " was exported";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::PageNotFound);
            EXPECT_EQ(error.Message(), QStringLiteral("Page %1 does not exist.").arg(bad + 1));
        }
    }
    // Pages 0 and 1 stand before the bad index and stay on disk; page 3 stands after it and is
    // never reached. The second round writes the same two names again, so the folder still holds
    // two files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
        (QStringList {QStringLiteral("p-page-1.png"), QStringLiteral("p-page-2.png")}));
    // A TIFF is written only when every page rendered.
    EXPECT_THROW((void)PdfImageExport::Export(
                     *document, {{0, 9}, PdfImageFormat::Tiff, 36, 90}, dir.path(), QStringLiteral("t")),
        PdfException);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("t.tif"))));
    // The stem is a file name: it cannot lead out of the folder.
    EXPECT_THROW((void)PdfImageExport::Export(
                     *document, {{0}, PdfImageFormat::Png, 36, 90}, dir.path(), QStringLiteral("../escape")),
        quorin::core::ArgumentException);
}

TEST(PdfImageExportPagesTest, TheTiffWriterRefusesAFileBeyondItsOffsets)
{
    // Four bytes for each pixel make 16384 bytes, far over the limit of 400; a page of one
    // repeated value fits only because it is compressed.
    const QByteArray page(64 * 64 * 4, '\x7F');
    TiffWriter writer(72, 400); // room for one small page, not for two
    writer.AddPage(page, 64, 64);
    try {
        writer.AddPage(page, 64, 64);
        ADD_FAILURE() << "the second page was taken";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::TooLarge);
    }
    // A refused page must leave no trace: the count stays at one and the writer can still write
    // the page it took before.
    EXPECT_EQ(writer.PageCount(), 1);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    writer.WriteTo(buffer);
    EXPECT_LE(tiff.size(), 400);
    // The length is given because the zero at the end would otherwise be taken as the end of the
    // string and not be compared.
    EXPECT_TRUE(tiff.startsWith(QByteArray("II*\0", 4)));
}
