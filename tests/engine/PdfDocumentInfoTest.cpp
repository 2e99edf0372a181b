/*
 * Tests what the engine reports about a document without changing it: its information dictionary,
 * permissions, signatures, bookmarks and page geometry. Most tests write PDF objects by hand,
 * append them after the objects of TextPdf and open the result from a file, so the object numbers
 * in the strings must match that layout. Others use qpdf, either to produce an encrypted file or
 * as a second opinion on the outline of a real one.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// An outline item object: title, parent, optional links and a destination or action.
QByteArray Item(const QByteArray &title, int parent, const QByteArray &links,
                const QByteArray &target = "/Dest [ 4 0 R /Fit ]")
{
    // The title is inserted as raw PDF string syntax, so escapes in it are left for the PDF reader
    // to resolve, and parentheses must be escaped by the caller.
    return "<< /Title (" + title + ") /Parent " + QByteArray::number(parent) + " 0 R " + links + " " + target + " >>";
}

// Follows the first child only, which is enough for a chain where each item has a single child. An
// empty list has depth 0, and an item without children has depth 1.
int Depth(const std::vector<PdfOutlineItem> &items)
{
    return items.empty() ? 0 : 1 + Depth(items.front().Children);
}

// Gives each test a directory of its own, removed with the fixture, and opens PDF bytes through a
// file in it. The counter gives each document a new name (doc-1.pdf, doc-2.pdf), so a test can
// open several without overwriting one that may still be in use.
class PdfDocumentInfoTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<PdfDocument> Open(const QByteArray &pdf)
    {
        return PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("doc-%1.pdf").arg(++m_count), pdf));
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST(PdfDocumentFormatDateTest, FormatsPdfDatesForDisplay)
{
    struct Case {
        const char *Name;
        QString Value;
        QString Expected;
    };
    // The time appears only when minutes are given: hour 14 alone leaves just the date, while 1430
    // becomes 14:30:00. A zone needs two hour digits, so "+5" is dropped and "+05" becomes +05:00.
    // Text that does not parse comes back unchanged, including its "D:" prefix.
    const Case cases[] = {
        {"OffsetWithApostrophes", QStringLiteral("D:20230115143000+05'30'"),
         QStringLiteral("2023-01-15 14:30:00 +05:30")},
        {"Utc", QStringLiteral("D:20230115143000Z"), QStringLiteral("2023-01-15 14:30:00 UTC")},
        {"HourOnlyOffset", QStringLiteral("D:20230115143000+05"), QStringLiteral("2023-01-15 14:30:00 +05:00")},
        {"NegativeOffset", QStringLiteral("D:20230115143000-08'00"), QStringLiteral("2023-01-15 14:30:00 -08:00")},
        {"DateOnly", QStringLiteral("D:20230115"), QStringLiteral("2023-01-15")},
        {"NoSeconds", QStringLiteral("D:202301151430"), QStringLiteral("2023-01-15 14:30:00")},
        {"HourOnly", QStringLiteral("D:2023011514"), QStringLiteral("2023-01-15")},
        {"NoPrefix", QStringLiteral("20230115143000"), QStringLiteral("2023-01-15 14:30:00")},
        {"ShortZoneDropped", QStringLiteral("D:20230115143000+5"), QStringLiteral("2023-01-15 14:30:00")},
        {"NotADate", QStringLiteral("D:2023-01-15"), QStringLiteral("D:2023-01-15")},
        {"Word", QStringLiteral("yesterday"), QStringLiteral("yesterday")},
        {"Empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfDocument::FormatDate(c.Value), c.Expected);
    }
}

TEST_F(PdfDocumentInfoTest, ReadsTheInformationDictionary)
{
    const QByteArray info = "<< /Title (  Annual report  ) /Author (A. Writer) /Subject (Numbers) /Keywords (k1, k2) "
                            "/Creator (Hand) /Producer (Test) /CreationDate (D:20230115143000+05'30') "
                            "/ModDate (D:20230116080000Z) >>";
    // The single page takes objects 4 and 5, so the information dictionary is object 6.
    const auto document = Open(TextPdf({TextPage{{QStringLiteral("x")}}}, {}, {info}, "/Info 6 0 R"));
    const PdfDocumentInfo read = document->GetInfo();
    PdfDocumentInfo expected;
    // The spaces around the title in the file are trimmed.
    expected.Title = QStringLiteral("Annual report");
    expected.Author = QStringLiteral("A. Writer");
    expected.Subject = QStringLiteral("Numbers");
    expected.Keywords = QStringLiteral("k1, k2");
    expected.Creator = QStringLiteral("Hand");
    expected.Producer = QStringLiteral("Test");
    expected.CreationDate = QStringLiteral("2023-01-15 14:30:00 +05:30");
    expected.ModificationDate = QStringLiteral("2023-01-16 08:00:00 UTC");
    // Comes from the "%PDF-1.7" header that BuildPdf writes, not from the dictionary.
    expected.Version = QStringLiteral("1.7");
    expected.CanPrint = true;
    expected.CanCopy = true;
    expected.CanModify = true;
    EXPECT_EQ(read, expected);
}

TEST_F(PdfDocumentInfoTest, ReadsVersionAndPermissionsOfFilesQpdfWrote)
{
    const QString source =
        WriteTestFile(m_dir, QStringLiteral("plain.pdf"), TextPdf({TextPage{{QStringLiteral("x")}}}));
    const QString restricted = m_dir.filePath(QStringLiteral("restricted.pdf"));
    // Encrypts with user password u, owner password o and a 256-bit key, and forbids printing and
    // extraction while leaving modification allowed. The final argument of the call accepts qpdf's
    // warnings.
    RunQpdf({source, QStringLiteral("--force-version=2.0"), QStringLiteral("--encrypt"), QStringLiteral("u"),
             QStringLiteral("o"), QStringLiteral("256"), QStringLiteral("--print=none"), QStringLiteral("--extract=n"),
             QStringLiteral("--"), restricted},
            true);
    // Opened with the user password because the restrictions apply to the user; by the PDF rules,
    // the owner password grants full access.
    const PdfDocumentInfo info = PdfDocument::Open(restricted, QStringLiteral("u"))->GetInfo();
    EXPECT_EQ(info.Version, QStringLiteral("2.0"));
    EXPECT_TRUE(info.IsEncrypted);
    EXPECT_FALSE(info.CanPrint);
    EXPECT_FALSE(info.CanCopy);
    EXPECT_TRUE(info.CanModify);
    EXPECT_FALSE(PdfDocument::Open(source)->GetInfo().IsEncrypted);
}

TEST_F(PdfDocumentInfoTest, CountsOnlySignaturesThatHoldContents)
{
    // The page takes objects 4 and 5, so the three fields are 6, 7 and 8.
    const QByteArray catalog = "/AcroForm << /Fields [ 6 0 R 7 0 R 8 0 R ] /SigFlags 3 >>";
    // Three stages of a signature field: no value at all, a signature dictionary without
    // /Contents, and one with it. Only the last counts as a signature.
    const std::vector<QByteArray> fields{
        "<< /FT /Sig /T (empty) /Rect [0 0 0 0] /Subtype /Widget /P 4 0 R >>",
        "<< /FT /Sig /T (nocontents) /V << /Type /Sig /Filter /Adobe.PPKLite >> /Rect [0 0 0 0] /Subtype /Widget >>",
        "<< /FT /Sig /T (signed) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
        "/ByteRange [0 10 20 10] /Contents <3082000102> >> /Rect [0 0 0 0] /Subtype /Widget >>",
    };
    const auto document = Open(TextPdf({TextPage{}}, catalog, fields));
    EXPECT_EQ(document->SignatureCount(), 1);
    EXPECT_TRUE(document->HasForm());
    EXPECT_EQ(document->GetInfo().SignatureCount, 1);
    // The counterpart: a document without an /AcroForm entry has no form.
    EXPECT_FALSE(Open(TextPdf({TextPage{}}))->HasForm());
}

TEST_F(PdfDocumentInfoTest, ReadsBookmarksWithTargetsAndCleanTitles)
{
    // Two pages take objects 4 to 7, so the outline root is object 8; 9, 10 and 11 are the top level and
    // 12 is the child of 10.
    const std::vector<QByteArray> outline{
        "<< /Type /Outlines /First 9 0 R /Last 11 0 R /Count 3 >>",
        Item("Intro\\tduction   ", 8, "/Next 10 0 R"),
        Item("Chapter", 8, "/Prev 9 0 R /Next 11 0 R /First 12 0 R /Last 12 0 R /Count 1",
             "/A << /S /GoTo /D [ 6 0 R /Fit ] >>"),
        Item("Beyond", 8, "/Prev 10 0 R", "/Dest [ 5 /Fit ]"),
        Item("Section", 10, "", "/Dest [ 6 0 R /XYZ 0 0 0 ]"),
    };
    const auto document = Open(TextPdf({TextPage{}, TextPage{}}, "/Outlines 8 0 R", outline));
    // The escape in the first title is a tab to a PDF reader; it comes out as one space, and the
    // trailing spaces go. Object 4 is page 0 and object 6 is page 1, reached through /Dest as well
    // as through a GoTo action. "Beyond" names page index 5 in a document of two pages, so it
    // keeps its title but gets -1.
    const std::vector<PdfOutlineItem> expected{
        {QStringLiteral("Intro duction"), 0, {}},
        {QStringLiteral("Chapter"), 1, {{QStringLiteral("Section"), 1, {}}}},
        {QStringLiteral("Beyond"), -1, {}},
    };
    EXPECT_EQ(document->GetOutline(), expected);
}

TEST_F(PdfDocumentInfoTest, CutsOutlineLoopsAndDepth)
{
    // A loop: the last bookmark points back to the first.
    const std::vector<QByteArray> loop{
        "<< /Type /Outlines /First 7 0 R /Last 9 0 R /Count 3 >>",
        Item("A", 6, "/Next 8 0 R"),
        Item("B", 6, "/Prev 7 0 R /Next 9 0 R"),
        Item("C", 6, "/Prev 8 0 R /Next 7 0 R"),
    };
    // After A, B and C the chain leads back to A, which must end the list instead of repeating it
    // or running forever.
    const std::vector<PdfOutlineItem> once = Open(TextPdf({TextPage{}}, "/Outlines 6 0 R", loop))->GetOutline();
    ASSERT_EQ(once.size(), 3U);
    EXPECT_EQ(once[2].Title, QStringLiteral("C"));

    // 40 nested levels: objects 7 to 46, each the only child of the one before.
    std::vector<QByteArray> deep{"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>"};
    // Level 0 is object 7 with the outline root 6 as its parent; each later one has the object
    // before it as parent. The last, object 46, gets no child, so no reference points past the end
    // of the file.
    for (int level = 0; level < 40; ++level) {
        const int self = 7 + level;
        const QByteArray child = level < 39 ? "/First " + QByteArray::number(self + 1) + " 0 R /Last "
                + QByteArray::number(self + 1) + " 0 R /Count 1"
                                            : QByteArray();
        deep.push_back(Item("L" + QByteArray::number(level + 1), level == 0 ? 6 : self - 1, child));
    }
    const std::vector<PdfOutlineItem> cut = Open(TextPdf({TextPage{}}, "/Outlines 6 0 R", deep))->GetOutline();
    // The file nests 40 levels, so this equality also requires the limit to be no greater than 40.
    EXPECT_EQ(Depth(cut), PdfDocument::MaxOutlineDepth);
}

TEST_F(PdfDocumentInfoTest, MatchesTheOutlineQpdfReads)
{
    const QString path = RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    const QString json = RunQpdf({QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), path});
    // A std::function captured by reference, so that the lambda can call itself for the children.
    // Along the way it checks that each bookmark leads to a page.
    std::function<int(const std::vector<PdfOutlineItem> &)> count = [&](const std::vector<PdfOutlineItem> &items) {
        int total = 0;
        for (const PdfOutlineItem &item : items) {
            total += 1 + count(item.Children);
            EXPECT_GE(item.PageIndex, 0) << item.Title.toStdString();
        }
        return total;
    };
    const int ours = count(PdfDocument::Open(path)->GetOutline());
    // Rules out a match between two empty or nearly empty outlines.
    EXPECT_GT(ours, 10);
    // qpdf's JSON holds one "object" key for each outline item, so the number of keys is the
    // number of bookmarks at all levels.
    EXPECT_EQ(ours, static_cast<int>(json.count(QStringLiteral("\"object\""))));
}

TEST_F(PdfDocumentInfoTest, DescribesHowEachPageIsShown)
{
    TextPage rotated270;
    rotated270.Rotate = 270;
    TextPage rotatedMinus90;
    rotatedMinus90.Rotate = -90;
    TextPage cropped;
    cropped.Rotate = 90;
    cropped.PageExtra = "/CropBox [300 400 10 20]";
    const auto document = Open(TextPdf({rotated270, rotatedMinus90, cropped}));
    // The fields are quarter turns, left, bottom, width and height. Both 270 and -90 degrees give
    // 3 quarter turns, and the size stays 612 by 792 because it is that of the unturned page.
    EXPECT_EQ(document->GetPageGeometry(0), (PdfPageGeometry{3, 0, 0, 612, 792}));
    EXPECT_EQ(document->GetPageGeometry(1), (PdfPageGeometry{3, 0, 0, 612, 792}));
    // The crop box names its corners in reverse order. Sorted, it starts at 10, 20 and measures
    // 300 - 10 = 290 by 400 - 20 = 380.
    EXPECT_EQ(document->GetPageGeometry(2), (PdfPageGeometry{1, 10, 20, 290, 380}));
    // Three pages have the indexes 0 to 2, so 3 is the first one outside.
    EXPECT_THROW((void)document->GetPageGeometry(3), PdfException);
}
