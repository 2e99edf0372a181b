/*
 * Exercises listing and editing the objects already on a page: text, paths and pictures. A typical
 * case opens a small handmade PDF, applies edits that name an object by index, saves, and then
 * inspects the saved file with a fresh document or external programs. An edit may also carry the
 * object's expected box, which lets Apply notice that the index no longer means the same object.
 * Refusals are checked by exact message and error code.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/edits/PdfContentJson.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/edits/EditTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Object 0: the text "Total" in Helvetica 24; 1: a 50 x 30 rectangle at (100, 100); 2: a 4 x 4 picture
// shown 80 x 60 at (300, 300).
QByteArray ThreeObjects()
{
    // The data is 4 * 4 pixels * 3 colour bytes = 48 bytes; a change to the size or colour space
    // must change that count too.
    const QByteArray picture = StreamObject(
        "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        QByteArray(48, '\x80'));
    // The order of the drawing operators sets the object indices the tests use. The matrix
    // stretches the unit square of the picture to 80 x 60 at (300, 300), inside q and Q so it
    // affects nothing else. The resource entry refers to object 6, so it depends on the number
    // OnePagePdf gives the first extra object.
    return OnePagePdf("BT /F1 24 Tf 72 700 Td (Total) Tj ET\n0 g 100 100 50 30 re f\nq 80 0 0 60 300 300 cm /Im1 Do Q",
                      0, "/XObject << /Im1 6 0 R >>", {picture});
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF3366CC);
    return vellix::testing::PngBytes(image);
}

// An empty box leaves the position unchecked, so the edit relies on the index alone. A given box
// holds left, bottom, right and top.
PdfContentEdit Edit(PdfContentAction action, int index, std::vector<double> box = {})
{
    PdfContentEdit edit{.Page = 0};
    edit.Action = action;
    edit.Index = index;
    edit.Box = std::move(box);
    return edit;
}

class PdfContentObjectsTest : public ::testing::Test
{
protected:
    // As a fixture member it outlives the documents that the test bodies hold, and each test gets
    // a fresh directory.
    QTemporaryDir m_dir;

    std::unique_ptr<PdfDocument> Open(const QByteArray &bytes)
    {
        // The name is fixed, so a test that needs two source files at once must write the second
        // under another name.
        return PdfDocument::Open(WriteTestFile(m_dir, QStringLiteral("in.pdf"), bytes));
    }

    void ExpectRefused(PdfDocument &document, const PdfContentEdit &edit, const QString &message,
                       PdfError code = PdfError::Unknown)
    {
        try {
            document.Apply({edit});
            // This does not stop the test, so the remaining refusals are still checked.
            ADD_FAILURE() << "accepted: " << message.toStdString();
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Message(), message);
            EXPECT_EQ(error.Error(), code);
        }
    }
};

} // namespace

TEST_F(PdfContentObjectsTest, ListsTextPathsAndPicturesWithTheirBoundsAndFonts)
{
    const auto document = Open(ThreeObjects());
    const std::vector<PdfContentObject> objects = document->GetContentObjects(0);
    ASSERT_EQ(objects.size(), 3U);
    EXPECT_EQ(objects[0].Kind, QStringLiteral("text"));
    EXPECT_EQ(objects[0].Text, QStringLiteral("Total"));
    EXPECT_EQ(objects[0].FontName, QStringLiteral("Helvetica"));
    EXPECT_FALSE(objects[0].FontEmbedded);
    EXPECT_FLOAT_EQ(objects[0].FontSize, 24);
    // The whole record is compared, so the text and font members of a path must stay at their
    // defaults.
    EXPECT_EQ(objects[1], (PdfContentObject{.Index = 1, .Kind = QStringLiteral("path"), .Left = 100, .Bottom = 100,
                                            .Right = 150, .Top = 130}));
    EXPECT_EQ(objects[2], (PdfContentObject{.Index = 2, .Kind = QStringLiteral("image"), .Left = 300, .Bottom = 300,
                                            .Right = 380, .Top = 360}));
    // The document has one page, so index 1 is out of range.
    EXPECT_THROW((void)document->GetContentObjects(1), PdfException);
}

TEST_F(PdfContentObjectsTest, ListsAtMostFiveThousandObjects)
{
    QByteArray content;
    // One thousand more rectangles than the limit: the list stops at index 4999 and raises no
    // error.
    for (int i = 0; i < 6000; ++i) {
        content += "0 0 1 1 re f\n";
    }
    const std::vector<PdfContentObject> objects = Open(OnePagePdf(content))->GetContentObjects(0);
    ASSERT_EQ(objects.size(), 5000U);
    EXPECT_EQ(objects.back().Index, 4999);
}

TEST_F(PdfContentObjectsTest, TellsHowTextCanBeChanged)
{
    const auto document = Open(ThreeObjects());
    EXPECT_EQ(document->TextEditMode(0, 0, QStringLiteral("Totals")), PdfTextEditMode::InPlace)
        << "a font that is not embedded borrows Latin-1 letters";
    // Omega is outside Latin-1, and there is no fallback for it.
    EXPECT_EQ(document->TextEditMode(0, 0, QStringLiteral("\u03A9")), PdfTextEditMode::Unsupported);
    try {
        (void)document->TextEditMode(0, 1, QStringLiteral("x"));
        FAIL() << "a path was taken for text";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("That text is no longer on the page."));
    }
}

TEST_F(PdfContentObjectsTest, EmbeddedFontsChangeInPlaceOnlyWithLettersThePageShows)
{
    const auto document = PdfDocument::Open(RealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf")));
    const std::vector<PdfContentObject> objects = document->GetContentObjects(0);
    // Needs a text with an embedded font and more than two characters, so that its first two form
    // a different text whose letters the page surely shows.
    const auto text = std::find_if(objects.begin(), objects.end(), [](const PdfContentObject &object) {
        return object.Kind == QStringLiteral("text") && object.FontEmbedded && object.Text.size() > 2;
    });
    ASSERT_NE(text, objects.end());
    EXPECT_EQ(document->TextEditMode(0, text->Index, text->Text.left(2)), PdfTextEditMode::InPlace);
    // These letters are Latin-1 but not among those the page shows, so a standard font takes over.
    // The Cyrillic letter below is beyond that font as well.
    EXPECT_EQ(document->TextEditMode(0, text->Index, QStringLiteral("\u00C6\u00DF")), PdfTextEditMode::StandardFont);
    EXPECT_EQ(document->TextEditMode(0, text->Index, QStringLiteral("\u0416")), PdfTextEditMode::Unsupported);

    PdfContentEdit edit = Edit(PdfContentAction::SetText, text->Index);
    edit.Text = QStringLiteral("\u00C6sop Quux");
    document->Apply({edit});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("replaced.pdf"));
    EXPECT_TRUE(PdfToText(saved, 1).contains(QStringLiteral("\u00C6sop Quux")));
    const std::vector<PdfContentObject> after = PdfDocument::Open(saved)->GetContentObjects(0);
    // Such a replacement does not keep its place in the drawing order, so indices read before the
    // edit must not be reused after it.
    EXPECT_EQ(after.back().FontName, QStringLiteral("Helvetica")) << "the replacement is drawn last";
}

TEST_F(PdfContentObjectsTest, ChangesDeletesAndMovesObjects)
{
    const auto document = Open(ThreeObjects());
    PdfContentEdit setText = Edit(PdfContentAction::SetText, 0);
    // The line break must become a space, as the check for "Grand total" below shows.
    setText.Text = QStringLiteral("Grand\r\ntotal");
    PdfContentEdit move = Edit(PdfContentAction::Move, 1, {100, 100, 150, 130});
    move.Dx = 10;
    move.Dy = -5;
    // Both edits go in one call, and index 1 must still mean the rectangle after the text at index
    // 0 has changed.
    document->Apply({setText, move});
    const QString changed = SaveChecked(*document, m_dir, QStringLiteral("changed.pdf"));
    EXPECT_TRUE(PdfToText(changed, 1).contains(QStringLiteral("Grand total")));
    const auto reopened = PdfDocument::Open(changed);
    const std::vector<PdfContentObject> objects = reopened->GetContentObjects(0);
    // Looked up by kind, so the check does not depend on where saving puts the path. Its corner
    // moves from (100, 100) by (10, -5) to (110, 95).
    const auto path = std::find_if(objects.begin(), objects.end(),
                                   [](const PdfContentObject &o) { return o.Kind == QStringLiteral("path"); });
    ASSERT_NE(path, objects.end());
    EXPECT_FLOAT_EQ(path->Left, 110);
    EXPECT_FLOAT_EQ(path->Bottom, 95);

    // Works on the reopened file, where the text changed in place is still object 0.
    reopened->Apply({Edit(PdfContentAction::Delete, 0)});
    const QString deleted = SaveChecked(*reopened, m_dir, QStringLiteral("deleted.pdf"));
    EXPECT_FALSE(PdfToText(deleted, 1).contains(QStringLiteral("total")));
}

TEST_F(PdfContentObjectsTest, ReplacesAPictureInItsPlace)
{
    const auto document = Open(ThreeObjects());
    PdfContentEdit edit = Edit(PdfContentAction::ReplaceImage, 2, {300, 300, 380, 360});
    // The new picture has 40 x 30 pixels instead of 4 x 4, but the area it fills on the page must
    // stay 80 x 60 points.
    edit.Image = Png(40, 30);
    document->Apply({edit});
    const QString saved = SaveChecked(*document, m_dir, QStringLiteral("picture.pdf"));
    const ProgramResult list = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), saved});
    // The pattern reads one row of the listing: page 1, picture 0, type image, then width and
    // height in pixels. The leading line break skips the header.
    EXPECT_TRUE(list.Output.contains(QRegularExpression(QStringLiteral("\\n\\s+1\\s+0 image\\s+40\\s+30 "))))
        << list.Output.toStdString();
    const std::vector<PdfContentObject> objects = PdfDocument::Open(saved)->GetContentObjects(0);
    const auto picture = std::find_if(objects.begin(), objects.end(),
                                      [](const PdfContentObject &o) { return o.Kind == QStringLiteral("image"); });
    ASSERT_NE(picture, objects.end());
    EXPECT_FLOAT_EQ(picture->Right, 380);
    EXPECT_FLOAT_EQ(picture->Top, 360);
}

TEST_F(PdfContentObjectsTest, RefusesStaleOrMismatchedTargets)
{
    const auto document = Open(ThreeObjects());
    PdfContentEdit noPicture = Edit(PdfContentAction::ReplaceImage, 2);
    PdfContentEdit textOnPath = Edit(PdfContentAction::SetText, 1);
    textOnPath.Text = QStringLiteral("x");
    PdfContentEdit pictureOnText = Edit(PdfContentAction::ReplaceImage, 0);
    pictureOnText.Image = Png(2, 2);
    PdfContentEdit greek = Edit(PdfContentAction::SetText, 0);
    greek.Text = QStringLiteral("\u03A9");
    // The right edge is really at 150, so 151.5 is off by 1.5 points, more than the one point
    // allowed.
    ExpectRefused(*document, Edit(PdfContentAction::Delete, 1, {100, 100, 151.5, 130}),
                  QStringLiteral("That object is no longer on the page."));
    // The page has objects 0 to 2, so 3 is the first index past the end.
    ExpectRefused(*document, Edit(PdfContentAction::Delete, 3),
                  QStringLiteral("That object is no longer on the page."));
    ExpectRefused(*document, noPicture, QStringLiteral("Choose a picture."));
    // The same edit after a trip through JSON has an empty picture instead of none, so it passes
    // the first check and fails later, when the picture is decoded.
    ExpectRefused(*document, PdfContentJson::FromJson(PdfContentJson::ToJson(noPicture)).value(),
                  QStringLiteral("The picture could not be read."), PdfError::InvalidFormat);
    ExpectRefused(*document, textOnPath, QStringLiteral("That is not text."));
    ExpectRefused(*document, pictureOnText, QStringLiteral("That is not a picture."));
    ExpectRefused(*document, greek,
                  QStringLiteral("The document's font has no letters for this text: add a text box instead."));
    // Each edge is off by exactly 1, the largest drift accepted. It also shows that the refused
    // edits above left the rectangle where it was.
    EXPECT_NO_THROW(document->Apply({Edit(PdfContentAction::Move, 1, {101, 99, 151, 131})}))
        << "one point of drift is tolerated";
}
