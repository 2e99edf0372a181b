/*
 * Feeds short byte strings to the parser and compares what it read by writing the object out
 * again. Well-formed input is checked through that written form, malformed input through the
 * exception and its exact message. The last tests use one parser object over several calls,
 * because token reads, Expect and Read all move the same position.
 */
#include "engine/writing/PdfParser.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace quorin::pdfengine::writing {
namespace {

// The result is the writer's spelling, not the input's, so expected strings may differ from the
// source: a literal string can come back in hex.
QString Parsed(const QByteArray &text)
{
    PdfParser parser(text, 0);
    return parser.Read(0)->ToString();
}

// Nested(2) gives "[[1]]".
QString Nested(int depth)
{
    return QString(depth, u'[') + u'1' + QString(depth, u']');
}

TEST(PdfParserTest, ReadsObjectsAsWritten)
{
    struct Case {
        const char *Name;
        QByteArray Text;
        QString Written;
    };
    // In the escape case \101 is the letter A, and \0053 is read as the three octal digits 005
    // followed by a plain 3, hence 41 05 33 in the result. A missing last hex digit counts as 0,
    // so "AB C" becomes ABC0.
    const std::vector<Case> cases {
        {"ReferenceThenNumber", "[1 0 R 2]", "[1 0 R 2]"},
        {"TwoNumbers", "[1 2]", "[1 2]"},
        {"NegativeIsNoReference", "[-1 0 R]", "[-1 0 R]"},
        {"HexOddDigitsPadded", "<AB C>", "<ABC0>"},
        {"LiteralEscapes", "(a\\(b\\)c\\\\ \\101\\0053 \\n)", "<61286229635C20410533200A>"},
        {"LineContinuation", "(ab\\\r\ncd)", "(abcd)"},
        {"BalancedParentheses", "(a(b)c)", "(a\\(b\\)c)"},
        {"NameEscape", "/A#20B", "/A#20B"},
        {"RepeatedKeyKeepsFirstPosition", "<</A 1/B 2/A 3>>", "<</A 3/B 2>>"},
        {"NullValueKept", "<</A null>>", "<</A null>>"},
        {"CommentsSkipped", "% note\n[1 % two\n 2]", "[1 2]"},
        {"BareKeywordIsNumberText", "endstream", "endstream"},
        {"Booleans", "[true false]", "[true false]"},
        {"UnterminatedStringEndsAtEnd", "(abc", "(abc)"},
        {"ObjectNumberTooLargeIsNoReference", "[4294967296 0 R]", "[4294967296 0 R]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Parsed(c.Text), c.Written);
    }
    // A reference and the loose tokens 1, 0 and R would print alike, so the item count decides:
    // one reference plus three separate items for the number that is too large makes four.
    PdfParser parser("[1 0 R 4294967296 0 R]", 0);
    const auto array = As<PdfArray>(parser.Read(0));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->Items().size(), 4u);
    EXPECT_TRUE(As<PdfReference>(array->Items().at(0)));
    EXPECT_TRUE(As<PdfNumber>(array->Items().at(1)));
}

TEST(PdfParserTest, ReadsNestingUpToItsLimit)
{
    // The limit is inclusive: 64 open brackets are read, one more is refused.
    EXPECT_EQ(Parsed(Nested(64).toLatin1()), Nested(64));
    try {
        (void)Parsed(Nested(65).toLatin1());
        FAIL() << "65 levels were accepted";
    } catch (const core::InvalidDataException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Objects are nested too deeply."));
    }
}

TEST(PdfParserTest, RejectsMalformedObjectsWithASentence)
{
    struct Case {
        const char *Name;
        QByteArray Text;
        QString Message;
    };
    // Positions in the messages count from zero and include leading blanks, so the bracket after
    // two spaces is at 2.
    const std::vector<Case> cases {
        {"Empty", "   ", QStringLiteral("Unexpected end of file.")},
        {"StrayClose", "  )", QStringLiteral("Unexpected character ')' at 2.")},
        {"Brace", "{", QStringLiteral("Unexpected character '{' at 0.")},
        {"KeyNotName", "<<1 2>>", QStringLiteral("A dictionary key must be a name.")},
        {"UnclosedArray", "[1 2", QStringLiteral("Unexpected end of file.")},
        {"UnclosedDictionary", "<</A 1", QStringLiteral("Unexpected end of file.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)Parsed(c.Text);
            ADD_FAILURE() << "parsed";
        } catch (const core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    // A character that is no hex digit surfaces as FormatException, unlike the structural errors
    // above.
    EXPECT_THROW((void)Parsed("<12XY>"), core::FormatException);
}

TEST(PdfParserTest, TokensAndExpect)
{
    PdfParser parser(" 12 0 obj<</A 1>>", 0);
    // Peeking must not move the position, so the following Token call returns 12 again.
    EXPECT_EQ(parser.PeekToken(), QStringLiteral("12"));
    EXPECT_EQ(parser.Token(), QStringLiteral("12"));
    EXPECT_EQ(parser.Token(), QStringLiteral("0"));
    try {
        parser.Expect(u"endobj");
        FAIL() << "expect passed";
    } catch (const core::InvalidDataException &error) {
        // The position is the one after the token that was found: "obj" fills offsets 6 to 8. The
        // failed Expect has consumed it, which is why the next token is empty and Read then starts
        // at the dictionary.
        EXPECT_EQ(error.Message(), QStringLiteral("Expected 'endobj' but found 'obj' at 9."));
    }
    EXPECT_EQ(parser.Token(), QString()); // at the delimiter
    EXPECT_EQ(parser.Read(0)->ToString(), QStringLiteral("<</A 1>>"));
}

TEST(PdfParserTest, PositionOutsideTheDataReadsAsItsEnd)
{
    // A negative position is treated as the end of the data, not as its start; otherwise the token
    // would be 1.
    PdfParser parser("1 0 obj", -5);
    EXPECT_EQ(parser.Token(), QString());
    parser.SetPosition(1000);
    EXPECT_THROW((void)parser.Read(0), core::InvalidDataException);
}

} // namespace
} // namespace quorin::pdfengine::writing
