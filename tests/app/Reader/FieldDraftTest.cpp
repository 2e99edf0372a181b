/*
 * Checks how a FieldDraft turns a form field and a box into an editor: its place, size and font,
 * its first text and option, and its change signals. Both tests build their fields with one helper
 * and then read the draft back. The first needs no edits, while the second edits a draft and
 * counts the signals.
 */
#include "app/Reader/FieldDraft.h"

#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

using lumivelle::reader::FieldDraft;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::writing::PdfFieldType;

namespace {

PdfFormField Field(PdfFieldType type, bool multiline = false)
{
    PdfFormField field;
    field.Type = type;
    field.Multiline = multiline;
    field.Value = QStringLiteral("Ana");
    return field;
}

// The expected numbers follow from two steps: the box first grows to at least 24 by 16, then a
// single-line font is 0.62 of the grown height, at most 22. A box 14 high gives 16 × 0.62 = 9.92,
// not 14 × 0.62 = 8.68. Multi-line text stays at 12 whatever the height.
TEST(FieldDraftTest, SizesTheEditorAndItsFontFromTheBox)
{
    struct Case {
        const char *Name;
        PdfFormField Field;
        QRectF Box;
        double Width;
        double Height;
        double FontSize;
    };
    const Case cases[] = {
        {"TinyBoxGrowsToTheMinimum", Field(PdfFieldType::Text), QRectF(5, 7, 10, 8), 24, 16, 9.92},
        {"FontInProportion", Field(PdfFieldType::Text), QRectF(0, 0, 200, 20), 200, 20, 12.4},
        {"FontAtMost22", Field(PdfFieldType::Text), QRectF(0, 0, 200, 100), 200, 100, 22},
        {"MultiLineIs12", Field(PdfFieldType::Text, true), QRectF(0, 0, 200, 100), 200, 100, 12},
        {"SmallFontAtLeast9", Field(PdfFieldType::ComboBox), QRectF(0, 0, 30, 14), 30, 16, 9.92},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const FieldDraft draft(2, c.Field, c.Box);
        // A box that is too small grows right and down: its left and top corner stays where the
        // field is.
        EXPECT_EQ(draft.Left(), c.Box.left());
        EXPECT_EQ(draft.Top(), c.Box.top());
        EXPECT_DOUBLE_EQ(draft.Width(), c.Width);
        EXPECT_DOUBLE_EQ(draft.Height(), c.Height);
        EXPECT_DOUBLE_EQ(draft.FontSize(), c.FontSize);
    }
    EXPECT_DOUBLE_EQ(FieldDraft(0, Field(PdfFieldType::Text), QRectF(0, 0, 50, 12)).FontSize(), 9.92);
}

TEST(FieldDraftTest, StartsFromTheFieldValueAndAnnouncesEdits)
{
    PdfFormField choice = Field(PdfFieldType::ListBox);
    choice.Options = {QStringLiteral("Red"), QStringLiteral("Green")};
    FieldDraft unselected(1, choice, QRectF(0, 0, 80, 20));
    EXPECT_TRUE(unselected.IsChoice());
    EXPECT_FALSE(unselected.IsText());
    EXPECT_EQ(unselected.OptionIndex(), -1);
    EXPECT_EQ(unselected.Options(), choice.Options);

    // The first selected entry decides, so {1, 0} starts at option 1.
    choice.Selected = {1, 0};
    FieldDraft draft(1, choice, QRectF(0, 0, 80, 20));
    EXPECT_EQ(draft.OptionIndex(), 1);
    EXPECT_EQ(draft.Text(), QStringLiteral("Ana"));
    vellix::testing::SignalCounter texts(&draft, &FieldDraft::TextChanged);
    vellix::testing::SignalCounter options(&draft, &FieldDraft::OptionIndexChanged);
    draft.SetText(QStringLiteral("Ben"));
    // Setting the same text again must stay silent, hence one signal for two calls.
    draft.SetText(QStringLiteral("Ben"));
    draft.SetOptionIndex(0);
    EXPECT_EQ(draft.Text(), QStringLiteral("Ben"));
    EXPECT_EQ(draft.OptionIndex(), 0);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(options.count(), 1);

    EXPECT_TRUE(FieldDraft(0, Field(PdfFieldType::Text), QRectF()).IsText());
}

} // namespace
