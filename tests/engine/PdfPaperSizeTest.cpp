/*
 * Checks the lookup of paper sizes by name and the list of standard sizes. Find ignores case,
 * returns the stored spelling and gives an empty optional for unknown or null names.
 */
#include "engine/PdfPaperSize.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfPaperSizeTest, FindsStandardPaperSizesIgnoringCase)
{
    const std::optional<PdfPaperSize> letter = PdfPaperSize::Find(QStringLiteral("letter"));
    ASSERT_TRUE(letter.has_value());
    EXPECT_EQ(*letter, (PdfPaperSize{QStringLiteral("Letter"), 612, 792}));
    EXPECT_FALSE(PdfPaperSize::Find(QStringLiteral("B5")).has_value());
    EXPECT_FALSE(PdfPaperSize::Find(QString()).has_value());
    ASSERT_EQ(PdfPaperSize::Standard().size(), 5U);
    EXPECT_EQ(PdfPaperSize::Standard().front().ToString(), QStringLiteral("A4"));
}
