/*
 * Runs short strings through ParseInline, ParseColor and AttributeValue and compares the results
 * with expected spans, colours and values. Expected spans come from a few constant formats and
 * small builders that return new values, so the cases share no changing state. The largest table
 * belongs to ParseInline, where emphasis, code, links, escapes and tags meet in one string. The
 * other two functions are then checked on their own, so a wrong colour can be told apart from
 * wrong tag handling.
 */
#include "engine/creation/TextPdfWriter_p.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace quorin::pdfengine::creation::TextPdfWriter;

namespace quorin::pdfengine::creation::TextPdfWriter {

// GoogleTest finds this overload by argument-dependent lookup, so it must sit in the namespace of
// Span. In the unnamed namespace below, failures would fall back to generic printing.
void PrintTo(const Span &span, std::ostream *out)
{
    const Format &f = span.Format;
    *out << "\"" << span.Text.toStdString() << "\"" << (f.Bold ? " bold" : "") << (f.Italic ? " italic" : "")
         << (f.Code ? " code" : "") << (f.Underline ? " underline" : "") << (f.Strike ? " strike" : "");
    // An unset colour prints nothing, which keeps it distinct from an explicit black. std::hex
    // stays in force on a stream, so std::dec restores it for whatever is printed next.
    if (f.Color) {
        *out << " color " << std::hex << *f.Color << std::dec;
    }
    if (f.Background) {
        *out << " background " << std::hex << *f.Background << std::dec;
    }
}

} // namespace quorin::pdfengine::creation::TextPdfWriter

