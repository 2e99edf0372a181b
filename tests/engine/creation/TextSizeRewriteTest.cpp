/*
 * Feeds small PDF content streams to TextSizeRewrite::SizeInTf and compares the complete output
 * byte for byte, line breaks included. One table holds streams to be rewritten with their results,
 * the other streams that must come back as they went in.
 */
#include "engine/creation/TextSizeRewrite.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine::creation;

namespace {

struct RewriteCase {
    const char *Name;
    QByteArray Content;
    QByteArray Expected;
};

} // namespace

// Cairo's text as it writes it, and what it becomes: the size leaves the matrix for Tf, offsets follow it.
TEST(TextSizeRewriteTest, SizeMovesFromTheTextMatrixIntoTf)
{
    // In CairoRun the 22 moves into Tf and the offset is scaled by it: 0.5 * 22 = 11 and -1.2 * 22
    // = -26.4. When the scales differ, the vertical one becomes the size, and 33 / 22 = 1.5 stays
    // as the stretch. A size in both places is multiplied: 2 * 5 = 10.
    const RewriteCase cases[] = {
        {"CairoRun", "BT\n22 0 0 -22 72 90 Tm\n/f-0-0 1 Tf\n[<0102>-3<03>]TJ\n0.5 -1.2 Td\n[<04>]TJ\nET\n",
            "BT\n1 0 0 -1 72 90 Tm\n/f-0-0 22 Tf\n[<0102>-3<03>]TJ\n11 -26.4 Td\n[<04>]TJ\nET\n"},
        {"NewSizeSameFont", "BT /a 1 Tf 20 0 0 -20 0 0 Tm <01>Tj 10 0 0 -10 0 40 Tm <02>Tj ET",
            "BT\n1 0 0 -1 0 0 Tm\n/a 20 Tf <01>Tj\n1 0 0 -1 0 40 Tm\n/a 10 Tf <02>Tj ET"},
        {"FontChangeSameSize", "BT 9 0 0 -9 0 0 Tm /a 1 Tf (x)Tj /b 1 Tf (y)Tj ET",
            "BT\n1 0 0 -1 0 0 Tm\n/a 9 Tf (x)Tj\n/b 9 Tf (y)Tj ET"},
        {"StretchStaysInTheMatrix", "BT 33 0 0 -22 10 20 Tm /a 1 Tf [(w)]TJ ET",
            "BT\n1.5 0 0 -1 10 20 Tm\n/a 22 Tf [(w)]TJ ET"},
        {"SizeInBoth", "BT /a 2 Tf 5 0 0 5 1 2 Tm (Tm) Tj ET", "BT\n1 0 0 1 1 2 Tm\n/a 10 Tf (Tm) Tj ET"},
        {"EachTextObjectSetsItsFont", "BT /a 1 Tf 8 0 0 8 0 0 Tm (1)Tj ET BT 8 0 0 8 0 9 Tm (2)Tj ET",
            "BT\n1 0 0 1 0 0 Tm\n/a 8 Tf (1)Tj ET BT\n1 0 0 1 0 9 Tm\n/a 8 Tf (2)Tj ET"},
        {"GraphicsOnly", "q 1 0 0 1 5 5 cm 0 0 10 10 re f Q\n", "q 1 0 0 1 5 5 cm 0 0 10 10 re f Q\n"},
    };
    for (const RewriteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextSizeRewrite::SizeInTf(c.Content), c.Expected);
    }
}

// Streams using operators whose meaning the rewrite would change, or that cannot be read, stay as they were.
TEST(TextSizeRewriteTest, StreamsItDoesNotUnderstandStayUnchanged)
{
    // Expected stays empty because each result is compared with its own input. OpenString never
    // closes its bracket, and ShortMatrix has five numbers where Tm takes six.
    const RewriteCase cases[] = {
        {"Leading", "BT /a 1 Tf 10 0 0 10 0 0 Tm 1.2 TL (x)Tj T* (y)Tj ET", {}},
        {"CharacterSpacing", "BT /a 1 Tf 10 0 0 10 0 0 Tm 0.1 Tc (x)Tj ET", {}},
        {"InlineImage", "BT /a 1 Tf 10 0 0 10 0 0 Tm (x)Tj ET q BI /W 1 /H 1 ID \x01\xff EI Q", {}},
        {"OpenString", "BT /a 1 Tf 10 0 0 10 0 0 Tm (x Tj ET", {}},
        {"ShortMatrix", "BT /a 1 Tf 10 0 0 10 0 Tm (x)Tj ET", {}},
    };
    for (const RewriteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextSizeRewrite::SizeInTf(c.Content), c.Content);
    }
}
