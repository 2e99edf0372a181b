/*
 * Checks the tolerant side of the stored-JSON parser, which takes comments and trailing commas,
 * and its strict side, a nesting limit of sixteen levels.
 */
#include "platform/storage/StoredJson.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace quorin::storage;

namespace {

// Builds arrays inside one another: Nested(2) gives "[[]]".
QString Nested(int levels)
{
    return QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'));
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
    // Extreme depth must end in the same exception. A parser that recursed all the way down before
    // checking could exhaust the stack.
    EXPECT_THROW((void)StoredJson::Parse(Nested(100000)), quorin::core::FormatException);
}

} // namespace
