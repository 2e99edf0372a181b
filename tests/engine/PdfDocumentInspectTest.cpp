/*
 * Checks what PdfDocument reports and extracts, both against PDFs whose contents are known and
 * against the answers of poppler's and qpdf's command line tools. The helpers at the top assemble
 * small PDFs object by object; the tests open them and call Inspect, ExtractImages or
 * ExtractAttachments on the result. PdfImagesCount and PdfFonts turn the tools' printed tables
 * into values that compare directly with an inspection. References inside the built PDFs are plain
 * object numbers that follow from the order of the list given to BuildPdf, so an object inserted
 * in the middle shifts all those after it.
 */
#include "engine/PdfDocument.h"
#include "engine/inspection/PdfInspection.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Takes the dictionary's entries without their brackets, because /Length is appended here; passing
// {} leaves /Length as the only entry.
QByteArray Stream(const QByteArray &dictionary, const QByteArray &data)
{
    // /Length counts the data alone; the line break before "endstream" is not part of it.
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

// The text lands unescaped in a PDF string, so a backslash or an unbalanced parenthesis in it
// would have to be escaped by the caller. The page using it must name its font /F1.
QByteArray TextContent(const QByteArray &text)
{
    return Stream({}, "BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET");
}

// Four pages (three Letter, one A4; the second with nine digits only), a link, a note, a text field and
// a push button on page 1, one bookmark, a language, a tagged-document mark and XMP with a PDF/A claim
// and a title.
QByteArray RichPdf()
{
    // Left open on purpose: each page appends its own /MediaBox and /Contents and closes the
    // dictionary.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> ";
    // The lower-case "b" and the "&amp;" are there to be converted: the inspection is expected to
    // give "2B" and a plain "&".
    const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description pdfaid:part=\"2\" "
                           "pdfaid:conformance=\"b\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Quarterly "
                           "&amp; more</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The position in this list is the object number, counted from 1: the font is 3, the pages are
    // 4 to 7, their contents 8 and 15 to 17, the XMP 9, the two fields 10 and 11, the bookmark 18.
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Lang (en-GB) /MarkInfo << /Marked true >> /Metadata 9 0 R "
        "/AcroForm << /Fields [10 0 R 11 0 R] >> /Outlines 12 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R 7 0 R] /Count 4 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page + "/MediaBox [0 0 612 792] /Contents 8 0 R /Annots [13 0 R 14 0 R 10 0 R 11 0 R] >>",
        page + "/MediaBox [0 0 612 792] /Contents 15 0 R >>",
        page + "/MediaBox [0 0 612 792] /Contents 16 0 R >>",
        page + "/MediaBox [0 0 595.28 841.89] /Contents 17 0 R >>",
        TextContent("Hello world from the first page"),
        Stream("/Type /Metadata /Subtype /XML", xmp),
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 600 200 620] /P 4 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [72 560 200 580] /P 4 0 R >>",
        "<< /Type /Outlines /First 18 0 R /Last 18 0 R /Count 1 >>",
        "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] /A << /S /URI /URI "
        "(https://example.org/) >> >>",
        "<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (note) >>",
        TextContent("123456789"),
        TextContent("Third page has some words"),
        TextContent("Last page text here"),
        "<< /Title (Start) /Parent 12 0 R /Dest [4 0 R /Fit] >>",
    });
}

// Pictures drawn as image objects: a 2 x 2 colour one and a 3 x 1 grey one on page 1, the colour one
// again on page 2.
// Two pages: the first draws picture 1 (red, green, blue, white) drawnTimes times and picture 2 (three
// greys) once; the second draws picture 1 once.
QByteArray PicturePdf(int drawnTimes = 1)
{
    QByteArray firstPage;
    // Each drawing is moved one point to the right of the one before, so 40 of them start at x =
    // 10 to 49 and are separate drawings of one shared image object.
    for (int i = 0; i < drawnTimes; ++i) {
        firstPage += "q 50 0 0 50 " + QByteArray::number(10 + i) + " 10 cm /Im1 Do Q ";
    }
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first of them, after a single byte here and after none in the grey picture.
    const QByteArray rgb("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    const QByteArray grey("\x00\x80\xFF", 3);
    // Both pages list both pictures as resources, though the second page draws only /Im1. What a
    // page draws is decided by its content stream, 7 or 8.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                            "/Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >> /Contents ";
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page + "7 0 R >>",
        page + "8 0 R >>",
        Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", rgb),
        Stream("/Type /XObject /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", grey),
        Stream({}, firstPage + "q 60 0 0 20 100 100 cm /Im2 Do Q"),
        Stream({}, "q 50 0 0 50 10 10 cm /Im1 Do Q"),
    });
}

