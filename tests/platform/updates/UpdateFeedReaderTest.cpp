/*
 * Feeds small JSON documents to UpdateFeedReader::Read and checks which of three outcomes follows:
 * a FormatException, an empty optional or a filled UpdateFeed. The first test asks only whether a
 * document is accepted, while the other two look into the feed that comes back. The documents are
 * written inline, so the tests share no state and can run in any order.
 */
#include "platform/core/Errors.h"
#include "platform/updates/UpdateFeedReader.h"

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::updates;

namespace {

// Builds arrays inside each other: Nested(2) gives [[]]. The object that the cases wrap around it
// counts as one more level, so Nested(63) makes 64 levels in all.
QByteArray Nested(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// The size is pasted in as raw JSON, so a quoted value must bring its own quotes.
QByteArray WithSize(const QByteArray &size)
{
    return R"({"schema":1,"releases":[{"version":"2.0","files":{"linux-deb":{"url":"https://x/a.deb","size":)" + size
        + "}}}]}";
}

} // namespace

TEST(UpdateFeedReaderTest, RefusesWhatBreaksTheStrictRules)
{
    struct Case {
        const char *Name;
        QByteArray Document;
        bool Readable;
    };
    // Sizes are judged by how they are written: 1024.0 and 1e3 are whole numbers but still
    // refused, while -1 passes because reading sets no lower bound. The limits are tried at the
    // edge: 9223372036854775807 is the largest signed 64-bit value and one more fails, as does
    // 2147483648, one above the signed 32-bit maximum. Null is refused for numbers and booleans,
    // but accepted for text, maps and list entries.
    const Case cases[] = {
        {"IntegerSize", WithSize("1024"), true},
        {"QuotedSize", WithSize("\"1024\""), false},
        {"FractionSize", WithSize("1024.0"), false},
        {"ExponentSize", WithSize("1e3"), false},
        {"NullSize", WithSize("null"), false},
        {"NegativeSize", WithSize("-1"), true},
        {"SizeBeyond64Bits", WithSize("9223372036854775808"), false},
        {"LargestSize", WithSize("9223372036854775807"), true},
        {"SchemaBeyond32Bits", R"({"schema":2147483648})", false},
        {"NullSchema", R"({"schema":null})", false},
        {"NullMandatory", R"({"releases":[{"mandatory":null}]})", false},
        {"QuotedMandatory", R"({"releases":[{"mandatory":"true"}]})", false},
        {"Comment", "{\"schema\":1 // one\n}", false},
        {"TrailingComma", R"({"schema":1,})", false},
        {"TrailingCommaInArray", R"({"releases":[{},]})", false},
        {"NestedSixtyFour", "{\"stores\":null,\"x\":" + Nested(63) + "}", true},
        {"NestedSixtyFive", "{\"x\":" + Nested(64) + "}", false},
        {"NotAnObject", "[]", false},
        {"VersionNotText", R"({"releases":[{"version":2}]})", false},
        {"NullsElsewhere", R"({"product":null,"stores":null,"releases":[null,{"version":null,"date":null,)"
                           R"("notes":null,"files":{"linux-deb":null,"x":{"url":null,"sha256":null}}}]})",
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Readable) {
            EXPECT_NO_THROW((void)UpdateFeedReader::Read(c.Document));
        } else {
            EXPECT_THROW((void)UpdateFeedReader::Read(c.Document), FormatException);
        }
    }
}

TEST(UpdateFeedReaderTest, ReadsMembersExactlyAndTakesTheLaterOfTwins)
{
    const std::optional<UpdateFeed> feed = UpdateFeedReader::Read(R"({
        "schema": 1, "Schema": 7, "product": "first", "product": "lumi-velle", "extra": {"deep": [1, 2]},
        "stores": {"web": "https://example.org"},
        "releases": [
            {"version": "2.5.0", "date": "2026-12-01", "mandatory": true, "mandatory": false,
             "notes": {"en": "old", "en": "new", "EN": "upper"},
             "files": {"linux-deb": {"url": "https://example.org/a.deb", "sha256": "ab", "size": 10},
                       "": {"url": "https://example.org/none", "size": 1}}},
            {"version": "2.4"}
        ]})");
    ASSERT_TRUE(feed);
    // Member names are matched with case, so "Schema": 7 does not replace the 1.
    EXPECT_EQ(feed->Schema, 1);
    EXPECT_EQ(feed->Product, QStringLiteral("lumi-velle"));
    EXPECT_EQ(feed->Stores.value(QStringLiteral("web")), QStringLiteral("https://example.org"));
    // Stops the test here on a wrong count, because the at() calls below need both entries.
    ASSERT_EQ(feed->Releases.size(), 2U);
    const UpdateRelease &first = feed->Releases.at(0);
    EXPECT_EQ(first.Date, std::optional<QString>(QStringLiteral("2026-12-01")));
    EXPECT_FALSE(first.Mandatory);
    EXPECT_EQ(first.Notes.value(QStringLiteral("en")), QStringLiteral("new"));
    EXPECT_EQ(first.Notes.value(QStringLiteral("EN")), QStringLiteral("upper"));
    EXPECT_EQ(first.Files.value(QStringLiteral("linux-deb")).Size, 10);
    EXPECT_TRUE(first.Files.contains(QString()));
    const UpdateRelease &second = feed->Releases.at(1);
    EXPECT_FALSE(second.Date);
    EXPECT_FALSE(second.Mandatory);
    EXPECT_TRUE(second.Files.isEmpty());
}

TEST(UpdateFeedReaderTest, AbsentMembersTakeTheirDefaultsAndNullIsNoFeed)
{
    // The capital S makes this an unknown member, so the schema keeps its default of 0.
    const std::optional<UpdateFeed> empty = UpdateFeedReader::Read("{\"Schema\":1}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Schema, 0);
    EXPECT_TRUE(empty->Product.isEmpty());
    EXPECT_TRUE(empty->Releases.empty());
    // A document that is just null gives an empty optional, not an exception, even with spaces
    // around it.
    EXPECT_FALSE(UpdateFeedReader::Read(" null "));
    const std::optional<UpdateFeed> nulls = UpdateFeedReader::Read(R"({"releases":[null,{"files":{"a":null}}]})");
    ASSERT_TRUE(nulls);
    // The null release is dropped instead of becoming an empty entry, which leaves one of the two.
    ASSERT_EQ(nulls->Releases.size(), 1U);
    EXPECT_TRUE(nulls->Releases.front().Files.isEmpty());
}
