/*
 * Converts the shell's saved state to and from JSON. Writing puts out every member, with null for
 * an unset optional; reading starts from the defaults, takes each known key that is present and
 * throws on a value of the wrong type. The small Read helpers share one rule: a missing key leaves
 * the target as it was.
 */
#include "ui/shell/ShellState.h"

namespace quorin::ui::shell {

namespace {

using TypeError = core::Json::type_error;

// Throws the JSON library's own type error, so code that handles failed conversions handles these
// refusals too.
[[noreturn]] void Refuse(const char *key, const char *expected)
{
    throw TypeError::create(302, std::string("\"") + key + "\" must be " + expected, nullptr);
}

// Null means that the key is missing; a key holding a JSON null gives a valid pointer to that null
// value. The pointer leads into the document and lasts no longer than it does.
const core::Json *Member(const core::Json &json, const char *key)
{
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

void ReadBool(const core::Json &json, const char *key, bool &target)
{
    if (const core::Json *value = Member(json, key)) {
        if (!value->is_boolean()) {
            Refuse(key, "a boolean");
        }
        target = value->get<bool>();
    }
}

void ReadDouble(const core::Json &json, const char *key, double &target)
{
    if (const core::Json *value = Member(json, key)) {
        // Whole numbers pass as well: 1280 is read as 1280.0.
        if (!value->is_number()) {
            Refuse(key, "a number");
        }
        target = value->get<double>();
    }
}

void ReadInt32(const core::Json &json, const char *key, qint32 &target)
{
    if (const core::Json *value = Member(json, key)) {
        // The value is read with 64 bits so that the range can be tested before it is narrowed:
        // 2147483648 is refused instead of wrapping to a negative coordinate.
        if (!value->is_number_integer() || value->get<qint64>() < std::numeric_limits<qint32>::min()
            || value->get<qint64>() > std::numeric_limits<qint32>::max()) {
            Refuse(key, "a 32-bit integer");
        }
        target = value->get<qint32>();
    }
}

std::optional<QString> ReadText(const core::Json &value, const char *key)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        Refuse(key, "a string or null");
    }
    return value.get<QString>();
}

} // namespace

void to_json(core::Json &json, const ShellState &state)
{
    json = core::Json::object();
    json["selectedPageId"] = state.SelectedPageId ? core::Json(*state.SelectedPageId) : core::Json(nullptr);
    json["sidebarCollapsed"] = state.SidebarCollapsed;
    json["width"] = state.Width;
    json["height"] = state.Height;
    json["x"] = state.X;
    json["y"] = state.Y;
    json["maximized"] = state.Maximized;
    json["sidebarWidth"] = state.SidebarWidth;
    if (state.CollapsedGroups) {
        core::Json groups = core::Json::array();
        for (const QString &group : *state.CollapsedGroups) {
            // A null string and an empty one are kept apart: the first is written as null, the
            // second as "", and from_json restores the same difference.
            groups.push_back(group.isNull() ? core::Json(nullptr) : core::Json(group));
        }
        json["collapsedGroups"] = std::move(groups);
    } else {
        json["collapsedGroups"] = nullptr;
    }
}

void from_json(const core::Json &json, ShellState &state)
{
    if (!json.is_object()) {
        Refuse("shell", "an object");
    }
    // Resetting first means that a missing key ends up with the default and not with whatever the
    // caller's object held.
    state = ShellState{};
    if (const core::Json *page = Member(json, "selectedPageId")) {
        state.SelectedPageId = ReadText(*page, "selectedPageId");
    }
    ReadBool(json, "sidebarCollapsed", state.SidebarCollapsed);
    ReadDouble(json, "width", state.Width);
    ReadDouble(json, "height", state.Height);
    ReadInt32(json, "x", state.X);
    ReadInt32(json, "y", state.Y);
    ReadBool(json, "maximized", state.Maximized);
    ReadDouble(json, "sidebarWidth", state.SidebarWidth);
    // Both a missing key and a null leave CollapsedGroups unset, while an empty array gives an
    // empty list.
    if (const core::Json *groups = Member(json, "collapsedGroups"); groups && !groups->is_null()) {
        if (!groups->is_array()) {
            Refuse("collapsedGroups", "an array or null");
        }
        QStringList keys;
        for (const core::Json &group : *groups) {
            keys.append(ReadText(group, "collapsedGroups").value_or(QString()));
        }
        state.CollapsedGroups = keys;
    }
}

} // namespace quorin::ui::shell
