/*
 * Pins down how a mark is written to JSON and read back, how its note text is put together, and
 * how its geometry moves. The JSON tests depend on one asymmetry: a zero value is left out on
 * writing, while reading starts from a fresh mark whose defaults need not be zero. The geometry
 * tests treat strokes and quads as flat lists of x, y pairs.
 */
#include "engine/marks/PdfMark.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfMarkTest, NewMarkWritesOnlyItsNonDefaultMembersInOrder)
{
    // The colour 4293212469 is 0xFFE53935. Page, kind and box are zero in a new mark and therefore
    // missing, while empty strings and lists are still written.
    EXPECT_EQ(PdfMark().ToJson(), QStringLiteral("{\"id\":\"\",\"color\":4293212469,\"width\":2,\"text\":\"\",\"font\":"
                                                 "\"Sans\",\"fontSize\":14,\"strokes\":[],\"quads\":[],\"author\":\"\","
                                                 "\"replies\":[]}"));
}

TEST(PdfMarkTest, RoundTripsEveryMember)
{
    PdfMark mark;
    mark.Id = QStringLiteral("m1");
    mark.Page = 3;
    mark.Kind = PdfMarkKind::Ink;
    mark.Left = 1.5;
    mark.Bottom = 2;
    mark.Right = 30.25;
    mark.Top = 40;
    mark.Fill = 0x80FF0000;
    mark.Text = QStringLiteral("Hallo \"Welt\"");
    mark.Bold = mark.Italic = mark.Underline = true;
    mark.WrapWidth = 100;
    mark.MinHeight = 12;
    mark.Border = 0xFF000000;
    mark.Strokes = {{1, 2, 3, 4}, {5.5, 6.5}};
    mark.Quads = {1, 2, 3, 4, 5, 6, 7, 8};
    // The length is passed explicitly, and the byte 0x89 is not valid UTF-8 on its own, so a plain
    // text conversion would lose it.
    mark.ImageData = QByteArray("\x89PNG\r\n", 6);
    mark.Author = QStringLiteral("Ana");
    mark.Replies = {{QStringLiteral("Bo"), QStringLiteral("today"), QStringLiteral("ok")}};
    mark.Foreign = true;

    const std::optional<PdfMark> back = PdfMark::FromJson(mark.ToJson());
    ASSERT_TRUE(back.has_value());
    // Comparing the two texts covers the written members at once, but a member missing from both
    // would go unnoticed; the direct comparisons below guard against that.
    EXPECT_EQ(back->ToJson(), mark.ToJson());
    EXPECT_EQ(back->ImageData, mark.ImageData);
    EXPECT_EQ(back->Strokes, mark.Strokes);
    EXPECT_EQ(back->Replies.at(0).Date, QStringLiteral("today"));
}

TEST(PdfMarkTest, DefaultsComeBackForOmittedMembersAndBadJsonGivesNothing)
{
    // Zeros are not written, so they cannot survive the trip: colour 0 comes back as 0xFFE53935,
    // width 0 as 2 and font size 0 as 14.
    PdfMark zeroed;
    zeroed.Color = 0;
    zeroed.Width = 0;
    zeroed.FontSize = 0;
    const std::optional<PdfMark> back = PdfMark::FromJson(zeroed.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Color, 0xFFE53935u);
    EXPECT_EQ(back->Width, 2.0);
    EXPECT_EQ(back->FontSize, 14.0);
    EXPECT_EQ(PdfMark::FromJson(QStringLiteral("{}"))->Font, QStringLiteral("Sans"));

    // A kind is accepted as its number or its name, and unknown members are ignored. An unknown
    // kind name, a wrong type, or a root that is not an object rejects the whole mark.
    EXPECT_EQ(PdfMark::FromJson(QStringLiteral("{\"kind\":5}"))->Kind, PdfMarkKind::Ink);
    EXPECT_EQ(PdfMark::FromJson(QStringLiteral("{\"kind\":\"Ink\",\"Unknown\":1}"))->Kind, PdfMarkKind::Ink);
    for (const char *bad : {"{\"kind\":\"Blob\"}", "{\"page\":\"one\"}", "not json", "[1]", "{\"strokes\":[[\"x\"]]}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PdfMark::FromJson(QString::fromUtf8(bad)).has_value());
    }
}

TEST(PdfMarkTest, ContentsTextJoinsTheThread)
{
    PdfMark mark;
    EXPECT_EQ(mark.ContentsText(), QString());
    mark.Replies = {{QStringLiteral("A"), QStringLiteral("d1"), QStringLiteral("one")},
                    {QStringLiteral("B"), QStringLiteral("d2"), QStringLiteral("two")}};
    // Parts are separated by one blank line; without a text of its own the thread starts directly
    // with the first reply.
    EXPECT_EQ(mark.ContentsText(), QStringLiteral("— A, d1: one\n\n— B, d2: two"));
    mark.Text = QStringLiteral("Note");
    EXPECT_EQ(mark.ContentsText(), QStringLiteral("Note\n\n— A, d1: one\n\n— B, d2: two"));
}

TEST(PdfMarkTest, OffsetAndResizeMoveStrokesWithTheBox)
{
    PdfMark mark;
    mark.Left = 10;
    mark.Bottom = 10;
    mark.Right = 20;
    mark.Top = 30;
    // The fifth number has no partner, so it is no point and must stay 99 through both operations.
    mark.Strokes = {{10, 10, 20, 30, 99}};
    mark.Quads = {10, 10};
    mark.Offset(5, -5);
    EXPECT_EQ(mark.Strokes[0], (std::vector<double>{15, 5, 25, 25, 99}));
    EXPECT_EQ(mark.Quads, (std::vector<double>{15, 5}));
    EXPECT_EQ(mark.Left, 15);
    EXPECT_EQ(mark.Top, 25);

    // The box is now 15, 5 to 25, 25. The stroke's x of 25 becomes (25 - 15) * 2 = 20 and its y of
    // 25 becomes (25 - 5) / 2 = 10. Quads follow an offset but not a resize.
    mark.Resize(0, 0, 20, 10); // twice as wide, half as high
    EXPECT_EQ(mark.Strokes[0], (std::vector<double>{0, 0, 20, 10, 99}));
    EXPECT_EQ(mark.Quads, (std::vector<double>{15, 5}));

    PdfMark flat;
    // A box without width gives no horizontal scale, so x is only shifted: 5 becomes 100 and 7
    // becomes 102.
    flat.Left = flat.Right = 5;
    flat.Top = 10;
    flat.Strokes = {{5, 0, 7, 10}};
    flat.Resize(100, 0, 200, 10);
    EXPECT_EQ(flat.Strokes[0], (std::vector<double>{100, 0, 102, 10}));
}

TEST(PdfMarkTest, NumbersOutsideTheirMembersRangeGiveNothingAndFractionsAreCut)
{
    // Marks come back from the worker process: a number the member cannot hold
    // must not convert with undefined behaviour or wrap into another colour.
    for (const char *bad : {R"({"page":1e300})", R"({"page":-1e300})", R"({"color":-1.5})", R"({"color":4294967296})",
             R"({"border":-1})", R"({"fill":1e10})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PdfMark::FromJson(QString::fromUtf8(bad)).has_value());
    }
    // 4294967295 is the largest value 32 bits hold; 4294967296 above is one too many and would
    // wrap to 0.
    const std::optional<PdfMark> mark = PdfMark::FromJson(QStringLiteral(R"({"page":3.9,"color":4294967295})"));
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->Page, 3);
    EXPECT_EQ(mark->Color, 0xFFFFFFFFu);
}
