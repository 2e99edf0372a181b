/*
 * Parses and writes state documents and reads single members with strict type checks. Parse comes
 * first, then RequireObject, then the Read functions, which go through Member and hand a value of
 * the wrong type to Refuse. A target is assigned only after its value has passed, but members read
 * earlier keep their new values when a later one throws.
 */
#include "app/Reader/StateJson.h"

#include <cmath>
#include <limits>
#include <string>

namespace lumivelle::reader::StateJson {

using quorin::core::Json;

Json Parse(const QString &text)
{
    // The callback sees every opening bracket with the depth reached so far; refusing there stops a
    // crafted row of nested arrays before it costs stack or memory.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json &) {
        // The outermost bracket has depth 0, so 16 nested levels pass and the opening of a 17th
        // throws.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= MaxDepth) {
            throw Json::out_of_range::create(406, "the document is nested too deeply", nullptr);
        }
        return true;
    };
    // The two flags make syntax errors throw and keep comments a syntax error.
    return Json::parse(text.toStdString(), limitDepth, true, false);
}

QString Write(const Json &document)
{
    return QString::fromStdString(document.dump());
}

void Refuse(const char *key, const char *expected)
{
    throw Json::type_error::create(302, std::string("\"") + key + "\" must be " + expected, nullptr);
}

void RequireObject(const Json &json, const char *document)
{
    if (!json.is_object()) {
        Refuse(document, "an object");
    }
}

const Json *Member(const Json &json, const char *key)
{
    // On a value that is not an object, find returns end, so a member just seems absent;
    // RequireObject has to catch that case beforehand. The pointer returned leads into json and
    // lasts no longer than it does.
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

void ReadBool(const Json &json, const char *key, bool &target)
{
    if (const Json *value = Member(json, key)) {
        if (!value->is_boolean()) {
            Refuse(key, "true or false");
        }
        target = value->get<bool>();
    }
}

void ReadInt(const Json &json, const char *key, int &target)
{
    if (const Json *value = Member(json, key)) {
        // nlohmann would cut a fraction and wrap a large number silently; a stored index must be exact.
        const bool fits = value->is_number_unsigned()
            ? value->get<quint64>() <= quint64(std::numeric_limits<int>::max())
            : value->is_number_integer() && value->get<qint64>() >= std::numeric_limits<int>::min()
                && value->get<qint64>() <= std::numeric_limits<int>::max();
        // Unsigned values are compared as unsigned, since one above the qint64 range would turn
        // negative. 2147483648 is refused, and so is 3.0, which is stored as a floating-point
        // number.
        if (!fits) {
            Refuse(key, "a 32-bit integer");
        }
        target = value->get<int>();
    }
}

void ReadDouble(const Json &json, const char *key, double &target)
{
    if (const Json *value = Member(json, key)) {
        // Whole numbers pass too, so 3 is read as 3.0.
        if (!value->is_number() || !std::isfinite(value->get<double>())) {
            Refuse(key, "a number");
        }
        target = value->get<double>();
    }
}

void ReadString(const Json &json, const char *key, QString &target)
{
    if (const Json *value = Member(json, key)) {
        if (!value->is_string()) {
            Refuse(key, "a string");
        }
        target = value->get<QString>();
    }
}

} // namespace lumivelle::reader::StateJson
