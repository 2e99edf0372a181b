/*
 * Pins down the JSON form of the saved shell state in both directions. One test compares the
 * dumped text literally, so member names, order and number formats count; the other feeds a table
 * of documents through a helper that turns a thrown JSON error into an empty optional.
 */
#include "ui/shell/ShellState.h"

#include "platform/storage/StoredJson.h"

#include <gtest/gtest.h>

using quorin::ui::shell::ShellState;

namespace {

// Catches the base JSON exception, so text that does not parse and a value of the wrong type both
// come back as an empty optional.
std::optional<ShellState> Read(const char *text)
{
    // As the state store reads it: a refused document is no document.
    try {
        return quorin::storage::StoredJson::Parse(QString::fromUtf8(text)).get<ShellState>();
    } catch (const quorin::core::Json::exception &) {
        return std::nullopt;
    }
}

TEST(ShellStateTest, WritesEveryMemberInOrder)
{
    const ShellState state{.SelectedPageId = QStringLiteral("settings"), .Width = 900, .Height = 700, .X = 100, .Y = 50,
                           .SidebarWidth = 260, .CollapsedGroups = QStringList()};
    EXPECT_EQ(quorin::core::Json(state).dump(),
              R"({"selectedPageId":"settings","sidebarCollapsed":false,"width":900.0,"height":700.0,"x":100,"y":50,)"
              R"("maximized":false,"sidebarWidth":260.0,"collapsedGroups":[]})");
    // A default state writes null for the groups, while the empty list above writes [], so an
    // unset list and an empty one stay distinguishable.
    EXPECT_EQ(quorin::core::Json(ShellState{}).dump(),
              R"({"selectedPageId":null,"sidebarCollapsed":false,"width":0.0,"height":0.0,"x":0,"y":0,)"
              R"("maximized":false,"sidebarWidth":0.0,"collapsedGroups":null})");
}

TEST(ShellStateTest, ReadsLenientlyButRefusesWrongTypesWhole)
{
    struct Case {
        const char *Name;
        const char *Json;
        std::optional<ShellState> Expected;
    };
    const ShellState folded{.SelectedPageId = QStringLiteral("reader"), .X = -5,
                            .CollapsedGroups = QStringList{QStringLiteral("nav.tools")}};
    // One bad member rejects the whole document instead of falling back to that member's default.
    // 4294967296 is 2 to the 32nd, so cut to 32 bits it would pass for 0.
    const Case cases[] = {
        {"RoundTrip", R"({"selectedPageId":"reader","x":-5,"collapsedGroups":["nav.tools"]})", folded},
        {"ExtraKeyAndComments", "{ // saved by an older build\n \"selectedPageId\":\"reader\", \"x\":-5, \"theme\":1,"
                                " \"collapsedGroups\":[\"nav.tools\",], }", folded},
        {"MissingMembersKeepDefaults", "{}", ShellState{}},
        {"NullWidth", R"({"width":null})", std::nullopt},
        {"FractionalX", R"({"x":10.5})", std::nullopt},
        {"NumberInAString", R"({"height":"700"})", std::nullopt},
        {"NullBoolean", R"({"maximized":null})", std::nullopt},
        {"XBeyond32Bits", R"({"x":4294967296})", std::nullopt},
        {"NotAnObject", "[1,2]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(c.Json), c.Expected);
    }
}

} // namespace
