/*
 * Checks how a text style limits and translates what the user picks. Each test drives a fresh
 * TextStyle through its setters and reads the derived values back: size, font family, colour and
 * brush. Out-of-range numbers are pulled to the nearest end of their range, while a value loaded
 * from a mark follows its own rule when it matches no choice.
 */
#include "app/Reader/Notes/TextStyle.h"

#include "engine/marks/PdfMark.h"
#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

using lumivelle::reader::TextStyle;
using quorin::pdfengine::PdfMark;
using vellix::testing::SignalCounter;

namespace {

TEST(TextStyleTest, ReadsTheSizeClampedAndEmptyAsFourteen)
{
    struct Case {
        const char *Name;
        std::optional<double> Entered;
        double Size;
    };
    // Entered is what goes in and Size what must come out: 2 rises to 4, 500 drops to 200, and no
    // value at all gives 14.
    const Case cases[] = {
        {"TooSmall", 2, 4},
        {"TooLarge", 500, 200},
        {"Empty", std::nullopt, 14},
        {"InRange", 9.5, 9.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextStyle style;
        style.SetSizeValue(c.Entered);
        EXPECT_DOUBLE_EQ(style.Size(), c.Size);
    }
    TextStyle style;
    // An invalid QVariant stands for an emptied box. SizeValue then has no value, whereas Size
    // still yields the fallback.
    style.SetSizeVariant(QVariant());
    EXPECT_FALSE(style.SizeValue().has_value()) << "an emptied size box is no size";
    style.SetSizeVariant(QVariant(18));
    EXPECT_EQ(style.SizeValue(), 18);
}

TEST(TextStyleTest, ClampsTheChoicesAndNamesTheFamily)
{
    TextStyle style;
    EXPECT_EQ(style.FamilyName(), QStringLiteral("Sans"));
    EXPECT_EQ(style.FontFamily(), QStringLiteral("Segoe UI, Arial, sans-serif"));
    style.SetFamilyIndex(1);
    EXPECT_EQ(style.FontFamily(), QStringLiteral("Georgia, Times New Roman, serif"));
    // Index 9 lies past the end and lands on the last family, so the name and the font list must
    // both follow.
    style.SetFamilyIndex(9);
    EXPECT_EQ(style.FamilyName(), QStringLiteral("Hand"));
    EXPECT_EQ(style.FontFamily(), QStringLiteral("Segoe Script, Ink Free, Segoe Print"));
    style.SetColorIndex(-3);
    EXPECT_EQ(style.Color(), 0x000000u);
    // With five swatches, 7 is cut to index 4, the green checked here as a number and as a brush.
    style.SetColorIndex(7);
    EXPECT_EQ(style.Color(), 0x2E7D32u);
    EXPECT_EQ(style.Brush(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(TextStyle::Swatches().size(), 5);
}

TEST(TextStyleTest, LoadsAMarkKeepingAnUnknownColourAndFallingBackToSans)
{
    TextStyle style;
    style.SetColorIndex(3);
    style.SetFamilyIndex(2);
    PdfMark mark;
    mark.Font = QStringLiteral("Comic");
    mark.FontSize = 300;
    mark.Color = 0xFF123456;
    mark.Bold = true;
    mark.Italic = true;
    const SignalCounter look(&style, &TextStyle::LookChanged);
    style.LoadFrom(mark);
    // The style started at family 2, so 0 proves that an unknown font resets the choice, unlike an
    // unknown colour.
    EXPECT_EQ(style.FamilyIndex(), 0);
    EXPECT_EQ(style.SizeValue(), 200);
    EXPECT_EQ(style.ColorIndex(), 3) << "a colour outside the palette keeps the choice";
    EXPECT_TRUE(style.Bold());
    EXPECT_TRUE(style.Italic());
    // Family, size, bold and italic are loaded with the colour choice unchanged. The count is a
    // lower bound, so additional signals do not fail the test.
    EXPECT_GE(look.count(), 4);

    mark.Font = QStringLiteral("Mono");
    mark.Color = 0x80D32F2F; // the palette's red with another alpha
    style.LoadFrom(mark);
    EXPECT_EQ(style.FamilyIndex(), 2);
    EXPECT_EQ(style.ColorIndex(), 2);
}

} // namespace
