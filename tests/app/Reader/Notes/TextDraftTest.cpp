/*
 * Checks the editor that opens on a page to write a note or a text box, up to the mark it yields.
 * A draft starts from a page, a corner in points from the page's top left, and a scale from points
 * to DIP. As a text box it follows a TextStyle that it does not own; as a note it has a fixed
 * look. SetIsNote and SetEditing settle what is being written, SetText gives the words, and ToMark
 * builds the PdfMark with y turned to run upwards.
 */
#include "app/Reader/Notes/TextDraft.h"

#include "app/Reader/Notes/TextStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

#include <string_view>

using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::TextDraft;
using lumivelle::reader::TextStyle;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfPageSize;
using namespace vellix::testing;

namespace {

// A point is 1/72 inch and a DIP 1/96 inch, so 100 points become 133.33 DIP at this scale.
constexpr double zoomOne = 96.0 / 72.0;

class TextDraftTest : public ::testing::Test
{
protected:
    // Must stay above m_tab, whose initialiser uses it: members are built in the order of
    // declaration and destroyed in reverse.
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab = OpenFakeTab(
        *m_client, QStringLiteral("/docs/letter.pdf"), FakeDocument::WithPages(2, PdfPageSize {612, 792}));
    // Drafts hold a pointer to this style. They are locals of the test bodies, so they are gone
    // before the fixture destroys it.
    TextStyle m_style;
};

TEST_F(TextDraftTest, PlacesTheEditorAndItsToolbarAtTheScale)
{
    TextDraft draft(m_tab->Pages()[0], 100, 20, zoomOne, &m_style);
    EXPECT_NEAR(draft.Left(), 133.33, 0.01);
    EXPECT_NEAR(draft.Top(), 26.67, 0.01);
    EXPECT_EQ(draft.ToolbarTop(), 0) << "26.7 - 46 stays on the page";
    EXPECT_FALSE(draft.Wraps());
    EXPECT_EQ(draft.EditorMinWidth(), 120);
    EXPECT_EQ(draft.EditorMaxWidth(), TextDraft::UnboundedWidth);
    // The style starts at 14 points, which is 18.67 DIP, and a line is 1.35 times as high, 25.2
    // DIP.
    EXPECT_NEAR(draft.FontSizeDip(), 14 * zoomOne, 1e-9);
    EXPECT_NEAR(draft.LineHeightDip(), 14 * 1.35 * zoomOne, 1e-9);

    const SignalCounter scale(&draft, &TextDraft::ScaleChanged);
    draft.SetScale(2 * zoomOne);
    EXPECT_EQ(scale.count(), 1);
    // The top is now 53.33 DIP, so the toolbar fits above the editor at 7.33 and is no longer held
    // at 0.
    EXPECT_NEAR(draft.ToolbarTop(), 40 * zoomOne - 46, 1e-9);
}

// Opened near the right or bottom edge of a page, a new editor moves back until its smallest frame fits on
// the page (never past the top-left corner); opened well inside, it stays where it was asked to open.
TEST_F(TextDraftTest, KeepInsideMovesTheCornerBackUntilTheFrameFitsThePage)
{
    // The page in DIP: 816 wide and 1056 high.
    const double width = 612 * zoomOne;
    const double height = 792 * zoomOne;
    // The smallest frame is 120 DIP wide and one line high, with FrameReach added on the right and
    // at the bottom.
    const double line = 14 * 1.35 * zoomOne;
    const struct {
        const char *Name;
        double X, Y; // points
        double Left, Top; // DIP, expected
    } cases[] = {
        {"Inside", 100, 20, 100 * zoomOne, 20 * zoomOne},
        {"AtTheRightEdge", 608, 20, width - 120 - TextDraft::FrameReach, 20 * zoomOne},
        {"AtTheBottomRightCorner", 608, 790, width - 120 - TextDraft::FrameReach,
            height - line - TextDraft::FrameReach},
        {"OnASmallerPageThanTheEditor", 1, 1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TextDraft draft(m_tab->Pages()[0], c.X, c.Y, zoomOne, &m_style);
        const SignalCounter moved(&draft, &TextDraft::ScaleChanged);
        const bool small = std::string_view(c.Name) == "OnASmallerPageThanTheEditor";
        // KeepInside takes the page size in DIP from its caller, so a small page needs no other
        // document. At 50 by 10 the frame cannot fit, and the corner stops at 0 instead of going
        // negative.
        draft.KeepInside(small ? 50 : width, small ? 10 : height);
        EXPECT_NEAR(draft.Left(), c.Left, 1e-6);
        EXPECT_NEAR(draft.Top(), c.Top, 1e-6);
        // A move on both axes is still announced once, and an editor that already fits announces
        // nothing.
        EXPECT_EQ(moved.count(), std::string_view(c.Name) == "Inside" ? 0 : 1);
        // The mark goes where the editor now stands.
        draft.SetText(QStringLiteral("x"));
        EXPECT_NEAR(draft.ToMark(0).Left, draft.Left() / zoomOne, 1e-6);
    }
}

TEST_F(TextDraftTest, ANoteHasTheStickyNoteLookWhateverTheStyle)
{
    m_style.SetBold(true);
    m_style.SetItalic(true);
    m_style.SetColorIndex(2);
    TextDraft draft(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
    // The style does reach the draft before it becomes a note, so the plain look checked below
    // comes from SetIsNote.
    EXPECT_EQ(draft.FontWeight(), 700);
    EXPECT_TRUE(draft.Italic());
    draft.SetIsNote(true);
    EXPECT_TRUE(draft.Wraps());
    EXPECT_EQ(draft.EditorMaxWidth(), 240);
    // Note sizes are plain DIP values and are not multiplied by the scale.
    EXPECT_EQ(draft.FontSizeDip(), 13);
    EXPECT_EQ(draft.LineHeightDip(), 18);
    EXPECT_EQ(draft.FontWeight(), 400);
    EXPECT_FALSE(draft.Italic());
    EXPECT_EQ(draft.Foreground(), QColor(Qt::black));
    EXPECT_TRUE(draft.FontFamily().isEmpty());
}

TEST_F(TextDraftTest, ASizedBoxWrapsInsideItsWidthAndBorder)
{
    struct Case {
        const char *Name;
        double WrapWidth;
        quint32 Border;
        double MaxWidth;
    };
    // The text width is the wrap width less 8 points with a border or 4 without, then scaled: 192
    // points give 256 DIP. A border with zero alpha counts as none, whatever its colour bytes. For
    // the tiny box (10 - 4) * 4 / 3 = 8, which is raised to the minimum of 24.
    const Case cases[] = {
        {"Bordered", 200, 0xFF6B7280, (200 - 8) * zoomOne},
        {"Plain", 200, 0x006B7280, (200 - 4) * zoomOne},
        {"Tiny", 10, 0, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextDraft draft(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
        PdfMark box;
        box.WrapWidth = c.WrapWidth;
        box.Border = c.Border;
        draft.SetEditing(box);
        EXPECT_TRUE(draft.Wraps());
        EXPECT_NEAR(draft.EditorMaxWidth(), c.MaxWidth, 1e-9);
        // Equal limits fix the width, so a sized box does not grow or shrink with its text.
        EXPECT_EQ(draft.EditorMinWidth(), draft.EditorMaxWidth());
    }
}

TEST_F(TextDraftTest, FollowsTheStyleWhileOpen)
{
    TextDraft draft(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
    const SignalCounter look(&draft, &TextDraft::LookChanged);
    m_style.SetSizeValue(20);
    m_style.SetFamilyIndex(1);
    // One signal for each setter: the draft listens to the style and does not keep a copy of the
    // look from when it opened.
    EXPECT_EQ(look.count(), 2);
    EXPECT_NEAR(draft.FontSizeDip(), 20 * zoomOne, 1e-9);
    EXPECT_EQ(draft.FontFamily(), TextStyle::FamilyFaces().at(1));
}

TEST_F(TextDraftTest, ANewTextBoxTakesTheStyleAndCleanLineEnds)
{
    m_style.SetFamilyIndex(1);
    m_style.SetSizeValue(18);
    m_style.SetColorIndex(3);
    m_style.SetBold(true);
    TextDraft draft(m_tab->Pages()[1], 100, 50, zoomOne, &m_style);
    // Windows line ends become single line feeds, and those at the end of the text are dropped.
    draft.SetText(QStringLiteral("a\r\nb\r\n\r\n"));
    // The colour passed in is meant for new notes; a text box takes its colour from the style, as
    // checked below.
    const PdfMark mark = draft.ToMark(0xFF00FF00);
    EXPECT_EQ(mark.Kind, PdfMarkKind::TextBox);
    EXPECT_EQ(mark.Page, 1);
    EXPECT_EQ(mark.Text, QStringLiteral("a\nb"));
    EXPECT_NEAR(mark.Left, 100, 1e-6);
    // A new box is handed over as a single point, its top left corner, with no width or height.
    EXPECT_EQ(mark.Right, mark.Left);
    // The draft counts y down from the top of the page and the mark counts it up from the bottom,
    // so 50 becomes 742.
    EXPECT_NEAR(mark.Top, 792 - 50, 1e-6);
    EXPECT_EQ(mark.Bottom, mark.Top);
    EXPECT_EQ(mark.Font, QStringLiteral("Serif"));
    EXPECT_EQ(mark.FontSize, 18);
    EXPECT_EQ(mark.Color, 0xFF1E5AA8u);
    EXPECT_TRUE(mark.Bold);
    EXPECT_FALSE(mark.Italic);
}

TEST_F(TextDraftTest, AnEditedMarkKeepsItsOwnFieldsAndANoteItsColour)
{
    PdfMark note;
    note.Id = QStringLiteral("abc");
    note.Kind = PdfMarkKind::Note;
    note.Color = 0xFFFFB300;
    note.Author = QStringLiteral("Ann");
    note.Replies.push_back({QStringLiteral("Bo"), QStringLiteral("2026-01-02 10:00"), QStringLiteral("ok")});
    TextDraft draft(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
    draft.SetIsNote(true);
    // The draft starts from the given mark, so fields it has no editor for, such as the id, author
    // and replies, come back out of ToMark. Building a new mark instead would lose them.
    draft.SetEditing(note);
    draft.SetText(QStringLiteral("changed"));
    const PdfMark edited = draft.ToMark(0xFF0000FF);
    EXPECT_EQ(edited.Id, QStringLiteral("abc"));
    EXPECT_EQ(edited.Author, QStringLiteral("Ann"));
    EXPECT_EQ(edited.Replies.size(), 1u);
    EXPECT_EQ(edited.Color, 0xFFFFB300u) << "an edited note keeps its colour";
    EXPECT_EQ(edited.Text, QStringLiteral("changed"));

    TextDraft fresh(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
    fresh.SetIsNote(true);
    fresh.SetText(QStringLiteral("new"));
    EXPECT_EQ(fresh.ToMark(0xFF0000FF).Color, 0xFF0000FFu) << "a new note takes the mark colour";

    // A sized text box must keep its wrap width, minimum height and border too, or editing its
    // words would change its shape.
    PdfMark box;
    box.Id = QStringLiteral("box");
    box.WrapWidth = 150;
    box.MinHeight = 40;
    box.Border = 0xFF6B7280;
    TextDraft editing(m_tab->Pages()[0], 10, 10, zoomOne, &m_style);
    editing.SetEditing(box);
    editing.SetText(QStringLiteral("x"));
    const PdfMark kept = editing.ToMark(0);
    EXPECT_EQ(kept.Id, QStringLiteral("box"));
    EXPECT_EQ(kept.WrapWidth, 150);
    EXPECT_EQ(kept.MinHeight, 40);
    EXPECT_EQ(kept.Border, 0xFF6B7280u);
}

} // namespace
