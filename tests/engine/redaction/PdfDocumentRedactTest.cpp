/*
 * Redacts small hand-built PDFs and checks both what disappears and what must stay. Most tests
 * open a source, apply an edit, look at the live document, then finish the file and search it with
 * outside tools, because text can be gone from the page and still sit in an object. Tests that
 * must hold for differing sources run once per source variant; the others use the first variant.
 * Areas are left, bottom, right, top in points with y upwards, while rendered images count rows
 * from the top, hence the many "792 - y".
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/marks/PdfMark.h"
#include "engine/security/PdfSecurity.h"
#include "engine/writing/PdfRedactedText.h"
#include "engine/writing/PdfSanitizer.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/engine/redaction/RedactionTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Written as RGB without alpha, the form in which both the fill and the pixel comparisons take a
// colour.
constexpr quint32 red = 0xFF0000;
constexpr quint32 green = 0x00A000;

// Shared ground for the redaction tests: the temporary directory, the source variant in use, and
// the way from a live document to a checked, finished file.
class PdfDocumentRedactTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Plain tests keep this first variant; the parameterised fixture replaces it before the test
    // body runs.
    SourceVariant m_variant = SourceVariants().front();

    std::unique_ptr<PdfDocument> Open(const QByteArray &pdf) { return OpenVariant(m_dir, pdf, m_variant); }

    // Text the independent checkers still find in the finished file: pdftotext's page text, and the
    // uncompressed bytes of every object.
    struct Found {
        QString PageText;
        QByteArray Objects;
    };
    // Leaves the document as it is and works on finished bytes: qpdf checks the file first, then
    // its protection is compared with the source's, and last the text and the objects are read out
    // for the caller to search.
    Found Finish(const PdfDocument &document)
    {
        const QByteArray finished = FinishRedaction(document);
        const QString path = WriteTestFile(m_dir, QStringLiteral("finished.pdf"), finished);
        ExpectQpdfCheckPasses(path, m_variant.Password);
        const bool encrypted
            = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}).ExitCode == 0;
        // With --requires-password qpdf exits with 0 when a password is needed beyond the one
        // supplied, and none is supplied here. A protected source must therefore give 0, and a
        // source without a password must not.
        EXPECT_EQ(encrypted, !m_variant.Password.isEmpty()) << "the file keeps the protection it had";
        return Found {PdfToText(path, 1, m_variant.Password), Uncompressed(m_dir, finished, m_variant.Password)};
    }
};

// The tests that hold whatever the source looks like: an inherited media box on a turned page, or an
// encrypted file.
class PdfDocumentRedactSourceTest : public PdfDocumentRedactTest, public ::testing::WithParamInterface<SourceVariant>
{
protected:
    // SetUp runs before the test body, so the first Open already sees the parameter.
    void SetUp() override { m_variant = GetParam(); }
};

// Keeps the objects in the order they were given.
std::vector<PdfContentObject> OfKind(const std::vector<PdfContentObject> &objects, const QString &kind)
{
    std::vector<PdfContentObject> found;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(found),
        [&](const PdfContentObject &o) { return o.Kind == kind; });
    return found;
}

// Finds the first object on page 0 whose text contains the given text. A miss is recorded as a
// failure but the test goes on with an empty object, since a function that returns a value cannot
// use ASSERT.
PdfContentObject TextObject(const PdfDocument &document, const QString &text)
{
    const std::vector<PdfContentObject> objects = document.GetContentObjects(0);
    const auto it = std::find_if(
        objects.begin(), objects.end(), [&](const PdfContentObject &o) { return o.Text.contains(text); });
    EXPECT_NE(it, objects.end()) << text.toStdString();
    return it == objects.end() ? PdfContentObject {} : *it;
}

// Three text lines at x 72, baselines 720, 700 and 680.
QByteArray ThreeLines(const QString &middle, int rotate = 0, const QByteArray &pageExtra = {})
{
    // Only the middle line varies; the outer two are the neighbours that a redaction of the middle
    // must not touch.
    TextPage page(
        QStringList {QStringLiteral("Alpha first line kept"), middle, QStringLiteral("Gamma third line kept")});
    page.Rotate = rotate;
    page.PageExtra = pageExtra;
    return TextPdf({page});
}

} // namespace

TEST_P(PdfDocumentRedactSourceTest, TextUnderAnAreaIsGoneFromTheTextAndFromEveryObject)
{
    const auto document = Open(ThreeLines(QStringLiteral("SECRETWORD inside")));
    // The area spans 694 to 714 and so holds the baseline at 700, but neither the one at 720 nor
    // the one at 680.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{60, 694, 400, 714}}, .Fill = 0}});

    const Found found = Finish(*document);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("SECRETWORD")));
    EXPECT_TRUE(found.PageText.contains(QStringLiteral("Alpha first line kept")));
    EXPECT_TRUE(found.PageText.contains(QStringLiteral("Gamma third line kept")));
    // The page text alone is not enough: a string could remain in an object that no page draws any
    // more.
    EXPECT_FALSE(ShowsWord(found.Objects, "SECRETWORD"));
    EXPECT_TRUE(ShowsWord(found.Objects, "Alpha"));
    // A line wholly inside the area leaves no picture behind.
    EXPECT_TRUE(OfKind(document->GetContentObjects(0), QStringLiteral("image")).empty());
}

TEST_F(PdfDocumentRedactTest, TextHalfInsideIsRemovedAndItsOutsidePartStaysVisibleAsAPicture)
{
    const auto document = Open(ThreeLines(QStringLiteral("LEFTHALF RIGHTHALF")));
    const PdfContentObject line = TextObject(*document, QStringLiteral("LEFTHALF"));
    // The area starts at the middle of the line's box and reaches a little past its right end, top
    // and bottom, so the only boundary through the text is the vertical one.
    const double middle = (line.Left + line.Right) / 2;
    document->Apply(
        {PdfRedactEdit {.Page = 0, .Areas = {{middle, line.Bottom - 2, line.Right + 4, line.Top + 2}}, .Fill = red}});

    // The cut-out picture takes the place of the whole line, so its left and right edges match the
    // line's box and not just the visible half.
    const std::vector<PdfContentObject> images = OfKind(document->GetContentObjects(0), QStringLiteral("image"));
    ASSERT_EQ(images.size(), 1U);
    EXPECT_NEAR(images[0].Left, line.Left, 1.5);
    EXPECT_NEAR(images[0].Right, line.Right, 1.5);

    const PageImage page = RenderPage(*document, 0);
    int dark = 0;
    // Counts dark pixels left of the area, stopping two short of the boundary so that the fill's
    // edge cannot be counted as text.
    for (int x = static_cast<int>(line.Left); x < static_cast<int>(middle) - 2; ++x) {
        for (int y = 792 - static_cast<int>(line.Top); y < 792 - static_cast<int>(line.Bottom); ++y) {
            dark += page.At(x, y).IsDark() ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "the outside half is still visible";
    // Five points into the area and three above the baseline, where letters would be, the colour
    // must be exactly the fill.
    EXPECT_TRUE(page.At(static_cast<int>(middle) + 5, 792 - 703).IsNear(red, 0));

    const Found found = Finish(*document);
    // The left half is still visible, but only as pixels: the text object goes as a whole, so
    // neither word may be found.
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("LEFTHALF")));
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("RIGHTHALF")));
    EXPECT_FALSE(ShowsWord(found.Objects, "LEFTHALF"));
    EXPECT_FALSE(ShowsWord(found.Objects, "RIGHTHALF"));
}

TEST_F(PdfDocumentRedactTest, APicturePartlyCoveredKeepsItsObjectWithItsOwnPixelsPainted)
{
    // 10 x 10 pixels over (100, 100)-(300, 300): twenty points a pixel, so the pixel grown around the area
    // shows plainly.
    const QByteArray pdf = OnePagePdf(
        "q 200 0 0 200 100 100 cm /Im1 Do Q", 0, "/XObject << /Im1 6 0 R >>", {SolidPicture(10, 10, green)});
    const auto document = Open(pdf);
    const PdfRect area {100, 100, 150, 150};
    // The area is 50 points wide, which is 2.5 picture pixels. Rounded out that is 3, and with one
    // more pixel 4, so painting reaches 100 + 4 * 20 = 180.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {area}, .Fill = red}});

    const std::vector<PdfContentObject> objects = document->GetContentObjects(0);
    ASSERT_EQ(objects.size(), 2U) << "the picture and the fill, no cut-out";
    EXPECT_EQ(objects[0].Kind, QStringLiteral("image"));
    EXPECT_NEAR(objects[0].Left, 100, 0.01);
    EXPECT_NEAR(objects[0].Top, 300, 0.01);
    // The fill comes last, above everything.
    EXPECT_EQ(objects[1].Kind, QStringLiteral("path"));
    EXPECT_NEAR(objects[1].Left, area.Left, 0.01);
    EXPECT_NEAR(objects[1].Top, area.Top, 0.01);

    // The finished file is opened again so that the pixels come from the stored picture and not
    // from the state in memory.
    const auto reopened = Open(FinishRedaction(*document));
    const PageImage page = RenderPage(*reopened, 0);
    const auto at = [&](double x, double y) { return page.At(static_cast<int>(x), static_cast<int>(792 - y)); };
    EXPECT_TRUE(at(125, 125).IsNear(red, 8));
    // Picture columns 0 to 3 and the bottom four rows (points 100 to 180) are painted in the picture
    // itself: the area rounded out to whole pixels and one pixel more, where the fill ends at 150.
    EXPECT_TRUE(at(165, 125).IsNear(red, 8));
    EXPECT_TRUE(at(125, 165).IsNear(red, 8));
    EXPECT_TRUE(at(165, 165).IsNear(red, 8));
    // Column 4 covers 180 to 200 and is the first one left alone, so a point at 195 must still be
    // green.
    EXPECT_TRUE(at(195, 125).IsNear(green, 8));
    EXPECT_TRUE(at(125, 195).IsNear(green, 8));
    EXPECT_TRUE(at(250, 250).IsNear(green, 8));
}

TEST_P(PdfDocumentRedactSourceTest, AnnotationsOverAnAreaGoWithTheirPopupsAndOthersStay)
{
    // These become objects 6, 7 and 8. The pop-up lies far from the area and can only go because
    // the note it belongs to goes.
    const std::vector<QByteArray> annotations {
        "<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (over the area) /Popup 7 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [300 400 400 460] /Parent 6 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [400 100 450 150] /C [0 0 1] >>",
    };
    const QByteArray pdf
        = OnePagePdf("BT /F1 12 Tf 72 500 Td (Body) Tj ET", 0, {}, annotations, "/Annots [6 0 R 7 0 R 8 0 R]");
    const auto document = Open(pdf);
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{90, 590, 130, 630}}, .Fill = 0}});

    const std::vector<PdfMark> marks = document->GetMarks(0);
    ASSERT_EQ(marks.size(), 1U);
    // Left 400 identifies the survivor as the square.
    EXPECT_DOUBLE_EQ(marks[0].Left, 400);
    const QByteArray objects = Finish(*document).Objects;
    // Searching for the bare name catches both the pop-up's subtype and a reference left behind in
    // another annotation.
    EXPECT_FALSE(objects.contains("/Popup"));
    EXPECT_FALSE(objects.contains("over the area"));
    EXPECT_TRUE(objects.contains("/Square"));
}

TEST_P(PdfDocumentRedactSourceTest, AppliedRedactionMarksRedactTheirAreasAndNeverReachTheFile)
{
    const auto document = Open(ThreeLines(QStringLiteral("MARKEDSECRET text")));
    auto mark = std::make_shared<PdfMark>();
    mark->Id = QStringLiteral("redact-1");
    mark->Kind = PdfMarkKind::Redact;
    mark->Left = 60;
    mark->Bottom = 694;
    mark->Right = 400;
    mark->Top = 714;
    // Adding the mark only records the area. The text is removed by the later edit, which takes
    // its areas from the marks on the pages it is given.
    document->Apply({PdfMarkEdit {.Mark = mark}});
    ASSERT_EQ(document->GetMarks(0).size(), 1U);

    document->Apply({PdfApplyRedactionsEdit {.Pages = {0}, .Fill = 0}});

    EXPECT_TRUE(document->GetMarks(0).empty());
    const Found found = Finish(*document);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("MARKEDSECRET")));
    EXPECT_FALSE(ShowsWord(found.Objects, "MARKEDSECRET"));
    // Neither the private key that carries a mark's data nor the annotation subtype may remain,
    // since both would show where something was redacted.
    EXPECT_FALSE(found.Objects.contains(PdfMark::MarkKey));
    EXPECT_FALSE(found.Objects.contains("/Redact"));
    EXPECT_TRUE(found.PageText.contains(QStringLiteral("Alpha first line kept")));
}

// A text marked for redaction goes from the places outside the pages too: bookmark titles, the document
// information, comments and form values keep their other words with the text replaced.
TEST_P(PdfDocumentRedactSourceTest, AMarkedTextIsReplacedInBookmarksPropertiesCommentsAndFields)
{
    // The extra objects are numbered from 6: the comment, the outline root, its one entry, the
    // form field and the document information. Each holds the word in its own spelling or setting.
    TextPage page({QStringLiteral("Alpha first line kept"), QStringLiteral("Falcon project notes"),
        QStringLiteral("Gamma third line kept")});
    page.PageExtra = "/Annots [6 0 R 9 0 R]";
    const auto document = Open(TextPdf({page}, "/Outlines 7 0 R /AcroForm << /Fields [9 0 R] >>",
        {"<< /Type /Annot /Subtype /Text /Rect [500 500 520 520] /Contents (Ask Falcon team) >>",
            "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
            "<< /Title (The FALCON chapter) /Parent 7 0 R /Dest [4 0 R /Fit] >>",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (code) /V (Falcon-7) /Rect [100 100 300 120] /P 4 0 R >>",
            "<< /Title (Falcon plans) /Author (Ann) >>"},
        "/Info 10 0 R"));
    auto mark = std::make_shared<PdfMark>();
    mark->Kind = PdfMarkKind::Redact;
    // The mark's text is in lower case while the sources say "Falcon" and "FALCON", so the
    // replacement has to ignore case.
    mark->Text = QStringLiteral("falcon");
    mark->Left = 60;
    mark->Bottom = 694;
    mark->Right = 400;
    mark->Top = 714;
    document->Apply({PdfMarkEdit {.Mark = mark}});
    // The marks are applied later, from the saved file, as the reader does.
    const auto marked = PdfDocument::OpenBytes(SavedBytes(*document), m_variant.OpenPassword());
    marked->Apply({PdfApplyRedactionsEdit {.Pages = {0}, .Fill = 0}});

    const Found found = Finish(*marked);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("Falcon"), Qt::CaseInsensitive));
    // Lower-casing the bytes finds any spelling that was missed, including one in a place the
    // checks below do not read.
    EXPECT_FALSE(found.Objects.toLower().contains("falcon"));
    EXPECT_FALSE(ShowsWord(found.Objects, "Falcon"));
    const QString blocks = QString::fromUtf16(writing::PdfRedactedText::Replacement);
    const auto finished = PdfDocument::OpenBytes(FinishRedaction(*marked), m_variant.OpenPassword());
    // Only the matched word is replaced and the text around it stays: "Falcon plans" keeps "
    // plans", and "Falcon-7" keeps "-7".
    EXPECT_EQ(finished->GetInfo().Title, blocks + QStringLiteral(" plans"));
    EXPECT_EQ(finished->GetInfo().Author, QStringLiteral("Ann"));
    ASSERT_EQ(finished->GetOutline().size(), 1U);
    EXPECT_EQ(finished->GetOutline().front().Title, QStringLiteral("The ") + blocks + QStringLiteral(" chapter"));
    const std::vector<PdfMark> marks = finished->GetMarks(0);
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
        [&](const PdfMark &m) { return m.Text == QStringLiteral("Ask ") + blocks + QStringLiteral(" team"); }));
    ASSERT_EQ(finished->GetFormFields(0).size(), 1U);
    EXPECT_EQ(finished->GetFormFields(0).front().Value, blocks + QStringLiteral("-7"));
}

TEST_P(PdfDocumentRedactSourceTest, EveryRedactionMarkGoesAndNoOtherAnnotationWhenAPopupPrecedesItsMark)
{
    // The second mark's pop-up comes first, so removing that mark shifts the first mark down by one: a
    // removal by the index noted beforehand would take the square instead.
    const auto markRecord = [](const char *id, double bottom, double top) {
        // The same box is given twice, in the mark's own data and in the annotation's /Rect, so
        // that both describe one area.
        PdfMark mark;
        mark.Id = QString::fromLatin1(id);
        mark.Kind = PdfMarkKind::Redact;
        mark.Left = 60;
        mark.Bottom = bottom;
        mark.Right = 300;
        mark.Top = top;
        // The dictionary is left open on purpose: the caller closes it, after adding a /Popup
        // entry where one is wanted.
        return "<< /Type /Annot /Subtype /Redact /NM (" + QByteArray(id) + ") /Rect [60 " + QByteArray::number(bottom)
            + " 300 " + QByteArray::number(top) + "] /LumivelleMark " + PdfLiteral(mark.ToJson());
    };
    // At first the order is pop-up 0, first mark 1, square 2, second mark 3. Once the second mark
    // and its pop-up are gone, the first mark is at 0 and the square at 1, the place noted for the
    // first mark.
    const std::vector<QByteArray> annotations {
        "<< /Type /Annot /Subtype /Popup /Rect [400 600 500 650] /Parent 9 0 R >>",
        markRecord("first", 695, 715) + " >>",
        "<< /Type /Annot /Subtype /Square /Rect [400 100 450 150] /C [0 0 1] >>",
        markRecord("second", 675, 694) + " /Popup 6 0 R >>",
    };
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (FIRSTSECRET) Tj ET BT /F1 12 Tf 72 680 Td (OTHERSECRET) Tj ET";
    const auto document = Open(OnePagePdf(content, 0, {}, annotations, "/Annots [6 0 R 7 0 R 8 0 R 9 0 R]"));
    // The pop-up is not counted as a mark: the three are the two redaction marks and the square.
    ASSERT_EQ(document->GetMarks(0).size(), 3U);

    document->Apply({PdfApplyRedactionsEdit {.Pages = {0}, .Fill = 0}});

    const std::vector<PdfMark> left = document->GetMarks(0);
    ASSERT_EQ(left.size(), 1U);
    EXPECT_DOUBLE_EQ(left[0].Left, 400) << "the square stays";
    const Found found = Finish(*document);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("FIRSTSECRET")));
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("OTHERSECRET")));
    EXPECT_FALSE(found.Objects.contains(PdfMark::MarkKey));
    EXPECT_FALSE(found.Objects.contains("/Popup"));
}

TEST_P(PdfDocumentRedactSourceTest, TheThumbnailAndTheTextsStandingForRedactedContentLeaveTheFile)
{
    // Objects: 6 the page's thumbnail, 7 the structure tree, 8 its document element, 9 and 10 the
    // paragraphs marked 0 (redacted) and 1 (kept), 11 the parent tree.
    const QByteArray content = "/P << /MCID 0 >> BDC BT /F1 12 Tf 72 700 Td (SECRETLINE) Tj ET EMC\n"
                               "/P << /MCID 1 >> BDC BT /F1 12 Tf 72 600 Td (Kept line) Tj ET EMC";
    // A string's place in the list is its object number. The page's /StructParents 0 leads to key
    // 0 in the parent tree, whose array gives the element for each marked content number: 9 for 0
    // and 10 for 1.
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 7 0 R /MarkInfo << /Marked true >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R /Thumb 6 0 R /StructParents 0 >>",
        StreamObject({}, content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        SolidPicture(4, 4, 0x102030),
        "<< /Type /StructTreeRoot /K 8 0 R /ParentTree 11 0 R >>",
        "<< /Type /StructElem /S /Document /P 7 0 R /Alt (DOCUMENTSECRET) /K [9 0 R 10 0 R] >>",
        "<< /Type /StructElem /S /P /P 8 0 R /Pg 3 0 R /K 0 /ActualText (ACTUALSECRET) /Alt (ALTSECRET) "
        "/E (EXPANSIONSECRET) >>",
        "<< /Type /StructElem /S /P /P 8 0 R /Pg 3 0 R /K << /Type /MCR /MCID 1 >> /Alt (KEPTALT) >>",
        "<< /Nums [0 [9 0 R 10 0 R]] >>",
    });
    const auto document = Open(pdf);
    // Only the line at 700 lies in the area, so paragraph 0 is redacted and paragraph 1 at 600 is
    // not.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{60, 694, 400, 714}}, .Fill = 0}});

    const Found found = Finish(*document);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("SECRETLINE")));
    EXPECT_TRUE(found.PageText.contains(QStringLiteral("Kept line")));
    // The document element's text goes as well: it stands for everything below it, and that
    // includes the redacted paragraph. The thumbnail is a picture of the page as it was.
    for (const char *gone : {"/Thumb", "ACTUALSECRET", "ALTSECRET", "EXPANSIONSECRET", "DOCUMENTSECRET"}) {
        EXPECT_FALSE(ShowsWord(found.Objects, gone)) << gone;
    }
    // This element names its content through a marked-content reference where the other uses a
    // bare number, so both forms have to be understood to tell kept from redacted.
    EXPECT_TRUE(found.Objects.contains("KEPTALT")) << "an element whose content stays keeps its text";
    EXPECT_TRUE(found.Objects.contains("/StructTreeRoot"));
}

// A word broken by a hyphen at a line end is found as one occurrence with a box on each line, so that
// redacting every hit leaves no piece of it: neither pdftotext nor the file's bytes show it any more.
TEST_F(PdfDocumentRedactTest, AHyphenatedWordIsFoundWholeAndRedactedEverywhere)
{
    const auto document = Open(TextPdf({TextPage(QStringList {QStringLiteral("Alpha begins the pat-"),
        QStringLiteral("tern and one more pattern"), QStringLiteral("Gamma third line kept")})}));
    const PdfSearchResult found = document->Search(QStringLiteral("pattern"), false);
    // One hit is the word broken over the first two lines, the other the unbroken one at the end
    // of the second line.
    ASSERT_EQ(found.Hits.size(), 2U) << document->GetPageText(0).toStdString();
    // The lowest and highest boxes of the first hit must be more than 10 points apart, which two
    // boxes on one line of this text would not be.
    const auto [lowest, highest] = std::minmax_element(found.Hits[0].Rects.begin(), found.Hits[0].Rects.end(),
        [](const PdfRect &a, const PdfRect &b) { return a.Bottom < b.Bottom; });
    EXPECT_GT(highest->Bottom - lowest->Bottom, 10) << "boxes on both lines";
    std::vector<PdfRect> areas;
    // A hit can have several boxes, so all of them are gathered; taking only the first of each
    // would leave half of the broken word.
    for (const PdfSearchHit &hit : found.Hits) {
        areas.insert(areas.end(), hit.Rects.begin(), hit.Rects.end());
    }
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = areas, .Fill = 0}});

    const Found finished = Finish(*document);
    QString joined = finished.PageText;
    // Joins words that a hyphen splits at a line end, so that a surviving broken "pattern" would
    // be found like a whole one.
    joined.remove(QRegularExpression(QStringLiteral("-\\s*\\n")));
    EXPECT_FALSE(joined.contains(QStringLiteral("pattern"), Qt::CaseInsensitive)) << finished.PageText.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("pat"), Qt::CaseInsensitive)) << finished.PageText.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("Gamma third line kept")));
    // The two halves are looked for separately, because in the file's objects they were never one
    // string.
    for (const char *piece : {"pat", "tern"}) {
        EXPECT_FALSE(ShowsWord(finished.Objects, piece)) << piece;
    }
}

TEST_F(PdfDocumentRedactTest, AreasOutsideTheBoxOrTooThinLeaveThePageUnchanged)
{
    // The square covers the place where the two thin areas lie, so its survival shows that such an
    // area takes no annotation either.
    const std::vector<QByteArray> annotations {"<< /Type /Annot /Subtype /Square /Rect [90 90 210 210] >>"};
    const QByteArray pdf
        = OnePagePdf("BT /F1 12 Tf 100 150 Td (Untouched) Tj ET", 0, {}, annotations, "/Annots [6 0 R]", 612, 792);
    const auto document = Open(pdf);
    const std::vector<PdfContentObject> before = document->GetContentObjects(0);
    // In order: right of the 612-point page, 0.005 points wide, 0.005 points high, and below the
    // page's lower edge.
    document->Apply({PdfRedactEdit {.Page = 0,
        .Areas = {{700, 100, 800, 200}, {100, 100, 100.005, 200}, {100, 100, 200, 100.005}, {100, -50, 200, -10}},
        .Fill = red}});

    EXPECT_EQ(document->GetContentObjects(0), before);
    EXPECT_EQ(document->GetMarks(0).size(), 1U);
    const QString saved = SaveDocument(*document, m_dir, QStringLiteral("unchanged.pdf"));
    // Object 3 is the page. Had its content been written anew, the entry would point to another
    // object than 4.
    const QString page = RunQpdf({QStringLiteral("--show-object=3"), saved});
    EXPECT_TRUE(page.contains(QStringLiteral("/Contents 4 0 R"))) << "the content was not regenerated";
    EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("Untouched")));
}

TEST_P(PdfDocumentRedactSourceTest, AreasWithTheirCornersSwappedStillRedact)
{
    const auto document = Open(ThreeLines(QStringLiteral("SWAPPEDSECRET")));
    // The same rectangle as 60, 694, 400, 714 with opposite corners exchanged. Taken literally it
    // would have a negative width and height and could be dropped as empty.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{400, 714, 60, 694}}, .Fill = 0}});
    const Found found = Finish(*document);
    EXPECT_FALSE(found.PageText.contains(QStringLiteral("SWAPPEDSECRET")));
    EXPECT_FALSE(ShowsWord(found.Objects, "SWAPPEDSECRET"));
}

TEST_F(PdfDocumentRedactTest, APartlyRedactedJpegStaysAJpegAndNoPictureGetsASoftMask)
{
    // A 600 x 400 photograph-like picture stored as JPEG, and a line of text half under the area, which
    // comes back as a cut-out picture.
    QImage photo(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            // The remainders keep each channel within 0 to 255 and make the colours change from
            // pixel to pixel.
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x * x + y) % 256));
        }
    }
    const QByteArray jpeg = imaging::ImageCodec::EncodeJpeg(photo, 85);
    const QByteArray pdf
        = OnePagePdf("q 300 0 0 200 100 300 cm /Im1 Do Q BT /F1 12 Tf 72 650 Td (HALFCOVERED text) Tj ET", 0,
            "/XObject << /Im1 6 0 R >>",
            {StreamObject("/Type /XObject /Subtype /Image /Width 600 /Height 400 /ColorSpace /DeviceRGB "
                          "/BitsPerComponent 8 /Filter /DCTDecode",
                jpeg)});
    const auto document = Open(pdf);
    // The picture covers 100 to 400 by 300 to 500, so the first area lies wholly inside it. The
    // second ends at x 110 and cuts the line that starts at 72.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{150, 350, 250, 450}, {60, 640, 110, 665}}, .Fill = 0}});

    const QByteArray finished = FinishRedaction(*document);
    // Uncompressed, the picture would take 600 * 400 * 3 = 720000 bytes, so the size tells whether
    // it was encoded again or just unpacked.
    EXPECT_LT(finished.size(), jpeg.size() * 2) << "the painted photograph is stored as a JPEG again";
    const QString path = WriteTestFile(m_dir, QStringLiteral("jpeg.pdf"), finished);
    ExpectQpdfCheckPasses(path);
    EXPECT_EQ(PopplerWarnings(path), QString());
    const ProgramResult listed = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Output.toStdString();
    // The listing of pdfimages starts with two header lines. The two rows after them are the
    // photograph and the cut-out of the half-covered line.
    const QStringList lines = listed.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 2) << listed.Output.toStdString();
    for (const QString &line : lines) {
        // Column 2 is the type and column 8 the encoding. A soft mask would be listed as a row of
        // its own with the type "smask".
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        EXPECT_EQ(fields.value(2), QStringLiteral("image")) << "no soft mask: " << line.toStdString();
    }
    EXPECT_EQ(lines[0].simplified().split(QLatin1Char(' ')).value(8), QStringLiteral("jpeg"));
    const PageImage page = RenderPage(*PdfDocument::OpenBytes(finished), 0);
    EXPECT_TRUE(page.At(200, 792 - 400).IsNear(0, 8)) << "the painted pixels";
}

TEST_F(PdfDocumentRedactTest, AShadingElsewhereIsReplacedByAPictureOfItself)
{
    // The colour runs from red at x 0 to blue at x 612, so a replacement picture that was shifted
    // or stretched would show different colours at the sample points.
    const QByteArray shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 0] /Extend [true true] "
                               "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    const QByteArray pdf = OnePagePdf("q 0 0 612 792 re W n /Sh1 sh Q BT /F1 12 Tf 72 700 Td (Heading) Tj ET", 0,
        "/Shading << /Sh1 6 0 R >>", {shading});
    const auto document = Open(pdf);
    const PageImage before = RenderPage(*document, 0);
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{300, 100, 400, 200}}, .Fill = 0}});

    // Although the area touches only a small part of the page, the shading has to leave the
    // content altogether and come back as an image.
    const std::vector<PdfContentObject> objects = document->GetContentObjects(0);
    EXPECT_TRUE(OfKind(objects, QStringLiteral("shading")).empty());
    EXPECT_FALSE(OfKind(objects, QStringLiteral("image")).empty());
    const PageImage after = RenderPage(*document, 0);
    // The three points are pixels counted from the top and all lie outside the area. The tolerance
    // of 24 allows for the gradient being stored as pixels.
    for (const auto &[x, y] : {std::pair {50, 400}, std::pair {560, 300}, std::pair {306, 50}}) {
        // The channels are packed into one red, green, blue number, because that is the form
        // IsNear compares with.
        const Bgra was = before.At(x, y);
        EXPECT_TRUE(after.At(x, y).IsNear(quint32(was.R) << 16 | quint32(was.G) << 8 | quint32(was.B), 24))
            << x << "," << y;
    }
    // Inside the area no tolerance is allowed: the fill has to cover the shading completely.
    EXPECT_TRUE(after.At(350, 792 - 150).IsNear(0, 0));
}

TEST_F(PdfDocumentRedactTest, TheFinishedFileHoldsOneRevisionWithoutTheSecretEvenAfterTheSanitiser)
{
    // A source that already holds two revisions, both showing the secret.
    QByteArray source;
    {
        const auto original = Open(ThreeLines(QStringLiteral("REVISIONSECRET")));
        // The crop is only there to give the second save a change to append.
        original->Apply({PdfCropEdit {.Pages = {0}, .Left = 10}});
        QBuffer buffer(&source);
        buffer.open(QIODevice::WriteOnly);
        original->Save(buffer, false, true);
    }
    // Two end markers prove that the save appended a revision; without this check the test could
    // pass on a source with nothing old in it.
    ASSERT_EQ(source.count("%%EOF"), 2);
    const auto document = Open(source);
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{60, 694, 400, 714}}, .Fill = 0}});

    // The same redacted document is saved twice, once directly and once through the sanitiser, and
    // both ways must end in the same state.
    for (const bool sanitise : {false, true}) {
        SCOPED_TRACE(sanitise ? "sanitised" : "plain");
        QByteArray bytes = SavedBytes(*document);
        if (sanitise) {
            bytes = writing::PdfSanitizer::RemoveHidden(bytes);
        }
        // This comes last in both ways, so the bytes checked below are those of the file as it
        // would be handed on.
        bytes = PdfSecurity::RemoveUnused(bytes);
        // A second end marker would mean that an earlier revision, with the secret in it, is still
        // in front.
        EXPECT_EQ(bytes.count("%%EOF"), 1);
        const QString path = WriteTestFile(m_dir, QStringLiteral("one-revision.pdf"), bytes);
        ExpectQpdfCheckPasses(path);
        EXPECT_FALSE(ShowsWord(Uncompressed(m_dir, bytes), "REVISIONSECRET"));
    }
}

// What was visible around an area stays where it was, whichever way the page is turned or cropped.
struct TurnCase {
    const char *Name;
    // Degrees as in a page's /Rotate entry, so a multiple of 90.
    int Rotate;
    // Further entries copied as they are into the page dictionary, here a crop box or nothing.
    QByteArray PageExtra;
    bool InheritedBox = false; // the media box moved up to the page tree, and the page turned a quarter more
};

class PdfDocumentRedactTurnTest : public ::testing::TestWithParam<TurnCase>
{
};

// Tells whether a dark pixel lies at the point or directly beside it, the 3 x 3 block around it.
// The caller keeps one pixel away from the image's border so that the block stays inside.
bool DarkNear(const PageImage &image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.At(x + dx, y + dy).IsDark()) {
                return true;
            }
        }
    }
    return false;
}

TEST_P(PdfDocumentRedactTurnTest, WhatWasVisibleAroundTheAreaStaysInPlaceAndTheAreaIsFilled)
{
    const TurnCase &c = GetParam();
    QTemporaryDir dir;
    const QByteArray source = ThreeLines(QStringLiteral("REMOVEDLEFT REMOVEDRIGHT"), c.Rotate, c.PageExtra);
    // The variant carries no password; only the inherited box differs between cases.
    const auto document = OpenVariant(dir, source, SourceVariant {"", c.InheritedBox, {}});
    const PdfContentObject line = TextObject(*document, QStringLiteral("REMOVEDLEFT"));
    // The area covers the right half of the line and runs 20 points past its end. The left half
    // must survive as a picture in the same place.
    const PdfRect area {(line.Left + line.Right) / 2, line.Bottom - 3, line.Right + 20, line.Top + 3};
    constexpr quint32 fill = 0x3050A0;
    const PageImage before = RenderPage(*document, 0);

    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {area}, .Fill = fill}});

    const PageImage after = RenderPage(*document, 0);
    // The loops below read both images at the same coordinates, which makes sense only when the
    // size is unchanged.
    ASSERT_EQ(after.Width, before.Width);
    // The area in display pixels, by the page geometry the application uses.
    const PdfPageGeometry geometry = document->GetPageGeometry(0);
    // A turn can exchange the corners: the page's lower left may be displayed at the upper left.
    // The smaller and larger values are therefore sorted out afterwards, and rows are counted from
    // the top.
    const PdfPoint a = geometry.ToDisplay(area.Left, area.Bottom);
    const PdfPoint b = geometry.ToDisplay(area.Right, area.Top);
    const double x0 = std::min(a.X, b.X);
    const double x1 = std::max(a.X, b.X);
    const double y0 = after.Height - std::max(a.Y, b.Y);
    const double y1 = after.Height - std::min(a.Y, b.Y);
    int darkBefore = 0;
    int moved = 0;
    for (int y = 1; y + 1 < after.Height; ++y) {
        for (int x = 1; x + 1 < after.Width; ++x) {
            // A pixel at x covers x to x + 1, so these bounds leave one whole pixel free on either
            // side. Everything further in must be exactly the fill; a band of about three pixels
            // around the edge is not judged at all.
            if (x > x0 + 1 && x < x1 - 2 && y > y0 + 1 && y < y1 - 2) {
                ASSERT_TRUE(after.At(x, y).IsNear(fill, 0)) << x << "," << y;
            } else if (x < x0 - 3 || x > x1 + 3 || y < y0 - 3 || y > y1 + 3) {
                // Text drawn again from pixels differs at its edges; what matters is that no dark pixel
                // appears or disappears more than one pixel away from where it was.
                darkBefore += before.At(x, y).IsDark() ? 1 : 0;
                // Counts both directions: ink that vanished and ink that appeared where none was
                // near.
                moved += (before.At(x, y).IsDark() && !DarkNear(after, x, y))
                        || (after.At(x, y).IsDark() && !DarkNear(before, x, y))
                    ? 1
                    : 0;
            }
        }
    }
    // Makes sure there was enough ink to judge by, since on a nearly blank page the ratio below
    // would say nothing.
    EXPECT_GT(darkBefore, 300);
    // Fewer than one in twenty may have moved: with 400 dark pixels the count must stay below 20.
    EXPECT_LT(moved, darkBefore / 20) << moved << " of " << darkBefore << " dark pixels moved";
    // Both words of the line begin with this, so one search covers the covered half and the half
    // that stayed visible.
    EXPECT_FALSE(document->GetPageText(0).contains(QStringLiteral("REMOVED")));
    EXPECT_TRUE(document->GetPageText(0).contains(QStringLiteral("Alpha first line kept")));
}

// The two inherited-box cases give no rotation because their variant already turns the page. The
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PdfDocumentRedactTurnTest,
    ::testing::Values(TurnCase {"Upright", 0, {}}, TurnCase {"Quarter", 90, {}}, TurnCase {"Half", 180, {}},
        TurnCase {"ThreeQuarters", 270, {}}, TurnCase {"CroppedAndTurned", 90, "/CropBox [36 40 580 760]"},
        TurnCase {"InheritedBoxAndTurned", 0, {}, true},
        TurnCase {"InheritedBoxCroppedAndTurned", 0, "/CropBox [36 40 580 760]", true}),
    [](const ::testing::TestParamInfo<TurnCase> &info) { return std::string(info.param.Name); });

TEST_F(PdfDocumentRedactTest, APictureUnderAnAreaThatCannotBeMeasuredEndsTheRedaction)
{
    // Flattened onto a line: its bounds still meet the area, but no pixel of it can be found.
    const QByteArray pdf
        = OnePagePdf("q 200 0 0 0 100 120 cm /Im1 Do Q", 0, "/XObject << /Im1 6 0 R >>", {SolidPicture(10, 10, green)});
    const auto document = Open(pdf);
    // A try block is used because both the error code and the message are checked. Going on
    // without an error would be the worst outcome: the picture might still show what the area was
    // meant to hide.
    try {
        document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{100, 100, 150, 150}}, .Fill = red}});
        FAIL() << "the redaction was reported as done";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::InvalidFormat);
        EXPECT_EQ(error.Message(), QStringLiteral("A page object cannot be measured."));
    }
}

TEST_P(PdfDocumentRedactSourceTest, AFormFieldOverAnAreaLeavesNoValueInTheFile)
{
    // The document's form keeps listing a field after its widget has left the page.
    const std::vector<QByteArray> objects {
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (under) /V (UNDERSECRETVALUE) /DV (UNDERSECRETDEFAULT) "
        "/Rect [100 100 300 130] /P 4 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (elsewhere) /V (KEPTVALUE) /Rect [100 400 300 430] /P 4 0 R >>",
    };
    TextPage page(QStringList {QStringLiteral("Body")});
    page.PageExtra = "/Annots [6 0 R 7 0 R]";
    const auto document = Open(TextPdf({page}, "/AcroForm << /Fields [6 0 R 7 0 R] >>", objects));
    // The area encloses the first field's box, 100 to 300 by 100 to 130, and stays far below the
    // second one at 400.
    document->Apply({PdfRedactEdit {.Page = 0, .Areas = {{90, 90, 310, 140}}, .Fill = red}});

    const Found found = Finish(*document);
    // The shared beginning covers both the current value and the default value, either of which
    // would give the content away.
    EXPECT_FALSE(found.Objects.contains("UNDERSECRET"));
    EXPECT_TRUE(found.Objects.contains("KEPTVALUE")) << "a field outside the area keeps its value";
    // The remaining field is a widget and does not count as a mark.
    EXPECT_EQ(document->GetMarks(0).size(), 0U);
}

// Runs every test of the parameterised fixture once for each source variant, with the variant's
// name at the end of the test name.
INSTANTIATE_TEST_SUITE_P(Sources, PdfDocumentRedactSourceTest, ::testing::ValuesIn(SourceVariants()),
    [](const ::testing::TestParamInfo<SourceVariant> &info) { return std::string(info.param.Name); });
