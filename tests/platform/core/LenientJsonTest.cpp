#include "platform/core/LenientJson.h"

#include <gtest/gtest.h>

using namespace quorin::core;

TEST(LenientJsonTest, BlanksOnlyCommasThatCloseAList)
{
    struct Case {
        const char *Name;
        const char *Input;
        const char *Expected;
    };
    const Case cases[] = {
        {"ObjectTail", R"({"a":1,})", R"({"a":1 })"},
        {"ArrayTail", "[1,2,]", "[1,2 ]"},
        {"NestedTails", R"({"a":[1,],})", R"({"a":[1 ] })"},
        {"InnerCommasKept", R"({"a":1,"b":2})", R"({"a":1,"b":2})"},
        {"CommaInsideString", R"({"a":"x,}",})", R"({"a":"x,}" })"},
        {"EscapedQuoteInString", R"({"a":"\",]"})", R"({"a":"\",]"})"},
        {"CommentBeforeClose", "[1, // last\n]", "[1  // last\n]"},
        {"BlockCommentBeforeClose", "[1,/* c */]", "[1 /* c */]"},
        {"CommaInsideComment", "[1 /* ,] */]", "[1 /* ,] */]"},
        {"EmptyObjectCommaKept", "{,}", "{,}"},
        {"DoubledCommaKept", "[1,,]", "[1,,]"},
        {"UnterminatedString", R"(["a,])", R"(["a,])"},
        {"SpacedArrayTail", "[1, 2 ,\n ]", "[1, 2  \n ]"},
        {"EscapedQuoteThenTail", R"({"a": "\",]",})", R"({"a": "\",]" })"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BlankTrailingCommas(QByteArray(c.Input)), QByteArray(c.Expected));
    }
}
