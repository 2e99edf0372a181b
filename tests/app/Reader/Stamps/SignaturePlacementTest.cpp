/*
 * Checks how a signature or stamp becomes a PDF mark at the point clicked. Each test builds a
 * source, passes it with a click and the ToPdf conversion to the placement functions, and compares
 * the resulting mark in PDF points. Drawings become ink, pictures become images, and typed names
 * and ready-made stamps become text boxes. Positions are worked out by hand from one simple page
 * scale, so the expected numbers can be followed on paper.
 */
#include "app/Reader/Stamps/SignaturePlacement.h"

#include "app/HandSignatures/HandSignature.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/StampPicture.h"

#include <gtest/gtest.h>

using lumivelle::reader::SignaturePlacement::Click;
using lumivelle::signing::HandSignature;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfPoint;

namespace {

// A page 792 points high shown at 150 % (2 DIP a point), upright.
const Click click {3, 100, 60, 2, QStringLiteral("ann")};
// View coordinates grow downwards and PDF ones upwards, so y is flipped. The shared click at (100,
// 60) becomes (50, 762), the corner most tests expect.
PdfPoint ToPdf(double x, double y)
{
    return {x / 2, 792 - y / 2};
}

// One diagonal stroke whose extent is exactly the given size. It starts at (20, 30) rather than
// the origin, so a placement that kept the offset within the pad would miss the click.
HandSignature Drawing(double width, double height)
{
    HandSignature signature;
    signature.Strokes = {{20, 30, 20 + width, 30 + height}};
    signature.Width = HandSignature::PadWidth;
    signature.Height = HandSignature::PadHeight;
    return signature;
}

HandSignature Picture(double width, double height)
{
    HandSignature signature;
    signature.Kind = QString::fromLatin1(HandSignature::ImageKind);
    // These bytes are no real image, so the placed size can come only from Width and Height, and
    // the bytes must pass through unchanged.
    signature.Image = QByteArray("picture bytes");
    signature.Width = width;
    signature.Height = height;
    return signature;
}

struct SizeCase {
    const char *Name;
    HandSignature Signature;
    PdfMarkKind Kind;
    double Width; // of the placed box, in points
    double Height;
    double LineWidth; // drawings only
};

TEST(SignaturePlacementTest, SignaturesHangFromTheClickAtTheirSize)
{
    // Sizes keep their proportions within a largest width and height. The wide drawing is scaled
    // by 170 / 400 = 0.425, giving 42.5 high; the square one is held by the height limit of 64.
    // Line width follows the scale, 2.6 × 0.425 = 1.105, but the scribble's 2.6 × 6.4 = 16.64 is
    // cut to 3.5. Pictures may be 96 high, so 300 × 600 becomes 48 × 96. A picture with no size
    // gets 170 × 68.
    const SizeCase cases[] = {
        {"WideDrawing", Drawing(400, 100), PdfMarkKind::Ink, 170, 42.5, 1.105},
        {"SquareDrawing", Drawing(100, 100), PdfMarkKind::Ink, 64, 64, 1.664},
        {"TinyScribble", Drawing(10, 10), PdfMarkKind::Ink, 64, 64, 3.5},
        {"WidePicture", Picture(1000, 300), PdfMarkKind::Image, 170, 51, 0},
        {"HalfPicture", Picture(600, 300), PdfMarkKind::Image, 170, 85, 0},
        {"TallPicture", Picture(300, 600), PdfMarkKind::Image, 48, 96, 0},
        {"PictureWithoutSize", Picture(0, 0), PdfMarkKind::Image, 170, 68, 0},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<PdfMark> mark
            = lumivelle::reader::SignaturePlacement::ForSignature(c.Signature, click, ToPdf);
        ASSERT_TRUE(mark.has_value());
        EXPECT_EQ(mark->Kind, c.Kind);
        EXPECT_EQ(mark->Page, 3);
        EXPECT_EQ(mark->Author, QStringLiteral("ann"));
        if (c.Kind == PdfMarkKind::Ink) {
            ASSERT_EQ(mark->Strokes.size(), 1u);
            const std::vector<double> &s = mark->Strokes[0];
            EXPECT_NEAR(s[0], 50, 1e-9); // the click
            EXPECT_NEAR(s[1], 762, 1e-9);
            EXPECT_NEAR(s[2] - s[0], c.Width, 1e-9);
            // The stroke runs downwards on the page, so its end has the smaller PDF y and the
            // height is start minus end.
            EXPECT_NEAR(s[1] - s[3], c.Height, 1e-9);
            EXPECT_NEAR(mark->Width, c.LineWidth, 1e-9);
            EXPECT_EQ(mark->Color, HandSignature::BlueInk);
        } else {
            EXPECT_NEAR(mark->Left, 50, 1e-9);
            EXPECT_NEAR(mark->Top, 762, 1e-9);
            EXPECT_NEAR(mark->BoxWidth(), c.Width, 1e-9);
            EXPECT_NEAR(mark->BoxHeight(), c.Height, 1e-9);
            EXPECT_EQ(mark->ImageData, c.Signature.Image);
        }
    }
}

// A page 612 × 792 points shown at 2 DIP a point: a drawing 170 × 42.5 points clicked near the right and
// bottom edges ends at those edges; one clicked where it fits stays at the click.
TEST(SignaturePlacementTest, ADrawingClickedNearAnEdgeStaysOnThePage)
{
    struct Case {
        const char *Name;
        double X, Y;
        double Left, Top; // of the placed drawing, in PDF points
    };
    // A click at x 1100 is 550 points across, and 550 + 170 passes 612, so the left edge moves
    // back to 442. A click at y 1570 is 7 points above the bottom, too little for 42.5, so the top
    // rises to 42.5.
    const Case cases[] = {
        {"Fits", 100, 60, 50, 762},
        {"NearTheRightEdge", 1100, 60, 612 - 170, 762},
        {"NearTheBottom", 100, 1570, 50, 42.5},
        {"InTheCorner", 1220, 1580, 612 - 170, 42.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The last two values are the page's size in DIP, 612 × 2 and 792 × 2; they give the
        // placement the edges to stay within.
        const Click near {3, c.X, c.Y, 2, QStringLiteral("ann"), 1224, 1584};
        const std::optional<PdfMark> mark
            = lumivelle::reader::SignaturePlacement::ForSignature(Drawing(400, 100), near, ToPdf);
        ASSERT_TRUE(mark.has_value());
        const std::vector<double> &s = mark->Strokes.at(0);
        EXPECT_NEAR(s[0], c.Left, 1e-9);
        EXPECT_NEAR(s[1], c.Top, 1e-9);
        // The tolerance allows for rounding when the drawing ends exactly on the edge.
        EXPECT_LE(s[2], 612 + 1e-9);
        EXPECT_GE(s[3], -1e-9);
    }
}

TEST(SignaturePlacementTest, ADotBecomesAShortDashAndAStrokelessDrawingPlacesNothing)
{
    HandSignature signature = Drawing(100, 50);
    // A single point has no length to draw, so it must come out as two points 0.3 points apart on
    // the same y.
    signature.Strokes.push_back({300, 90});
    const std::optional<PdfMark> mark = lumivelle::reader::SignaturePlacement::ForSignature(signature, click, ToPdf);
    ASSERT_TRUE(mark.has_value());
    ASSERT_EQ(mark->Strokes.size(), 2u);
    ASSERT_EQ(mark->Strokes[1].size(), 4u);
    EXPECT_NEAR(mark->Strokes[1][2] - mark->Strokes[1][0], 0.3, 1e-9);
    EXPECT_EQ(mark->Strokes[1][3], mark->Strokes[1][1]);

    // One lone coordinate and an empty list hold no whole point between them, so there is nothing
    // to place and no mark comes back.
    signature.Strokes = {{7}, {}};
    EXPECT_FALSE(lumivelle::reader::SignaturePlacement::ForSignature(signature, click, ToPdf).has_value());
}

TEST(SignaturePlacementTest, ATypedSignatureIsAHandwritingTextBoxAtTheClick)
{
    HandSignature signature;
    signature.Kind = QString::fromLatin1(HandSignature::TypeKind);
    signature.Text = QStringLiteral("Ada");
    signature.Color = HandSignature::BlackInk;
    const std::optional<PdfMark> mark = lumivelle::reader::SignaturePlacement::ForSignature(signature, click, ToPdf);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->Kind, PdfMarkKind::TextBox);
    EXPECT_EQ(mark->Text, QStringLiteral("Ada"));
    EXPECT_EQ(mark->Font, QStringLiteral("Hand"));
    EXPECT_EQ(mark->FontSize, 26);
    EXPECT_EQ(mark->Color, HandSignature::BlackInk);
    // Left equals Right and Top equals Bottom: the box has no size of its own and only marks where
    // the text starts.
    EXPECT_EQ(mark->Left, 50);
    EXPECT_EQ(mark->Right, 50);
    EXPECT_EQ(mark->Top, 762);
    EXPECT_EQ(mark->Bottom, 762);
}

struct StampCase {
    const char *Name;
    int Width; // pixels
    int Height;
    double PlacedWidth; // points
    double PlacedHeight;
};

TEST(SignaturePlacementTest, PictureStampsFitInto180By120Points)
{
    // The smaller of 180 / width and 120 / height sets the scale, and small pictures are enlarged
    // too: 100 × 50 grows by 1.8 to 180 × 90, while 1600 × 1600 is held by the height and ends at
    // 120 × 120.
    const StampCase cases[] = {
        {"Small", 100, 50, 180, 90},
        {"ShrunkOnReading", 1600, 1600, 120, 120},
        {"Banner", 1000, 200, 180, 36},
    };
    for (const StampCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfMark stamp = lumivelle::reader::SignaturePlacement::PictureStamp({QByteArray("png"), c.Width, c.Height});
        // The template carries an Id so that the test can tell that the placed mark does not
        // inherit it.
        stamp.Id = QStringLiteral("template");
        const PdfMark mark = lumivelle::reader::SignaturePlacement::ForStamp(stamp, click, ToPdf);
        EXPECT_TRUE(mark.Id.isEmpty());
        EXPECT_EQ(mark.Page, 3);
        EXPECT_NEAR(mark.Left, 50, 1e-9);
        EXPECT_NEAR(mark.Top, 762, 1e-9);
        EXPECT_NEAR(mark.BoxWidth(), c.PlacedWidth, 1e-9);
        EXPECT_NEAR(mark.BoxHeight(), c.PlacedHeight, 1e-9);
    }
}

TEST(SignaturePlacementTest, AReadyMadeStampIsABoldFramedWordAnchoredAtTheClick)
{
    // The first ready-made stamp is the green one; its colour has to reach both the text and the
    // frame.
    const lumivelle::reader::StampChoice approved = lumivelle::reader::StampChoice::ReadyMade().front();
    const PdfMark mark = lumivelle::reader::SignaturePlacement::ForStamp(
        lumivelle::reader::SignaturePlacement::ReadyMadeStamp(approved), click, ToPdf);
    EXPECT_EQ(mark.Kind, PdfMarkKind::TextBox);
    EXPECT_EQ(mark.Text, approved.Text());
    EXPECT_TRUE(mark.Bold);
    EXPECT_EQ(mark.FontSize, 18);
    EXPECT_EQ(mark.Color, 0xFF2E7D32);
    EXPECT_EQ(mark.Border, 0xFF2E7D32);
    EXPECT_EQ(mark.Left, 50);
    EXPECT_EQ(mark.Right, 50);
    EXPECT_EQ(mark.Top, 762);
}

} // namespace
