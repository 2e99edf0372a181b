/*
 * Checks the byte form that PDF objects take when written and the values read back from them. A
 * table pairs small factories with expected bytes, and a shared loop builds each object, appends
 * it to a buffer through Write and compares the result. The later tests cover what such output
 * cannot show: that writing leaves the source dictionary alone, how number text becomes a double
 * or a 64-bit integer, how dictionary entries are ordered and shared, and how string bytes are
 * decoded.
 */
#include "engine/writing/PdfObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quorin::pdfengine::writing {
namespace {

// Make is a factory, so an object is built inside the checking loop, under the trace that carries
// the case's name, and not while the table is filled.
struct WriteCase {
    const char *Name;
    std::function<PdfObjectPtr()> Make;
    const char *Written;
};

// Goes through the double constructor, which formats the value. The text constructor keeps what it
// is given, as the NumberTextKept case shows with "obj".
std::shared_ptr<PdfNumber> Number(double value)
{
    return std::make_shared<PdfNumber>(value);
}

std::shared_ptr<PdfName> Name(const QString &value)
{
    return std::make_shared<PdfName>(value);
}

TEST(PdfObjectTest, WritesEachKindInPdfSyntax)
{
    // Numbers are rounded to four decimals before they are written: 1/3 gives 0.3333, and -0.00001
    // rounds to zero and loses its sign. Names are escaped per UTF-8 byte, so one accented letter
    // becomes #C3#A9. A string leaves the literal form when its bytes need it: the line feed in
    // "a\nb" turns the whole string into <610A62>.
    const std::vector<WriteCase> cases {
        {"NearIntegerIsWrittenWhole", [] { return Number(2.0000000001); }, "2"},
        {"LargeIntegerHasNoExponent", [] { return Number(1e15); }, "1000000000000000"},
        {"NegativeFraction", [] { return Number(-0.5); }, "-0.5"},
        {"FourDecimalsAtMost", [] { return Number(1.0 / 3.0); }, "0.3333"},
        {"TinyNegativeIsZero", [] { return Number(-0.00001); }, "0"},
        {"NumberTextKept", [] { return std::make_shared<PdfNumber>(QStringLiteral("obj")); }, "obj"},
        {"NameEscapesSpaceAndHash", [] { return Name(QStringLiteral("A B#")); }, "/A#20B#23"},
        {"NameEscapesUtf8", [] { return Name(QStringLiteral("\u00E9")); }, "/#C3#A9"},
        {"PlainTextString", [] { return PdfString::Text(QStringLiteral("Hello")); }, "(Hello)"},
        {"UnicodeTextString", [] { return PdfString::Text(QStringLiteral("Gr\u00FC\u00DFe")); },
         "<FEFF0047007200FC00DF0065>"},
        {"LiteralEscapesParenthesesAndBackslash",
         [] { return std::make_shared<PdfString>(QByteArray("a(b)c\\"), false); }, "(a\\(b\\)c\\\\)"},
        {"LineFeedForcesHexForm", [] { return std::make_shared<PdfString>(QByteArray("a\nb"), false); }, "<610A62>"},
        {"EmptyDictionary", [] { return std::make_shared<PdfDictionary>(); }, "<<>>"},
        {"EmptyArray", [] { return std::make_shared<PdfArray>(); }, "[]"},
        {"ArrayItemsSpaced",
         [] {
             return std::make_shared<PdfArray>(
                 std::vector<PdfObjectPtr> {Number(1), PdfNull::Instance(), std::make_shared<PdfBool>(true)});
         },
         "[1 null true]"},
        {"PageDictionary",
         [] {
             auto page = std::make_shared<PdfDictionary>();
             page->Set(QStringLiteral("Type"), Name(QStringLiteral("Page")))
                 .Set(QStringLiteral("Parent"), std::make_shared<PdfReference>(3, 0));
             return page;
         },
         "<</Type /Page/Parent 3 0 R>>"},
        {"StreamLengthReplacedInPlace",
         [] {
             // Length is set first and to a wrong value, so the expected text proves two things:
             // the written length is the real one, 3, and it keeps its place before Filter.
             auto dictionary = std::make_shared<PdfDictionary>();
             dictionary->Set(QStringLiteral("Length"), Number(999)).Set(QStringLiteral("Filter"), Name("X"));
             return std::make_shared<PdfStream>(dictionary, QByteArray("abc"));
         },
         "<</Length 3/Filter /X>>\nstream\nabc\nendstream"},
        {"RawVerbatimWithQuestionMarkAboveLatin1",
         [] { return std::make_shared<PdfRaw>(QStringLiteral("<0000>\u20AC")); }, "<0000>?"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray out;
        c.Make()->Write(out);
        EXPECT_EQ(out, QByteArray(c.Written));
    }
}

TEST(PdfObjectTest, WritingAStreamLeavesItsDictionaryAsRead)
{
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Length"), Number(999));
    const PdfStream stream(dictionary, QByteArray("abc"));
    QByteArray out;
    stream.Write(out);
    // Write puts the true length, 3, into its output, but the caller's dictionary must still say
    // 999, because the stream may share that object with other holders.
    EXPECT_EQ(As<PdfNumber>(dictionary->Get(u"Length"))->Text(), QStringLiteral("999"));
}

TEST(PdfObjectTest, NumberValuesComeFromText)
{
    struct Case {
        const char *Text;
        double Value;
        qint64 Integer;
    };
    // Integer rounds halves to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -7.5 gives -8.
    // Values beyond the 64-bit range stop at its limits, text that is no number counts as 0, and
    // 4294967292 must come through without being cut to 32 bits.
    const std::vector<Case> cases {
        {"obj", 0, 0},
        {" +4 ", 4, 4},
        {"2.5", 2.5, 2},
        {"3.5", 3.5, 4},
        {"-7.5", -7.5, -8},
        {"1e3", 1000, 1000},
        {"1e30", 1e30, std::numeric_limits<qint64>::max()},
        {"-1e30", -1e30, std::numeric_limits<qint64>::min()},
        {"4294967292", 4294967292.0, 4294967292LL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const PdfNumber number(QString::fromLatin1(c.Text));
        EXPECT_DOUBLE_EQ(number.Value(), c.Value);
        EXPECT_EQ(number.Integer(), c.Integer);
    }
}

TEST(PdfObjectTest, DictionaryKeepsInsertionOrderAndCopiesShallowly)
{
    PdfDictionary dictionary;
    dictionary.Set(QStringLiteral("A"), Number(1)).Set(QStringLiteral("B"), Number(2));
    // Setting a key again replaces the value in its old position, so A stays ahead of B.
    dictionary.Set(QStringLiteral("A"), Number(3));
    EXPECT_EQ(dictionary.ToString(), QStringLiteral("<</A 3/B 2>>"));

    // A null pointer stores no entry. On a key that exists it removes the entry, as the copy below
    // shows for A.
    dictionary.Set(QStringLiteral("Missing"), nullptr);
    EXPECT_EQ(dictionary.Entries().size(), 2u);

    const auto copy = dictionary.Copy();
    copy->Set(QStringLiteral("A"), nullptr).Set(QStringLiteral("C"), Name(QStringLiteral("X")));
    EXPECT_EQ(dictionary.ToString(), QStringLiteral("<</A 3/B 2>>"));
    EXPECT_EQ(copy->ToString(), QStringLiteral("<</B 2/C /X>>"));
    EXPECT_EQ(copy->Get(u"B"), dictionary.Get(u"B")); // the same value object
    EXPECT_EQ(copy->NameOf(u"C"), QStringLiteral("X"));
    // B holds a number, so asking for it as a name gives no value instead of a converted one.
    EXPECT_FALSE(copy->NameOf(u"B").has_value());
}

TEST(PdfObjectTest, StringDecodesByByteOrderMark)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QString Text;
    };
    // The UTF-16 bytes contain zeros, so their length, 6, is passed explicitly; without it
    // QByteArray would stop at the first zero. A single FE byte is half a mark and is read as
    // Latin-1.
    const std::vector<Case> cases {
        {"Utf16", QByteArray("\xFE\xFF\x00G\x00\xFC", 6), QStringLiteral("G\u00FC")},
        {"Utf8", QByteArray("\xEF\xBB\xBF\xC3\xA9"), QStringLiteral("\u00E9")},
        {"Latin1", QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {"LoneByteOrderMarkByteIsLatin1", QByteArray("\xFE"), QStringLiteral("\u00FE")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfString(c.Bytes, false).Decode(), c.Text);
    }
    EXPECT_EQ(PdfString::Text(QStringLiteral("Gr\u00FC\u00DFe"))->Decode(), QStringLiteral("Gr\u00FC\u00DFe"));
}

} // namespace
} // namespace quorin::pdfengine::writing