namespace {

Format Make(bool bold, bool italic = false)
{
    Format f;
    f.Bold = bold;
    f.Italic = italic;
    return f;
}

// The format is taken by value, so passing a shared constant such as plain leaves that constant
// unchanged. The change is a plain function pointer, so only lambdas without captures convert to
// it.
Format With(Format f, void (*change)(Format &))
{
    change(f);
    return f;
}

const Format plain;
const Format bold = Make(true);
const Format italic = Make(false, true);
const Format boldItalic = Make(true, true);

// Links are underlined and use LinkColor unless a colour is passed, as in the case where an
// enclosing font tag has already set one and the link keeps it.
Format Link(std::optional<Argb> color = LinkColor, bool isBold = false)
{
    Format f = Make(isBold);
    f.Underline = true;
    f.Color = color;
    return f;
}

Format Colored(Argb color, bool isBold = false)
{
    Format f = Make(isBold);
    f.Color = color;
    return f;
}

// Decodes the literal as UTF-8, just as the loop decodes the input, so both sides of a comparison
// treat non-ASCII text alike.
Span S(const char *text, const Format &format)
{
    return {QString::fromUtf8(text), format};
}

struct InlineCase {
    const char *Name;
    const char *Text;
    std::vector<Span> Expected;
};

TEST(TextPdfWriterInlineTest, ParsesEmphasisCodeLinksAndTags)
{
    const Format code = With(plain, [](Format &f) { f.Code = true; });
    const Format struck = With(plain, [](Format &f) { f.Strike = true; });
    const Format highlighted = With(plain, [](Format &f) { f.Background = 0xFFFFF06B; });
    // Markers without a partner remain as text, and line feeds and br tags become spans of their
    // own. In "<b><i>x</b></i>" the innermost open tag is i, so </b> is kept as text and the one
    // span is "x</b>" in bold italic. A tag also ends the current span when it changes nothing:
    // the last case yields "x" and "y" separately although both are plain. In rgb(300, 0, 0) the
    // 300 is capped to 255, giving 0xFFFF0000, while the name red maps to its own shade,
    // 0xFFDC2626.
    const std::vector<InlineCase> cases = {
        {"Bold", "a **b** c", {S("a ", plain), S("b", bold), S(" c", plain)}},
        {"Italic", "a *b* c", {S("a ", plain), S("b", italic), S(" c", plain)}},
        {"UnclosedDoubleStarStays", "a **b", {S("a **b", plain)}},
        {"StarBeforeSpaceStays", "2 * 3 * 4", {S("2 * 3 * 4", plain)}},
        {"StarsInsideWord", "a*b*c", {S("a", plain), S("b", italic), S("c", plain)}},
        {"UnderscoreInsideNameStays", "snake_case_name", {S("snake_case_name", plain)}},
        {"UnderscoreItalic", "_word_", {S("word", italic)}},
        {"DoubleUnderscoreBold", "__word__", {S("word", bold)}},
        {"Highlight", "==hi==", {S("hi", highlighted)}},
        {"Strike", "~~gone~~", {S("gone", struck)}},
        {"CodeVerbatim", "`a*b*` c", {S("a*b*", code), S(" c", plain)}},
        {"LoneBacktickStays", "a ` b", {S("a ` b", plain)}},
        {"EmptyCodeSpan", "a``b", {S("a", plain), S("", code), S("b", plain)}},
        {"EscapedStar", "\\*x*", {S("*x*", plain)}},
        {"BackslashBeforeLetterStays", "\\n", {S("\\n", plain)}},
        {"DoubleBackslash", "a\\\\b", {S("a\\b", plain)}},
        {"TrailingBackslash", "a\\", {S("a\\", plain)}},
        {"LineFeed", "a\nb", {S("a", plain), S("\n", plain), S("b", plain)}},
        {"Link", "see [docs](http://x \"T\").", {S("see ", plain), S("docs", Link()), S(".", plain)}},
        {"BoldLink", "**[x](y)**", {S("x", Link(LinkColor, true))}},
        {"LinkKeepsFontColor", "<font color=red>[x](y)</font>", {S("x", Link(0xFFDC2626))}},
        {"BracketsWithoutTarget", "[x] y", {S("[x] y", plain)}},
        {"TagB", "<b>x</b>y", {S("x", bold), S("y", plain)}},
        {"TagUpperB", "<B>x</B>", {S("x", bold)}},
        {"TagStrong", "<strong>x</strong>", {S("x", bold)}},
        {"UnclosedB", "a<b>rest", {S("a", plain), S("rest", bold)}},
        {"StrayClosingB", "a</b>", {S("a</b>", plain)}},
        {"DivStays", "<div>x</div>", {S("<div>x</div>", plain)}},
        {"OnlyInnermostCloses", "<b><i>x</b></i>", {S("x</b>", boldItalic)}},
        {"BrOpening", "a<br>b", {S("a", plain), S("\n", plain), S("b", plain)}},
        {"BrClosing", "a</br>b", {S("a", plain), S("\n", plain), S("b", plain)}},
        {"BrSelfClosingCapitals", "a<BR />b", {S("a", plain), S("\n", plain), S("b", plain)}},
        {"SelfClosingB", "a<b/>rest", {S("a", plain), S("rest", bold)}},
        {"ShortHexFont", "<font color=\"#f00\">x</font>", {S("x", Colored(0xFFFF0000))}},
        {"RgbChannelCapped", "<font color='rgb(300, 0, 0)'>x</font>", {S("x", Colored(0xFFFF0000))}},
        {"UpperCaseName", "<font color=RED>x</font>", {S("x", Colored(0xFFDC2626))}},
        {"FourHexDigitsNoColor", "<font color=#ffff>x</font>", {S("x", plain)}},
        {"BadHexNoColor", "<font color=#ggg>x</font>", {S("x", plain)}},
        {"SpanStyle", "<span style=\"color: teal; font-weight: 700\">x</span>", {S("x", Colored(0xFF0D9488, true))}},
        {"CapitalBoldIgnored", "<span style=\"font-weight: Bold\">x</span>", {S("x", plain)}},
        {"BgcolorFound", "<font bgcolor=blue>x</font>", {S("x", Colored(0xFF2563EB))}},
        {"ArabicIndicDigitsNoColor", "<font color=\"rgb(\u0661,0,0)\">x</font>y", {S("x", plain), S("y", plain)}},
    };
    for (const InlineCase &c : cases) {
        // Adds the case name to a failure message; EXPECT_EQ does not stop the test, so later
        // cases still run.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseInline(QString::fromUtf8(c.Text), plain), c.Expected);
    }
}

// The format passed in is the base that markup adds to: "i" gains italic and keeps the grey, and
// text outside the stars has the base format unchanged.
TEST(TextPdfWriterInlineTest, StartingFormatCarriesThrough)
{
    const Format grey = Colored(0xFF4B5563);
    // The parentheses around the expected vector are needed because the preprocessor would
    // otherwise split the macro arguments at the commas inside the braces.
    EXPECT_EQ(ParseInline(QStringLiteral("q *i*"), grey),
              (std::vector<Span>{{QStringLiteral("q "), grey}, {QStringLiteral("i"), With(grey, [](Format &f) { f.Italic = true; })}}));
}

TEST(TextPdfWriterInlineTest, ParsesColourValues)
{
    struct Case {
        const char *Name;
        QString Value;
        std::optional<Argb> Expected;
    };
    // Results carry full alpha in the top byte. Short hex doubles each digit, so " #abc; " loses
    // its spaces and semicolon and becomes 0xFFAABBCC. "#0x1234" has six characters after the
    // mark, so a length check alone would let it through; the x must be refused as a digit. A
    // value that cannot be read gives nullopt, not a default colour.
    const std::vector<Case> cases = {
        {"LongHex", QStringLiteral("#1a2B3c"), 0xFF1A2B3C},
        {"ShortHexDoubled", QStringLiteral(" #abc; "), 0xFFAABBCC},
        {"HexPrefixRejected", QStringLiteral("#0x1234"), std::nullopt},
        {"Rgb", QStringLiteral("rgb( 1 , 2 , 3 )"), 0xFF010203},
        {"Grey", QStringLiteral("Grey"), 0xFF6B7280},
        {"Unknown", QStringLiteral("chartreuse"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseColor(c.Value), c.Expected);
    }
}

// Names match without regard to case, spaces may surround the equals sign, and an unquoted value
// ends at the first space. A missing attribute gives nullopt.
TEST(TextPdfWriterInlineTest, ReadsAttributeValuesInEveryQuoting)
{
    EXPECT_EQ(AttributeValue(QStringLiteral(" a=\"x y\""), QStringLiteral("a")), QStringLiteral("x y"));
    EXPECT_EQ(AttributeValue(QStringLiteral(" A = 'q'"), QStringLiteral("a")), QStringLiteral("q"));
    EXPECT_EQ(AttributeValue(QStringLiteral(" a=bare rest"), QStringLiteral("a")), QStringLiteral("bare"));
    EXPECT_EQ(AttributeValue(QStringLiteral(" b=1"), QStringLiteral("a")), std::nullopt);
}

} // namespace
