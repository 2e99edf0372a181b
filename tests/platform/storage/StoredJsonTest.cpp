#include "platform/storage/StoredJson.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace quorin::storage;

namespace {

QString Nested(int levels)
{
    return QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'));
}

TEST(StoredJsonTest, TrailingCommasGoOnlyOutsideStrings)
{
    const struct {
        const char *Name;
        const char *Input;
        const char *Output;
    } cases[] = {
        {"Object", R"({"a": 1,})", R"({"a": 1})"},
        {"Array", "[1, 2 ,\n ]", "[1, 2 \n ]"},
        {"BeforeComment", "[1, // note\n]", "[1 // note\n]"},
        {"InsideString", R"({"a": ",}"})", R"({"a": ",}"})"},
        {"EscapedQuote", R"({"a": "\",]",})", R"({"a": "\",]"})"},
        {"CommaInComment", "[1 /* ,] */]", "[1 /* ,] */]"},
        {"Separator", "[1, 2]", "[1, 2]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(StoredJson::RemoveTrailingCommas(c.Input), std::string(c.Output));
    }
}

TEST(StoredJsonTest, ReadsCommentsAndTrailingCommas)
{
    const auto document = StoredJson::Parse(QStringLiteral("// settings\n{ \"a\": [1, 2,], /* b */ \"b\": true, }"));
    EXPECT_EQ(document["a"].size(), 2U);
    EXPECT_TRUE(document["b"].get<bool>());
}

TEST(StoredJsonTest, AcceptsSixteenLevelsAndRefusesSeventeen)
{
    EXPECT_NO_THROW((void)StoredJson::Parse(Nested(16)));
    EXPECT_THROW((void)StoredJson::Parse(Nested(17)), quorin::core::FormatException);
    EXPECT_THROW((void)StoredJson::Parse(Nested(100000)), quorin::core::FormatException);
}

} // namespace