// One file to embed. The same Name is written to both /F and /UF of its file specification.
struct Embedded {
    // Entry in the name tree, and the handle by which qpdf's --show-attachment finds the file. A
    // PDF name tree is sorted by key and the entries are written in the order given, so list the
    // files with ascending keys.
    QByteArray Key;
    QByteArray Name; // PDF string syntax
    QByteArray Data;
};

// A one-page document with embedded files listed under their keys in the name tree.
QByteArray AttachmentPdf(const std::vector<Embedded> &files)
{
    QByteArray names;
    // The catalog needs the finished name list but must be object 1, so its place is held by an
    // empty entry until the loop is done.
    std::vector<QByteArray> objects{
        {}, // the catalog, filled in below
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    for (const Embedded &file : files) {
        // The number the next object will get. With three objects present the first file has its
        // specification at 4 and its data at 5, the second at 6 and 7; the two pushes below must
        // therefore stay together and in this order.
        const auto spec = static_cast<qulonglong>(objects.size() + 1);
        names += "(" + file.Key + ") " + QByteArray::number(spec) + " 0 R ";
        objects.push_back("<< /Type /Filespec /F (" + file.Name + ") /UF (" + file.Name + ") /EF << /F "
                          + QByteArray::number(spec + 1) + " 0 R >> >>");
        objects.push_back(Stream("/Type /EmbeddedFile /Params << /Size " + QByteArray::number(file.Data.size()) + " >>",
                                 file.Data));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + names + "] >> >> >>";
    return BuildPdf(objects);
}

// A file that cannot be opened reads as empty, so a comparison notices a missing file only if the
// expected content is not empty.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drops the folders but keeps the order, so comparing the result also checks the order in which
// files were returned.
QStringList FileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    return names;
}

// Counts the rows of "pdfimages -list" whose type column says "image". The heading and rows of
// another type, such as soft masks, do not match.
int PdfImagesCount(const QString &path)
{
    const ProgramResult list = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(list.ExitCode, 0);
    // The multiline option lets ^ match at the start of each row instead of only at the start of
    // the whole output.
    static const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s"), QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = row.globalMatch(list.Output); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// pdffonts' fonts by name without subset prefix, ignoring case, with whether any of them is embedded.
std::map<QString, bool> PdfFonts(const QString &path)
{
    const ProgramResult fonts = RunProgram(QStringLiteral("pdffonts"), {path});
    EXPECT_EQ(fonts.ExitCode, 0);
    std::map<QString, bool> result;
    // A font row is recognised from its end: three yes/no columns, of which the first says whether
    // the font is embedded, then the two numbers of the font's object. The heading and the dashes
    // below it have neither.
    static const QRegularExpression row(QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(fonts.Output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString name = match.captured(1);
        // A subset prefix is six characters and a plus sign, so "ABCDEF+Helvetica" becomes
        // "Helvetica". The size test makes sure that something remains after the cut.
        if (name.size() > 7 && name.at(6) == QLatin1Char('+')) {
            name = name.mid(7);
        }
        // A new entry starts as false, so a font that is not embedded is still listed. Several
        // subsets of one font fall together under one name, which is true as soon as one of them
        // is embedded.
        result[name.toCaseFolded()] |= match.captured(2) == QStringLiteral("yes");
    }
    return result;
}

} // namespace

// Every expected value can be worked out from RichPdf's objects, so a change there has to be
// followed up here.
TEST(PdfDocumentInspectTest, FindsWhatAGeneratedDocumentHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteTestFile(dir, QStringLiteral("rich.pdf"), RichPdf());
    const auto document = PdfDocument::Open(path);
    const PdfInspection result = document->Inspect(path);

    EXPECT_EQ(result.FileSize, QFileInfo(path).size());
    EXPECT_EQ(result.Version, QStringLiteral("1.7"));
    EXPECT_EQ(result.Pages, 4);
    EXPECT_EQ(result.ScannedPages, 4);
    // Sizes are rounded to whole points, 595.28 x 841.89 to 595 × 842, and pages of equal size
    // share one entry with their number in brackets.
    EXPECT_EQ(result.PageSizes, (QStringList{QStringLiteral("612 × 792 pt (3)"), QStringLiteral("595 × 842 pt (1)")}));
    // Page numbers count from 1 here. The nine digits of page 2 are too little to count as text,
    // while the 16 characters of page 4 are enough.
    EXPECT_EQ(result.PagesWithoutText, std::vector<int>{2});
    // 6 + 1 + 5 + 4 words over the four pages; the run of digits counts as one word.
    EXPECT_EQ(result.Words, 16);
    // Spaces are left out: 26 + 9 + 21 + 16 characters.
    EXPECT_EQ(result.Characters, 72);
    EXPECT_EQ(result.Links, 1);
    // Only the note. The link and the two form widgets also stand in the page's /Annots, but are
    // counted under Links and FormFields.
    EXPECT_EQ(result.Annotations, 1);
    EXPECT_EQ(result.FormFields, 2);
    EXPECT_EQ(result.Bookmarks, 1);
    EXPECT_TRUE(result.Tagged);
    EXPECT_FALSE(result.Encrypted);
    EXPECT_EQ(result.Language, QStringLiteral("en-GB"));
    EXPECT_EQ(result.PdfAClaim, QStringLiteral("2B"));
    EXPECT_EQ(result.Title, QStringLiteral("Quarterly & more"));
    // The font object only names Helvetica and carries no font program, hence not embedded.
    EXPECT_EQ(result.Fonts, (std::vector<PdfFontInfo>{{QStringLiteral("Helvetica"), false, 4}}));

    // Joining id and detail into one string lets a single comparison cover the ids, details,
    // statuses and order of the checks, and a failure prints the whole list.
    std::vector<std::pair<QString, PdfCheckStatus>> checks;
    for (const PdfCheck &check : result.Accessibility) {
        checks.emplace_back(check.Id + QLatin1Char(':') + check.Detail, check.Status);
    }
    using S = PdfCheckStatus;
    // The details follow from the values above: "text:1" is the one page without enough text, and
    // "fonts:Helvetica" names the font that is not embedded. Neither field has a /TU description,
    // yet only one of the two is counted in "fieldNames:1".
    EXPECT_EQ(checks, (std::vector<std::pair<QString, S>>{{QStringLiteral("tagged:"), S::Pass},
                                                         {QStringLiteral("language:en-GB"), S::Pass},
                                                         {QStringLiteral("title:Quarterly & more"), S::Pass},
                                                         {QStringLiteral("text:1"), S::Warning},
                                                         {QStringLiteral("fonts:Helvetica"), S::Warning},
                                                         {QStringLiteral("fieldNames:1"), S::Warning},
                                                         {QStringLiteral("bookmarks:"), S::Pass}}));

    // The checkers agree.
    EXPECT_EQ(PdfInfoValue(path, QStringLiteral("Pages")), QString::number(result.Pages));
    EXPECT_EQ(PdfInfoValue(path, QStringLiteral("Tagged")), QStringLiteral("yes"));
    EXPECT_EQ(PdfFonts(path), (std::map<QString, bool>{{QStringLiteral("helvetica"), false}}));
}

// The user password is empty, so the file opens without one although it is encrypted. The same
// source gives "en-GB" and "2B" when it is not encrypted; here both must come back empty, while
// the page count and the tagged mark are still reported.
TEST(PdfDocumentInspectTest, AnEncryptedFileKeepsItsCatalogueUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = WriteTestFile(dir, QStringLiteral("rich.pdf"), RichPdf());
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    (void)RunQpdf({QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("256"),
                   QStringLiteral("--"), plain, locked});
    const PdfInspection result = PdfDocument::Open(locked)->Inspect(locked);
    EXPECT_TRUE(result.Encrypted);
    EXPECT_TRUE(PdfInfoValue(locked, QStringLiteral("Encrypted")).startsWith(QStringLiteral("yes")));
    EXPECT_TRUE(result.Tagged);
    EXPECT_EQ(result.Pages, 4);
    EXPECT_EQ(result.Language, QString());
    EXPECT_EQ(result.PdfAClaim, QString());
}

TEST(PdfDocumentInspectTest, AgreesWithTheCheckersOnRealFiles)
{
    struct RealFile {
        const char *Path; // below /usr/share/doc
        // Whether pdffonts and the inspection should find exactly the same fonts; if false, the
        // inspection may find fewer.
        bool AllFontsOnPages;
    };
    const RealFile files[] = {
        {"libtasn1-doc/libtasn1.pdf", true},
        {"shared-mime-info/shared-mime-info-spec.pdf", true},
        {"bzip2/manual.pdf", true},
        {"fontconfig/fontconfig-user.pdf", true},
        {"zlib1g-dev/crc-doc.1.0.pdf", false}, // its figures carry a font of their own
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const RealFile &file : files) {
        SCOPED_TRACE(file.Path);
        const QString path = RealPdf(dir, QString::fromLatin1(file.Path));
        const PdfInspection result = PdfDocument::Open(path)->Inspect(path);

        EXPECT_EQ(QString::number(result.Pages), PdfInfoValue(path, QStringLiteral("Pages")));
        EXPECT_EQ(result.Version, PdfInfoValue(path, QStringLiteral("PDF version")));
        EXPECT_EQ(result.Tagged, PdfInfoValue(path, QStringLiteral("Tagged")) == QStringLiteral("yes"));
        EXPECT_EQ(result.Encrypted, PdfInfoValue(path, QStringLiteral("Encrypted")).startsWith(QStringLiteral("yes")));
        EXPECT_EQ(result.FileSize, QFileInfo(path).size());
        std::map<QString, int> sizes;
        for (const PdfInfoPage &page : PdfInfoPages(path)) {
            // Builds the same label as the inspection does, without the bracketed count, so that
            // it can serve as the key for the lookup below.
            ++sizes[QStringLiteral("%1 × %2 pt").arg(qRound(page.Width)).arg(qRound(page.Height))];
        }
        int counted = 0;
        for (const QString &entry : result.PageSizes) {
            // Splits "612 × 792 pt (3)" at " (": the left part is the label, and the rest without
            // its closing bracket is the count, 3.
            const qsizetype open = entry.lastIndexOf(QStringLiteral(" ("));
            // A label that pdfinfo does not have is looked up as 0 and so fails the comparison.
            EXPECT_EQ(sizes[entry.left(open)], entry.mid(open + 2).chopped(1).toInt()) << entry.toStdString();
            counted += entry.mid(open + 2).chopped(1).toInt();
        }
        // The loop above checks only sizes that were reported; the sum shows that no page was left
        // out of them.
        EXPECT_EQ(counted, result.Pages);

        // pdffonts also lists fonts used only inside figures (form objects), which the inspection does
        // not scan: every font found must be listed there alike, and all of them where the file draws
        // its text directly on the pages.
        const std::map<QString, bool> listed = PdfFonts(path);
        // Merged by the same rule as in PdfFonts, names folded and embedded if any of the entries
        // is, since otherwise the two maps could not be compared.
        std::map<QString, bool> fonts;
        for (const PdfFontInfo &font : result.Fonts) {
            fonts[font.Name.toCaseFolded()] |= font.Embedded;
        }
        for (const auto &[name, embedded] : fonts) {
            // Has to stop the test, because at() throws for a name that is not in the map.
            ASSERT_TRUE(listed.count(name) != 0) << name.toStdString();
            EXPECT_EQ(listed.at(name), embedded) << name.toStdString();
        }
        if (file.AllFontsOnPages) {
            EXPECT_EQ(fonts, listed);
        }
        EXPECT_EQ(result.Images, PdfImagesCount(path));
    }
}

TEST(PdfDocumentInspectTest, ExtractsEveryPictureAsPngWithUniqueNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteTestFile(dir, QStringLiteral("pictures.pdf"), PicturePdf());
    const auto document = PdfDocument::Open(path);
    EXPECT_EQ(document->Inspect(path).Images, PdfImagesCount(path));

    // Neither of the two folders exists yet, so the extraction has to create the whole path.
    const QString folder = dir.filePath(QStringLiteral("out/pictures"));
    const QStringList first = document->ExtractImages(folder, QStringLiteral("stem"));
    EXPECT_EQ(FileNames(first), (QStringList{QStringLiteral("stem-p1-1.png"), QStringLiteral("stem-p1-2.png"),
                                             QStringLiteral("stem-p2-1.png")}));
    // The picture comes out at its own 2 x 2 pixels, not at the 50 points it is drawn at. The data
    // runs row by row from the top: red and green, then blue and white, so (1, 1) is white.
    const QImage colour(first[0]);
    ASSERT_EQ(colour.size(), QSize(2, 2));
    EXPECT_EQ(colour.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(colour.pixel(1, 1), qRgb(255, 255, 255));
    const QImage grey(first[1]);
    ASSERT_EQ(grey.size(), QSize(3, 1));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(0x80, 0x80, 0x80));

    // The same call again must leave the earlier files alone: each new name gets " (2)" before its
    // extension, and the folder ends up with 3 + 3 files.
    const QStringList second = document->ExtractImages(folder, QStringLiteral("stem"));
    EXPECT_EQ(FileNames(second), (QStringList{QStringLiteral("stem-p1-1 (2).png"), QStringLiteral("stem-p1-2 (2).png"),
                                              QStringLiteral("stem-p2-1 (2).png")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);
}

TEST(PdfDocumentInspectTest, ExtractsAPictureDrawnManyTimesOncePerPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteTestFile(dir, QStringLiteral("drawn-often.pdf"), PicturePdf(40));
    const auto document = PdfDocument::Open(path);
    // 40 drawings of the first picture and one of the second on page 1, plus one on page 2.
    EXPECT_EQ(document->Inspect(path).Images, 42); // every drawing still counts as an image on the page
    const QStringList written = document->ExtractImages(dir.filePath(QStringLiteral("out")), QStringLiteral("stem"));
    // Repeated drawings take up no number: the grey picture is number 2 on its page, not 41. Its 3
    // x 1 size below confirms that this file really is the grey one.
    EXPECT_EQ(FileNames(written),
        (QStringList {
            QStringLiteral("stem-p1-1.png"), QStringLiteral("stem-p1-2.png"), QStringLiteral("stem-p2-1.png")}));
    EXPECT_EQ(QImage(written[1]).size(), QSize(3, 1));
}

TEST(PdfDocumentInspectTest, ExtractsAttachmentsByteForByteUnderSafeUniqueNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray longName(200, 'n');
    const QByteArray overlongName(3000, 'x'); // beyond what is read as a name
    // Files f and g are listed by the inspection but not written by the extraction. They stand
    // last so that the files written keep the same positions as the keys a to e.
    const std::vector<Embedded> files{
        {"a", "report.pdf", "first report"},
        {"b", "report.pdf", "second report"},
        {"c", overlongName, "nameless"},
        {"d", "../../dir/evil.txt", "path"},
        {"e", longName, "long"},
        {"f", "empty.txt", ""},
        {"g", "", "no name, so PDFium finds no content"},
    };
    const QString path = WriteTestFile(dir, QStringLiteral("attached.pdf"), AttachmentPdf(files));
    const auto document = PdfDocument::Open(path);

    // The inspection gives names as the PDF has them, folders and full length included; they are
    // changed only for writing. The overlong name comes back empty but its file keeps its 8 bytes,
    // while the file without a name is reported with size 0.
    const std::vector<PdfAttachmentInfo> expectedInfo{
        {QStringLiteral("report.pdf"), 12}, {QStringLiteral("report.pdf"), 13}, {QString(), 8},
        {QStringLiteral("../../dir/evil.txt"), 4}, {QString::fromLatin1(longName), 4}, {QStringLiteral("empty.txt"), 0},
        {QString(), 0}};
    const std::vector<PdfAttachmentInfo> info = document->Inspect(path).Attachments;
    // Stops here if the counts differ, since the loop indexes both lists.
    ASSERT_EQ(info.size(), expectedInfo.size());
    for (std::size_t i = 0; i < info.size(); ++i) {
        EXPECT_EQ(info[i].Name, expectedInfo[i].Name) << i;
        EXPECT_EQ(info[i].Size, expectedInfo[i].Size) << i;
    }

    const QString folder = dir.filePath(QStringLiteral("attachments"));
    const QStringList written = document->ExtractAttachments(folder);
    // A repeated name gets a number, a missing one becomes "attachment", a path keeps only its
    // last part, and 200 letters are cut to 120.
    EXPECT_EQ(FileNames(written), (QStringList{QStringLiteral("report.pdf"), QStringLiteral("report (2).pdf"),
                                               QStringLiteral("attachment"), QStringLiteral("evil.txt"),
                                               QString(120, QLatin1Char('n'))}));
    ASSERT_EQ(written.size(), 5);
    const char *keys[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(keys[i]);
        // The slash matters: without it a neighbouring folder whose name merely begins with
        // "attachments" would match as well.
        EXPECT_TRUE(written[i].startsWith(folder + QLatin1Char('/')));
        const ProgramResult shown =
            RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-attachment=%1").arg(QLatin1String(keys[i])), path});
        EXPECT_EQ(shown.ExitCode, 0);
        // The embedded test data is plain ASCII, so the tool's output goes through QString and
        // back without loss.
        EXPECT_EQ(ReadAll(written[i]), shown.Output.toLatin1());
    }
}

TEST(PdfDocumentInspectTest, StopsBetweenPagesWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opened from memory, so the folder holds no source PDF and any file found there at the end
    // would be an extracted picture.
    const auto document = PdfDocument::OpenBytes(PicturePdf());
    std::stop_source stop;
    // Requested before either call starts, so both must notice it without finishing their work.
    stop.request_stop();
    EXPECT_THROW((void)document->Inspect(std::nullopt, stop.get_token()), quorin::core::OperationCanceledException);
    EXPECT_THROW((void)document->ExtractImages(dir.path(), QStringLiteral("s"), stop.get_token()),
                 quorin::core::OperationCanceledException);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
