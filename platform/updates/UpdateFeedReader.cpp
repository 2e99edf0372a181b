/*
 * Turns the bytes of a feed into an UpdateFeed value or throws FormatException. Read parses the
 * whole document first, with the nesting depth checked during the parse, and then fills the result
 * from the top down: the feed's own members, then the releases with their texts, notes and files.
 * The small readers share one pattern: look the member up, settle what absent and null mean, and
 * refuse a wrong type. No state is kept between calls, and whether the values suit this
 * installation is not judged here.
 */
#include "platform/updates/UpdateFeedReader.h"

#include "platform/core/Errors.h"
#include "platform/core/Json.h"

#include <limits>

namespace quorin::core::updates::UpdateFeedReader {

namespace {

FormatException Unreadable(const QString &detail)
{
    return FormatException(QStringLiteral("The update feed is not valid: %1.").arg(detail));
}

// The pointer leads into object, so it is valid only while that document lives; a null pointer
// means the member is absent, which differs from a member holding a JSON null.
const Json *Member(const Json &object, const char *name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

void RequireObject(const Json &value, const char *what)
{
    if (!value.is_object()) {
        throw Unreadable(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    }
}

// A member that must hold an integer literal within [lowest, highest]; absent gives fallback.
qint64 Integer(const Json &object, const char *name, qint64 lowest, qint64 highest, qint64 fallback)
{
    const Json *value = Member(object, name);
    if (value == nullptr) {
        return fallback;
    }
    // The parser stores a literal without a minus sign as unsigned, so it is compared as quint64
    // before the cast: 9223372036854775808 is above the highest qint64 and is refused instead of
    // turning negative.
    if (value->is_number_unsigned()) {
        const auto number = value->get<quint64>();
        if (number <= quint64(highest)) {
            return qint64(number);
        }
    } else if (value->is_number_integer()) {
        const auto number = value->get<qint64>();
        if (number >= lowest && number <= highest) {
            return number;
        }
    }
    // Also reached by null, strings and numbers such as 1.0 or 1e3, which the parser stores as
    // floating point.
    throw Unreadable(QStringLiteral("\"%1\" is not an integer in range").arg(QLatin1String(name)));
}

bool Boolean(const Json &object, const char *name)
{
    const Json *value = Member(object, name);
    if (value == nullptr) {
        return false;
    }
    // Null fails here too, unlike in OptionalText; only an absent member counts as false.
    if (!value->is_boolean()) {
        throw Unreadable(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(name)));
    }
    return value->get<bool>();
}

std::optional<QString> OptionalText(const Json &object, const char *name)
{
    const Json *value = Member(object, name);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw Unreadable(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(name)));
    }
    return value->get<QString>();
}

// Absent, null and empty text all come out as an empty string, so use OptionalText where the
// difference matters.
QString Text(const Json &object, const char *name)
{
    return OptionalText(object, name).value_or(QString());
}

// A map member read entry by entry; null entries are left out, and a null map reads as empty.
template<typename Value, typename ReadValue>
QMap<QString, Value> Map(const Json &object, const char *name, ReadValue readValue)
{
    QMap<QString, Value> map;
    const Json *value = Member(object, name);
    if (value == nullptr || value->is_null()) {
        return map;
    }
    RequireObject(*value, name);
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_null()) {
            map.insert(QString::fromStdString(key), readValue(entry));
        }
    }
    return map;
}

QString TextValue(const Json &value)
{
    if (!value.is_string()) {
        throw Unreadable(QStringLiteral("a map value is not a string"));
    }
    return value.get<QString>();
}

// Any qint64 passes as a size here, negative ones included; an absent one gives 0.
UpdateFile ReadFile(const Json &value)
{
    RequireObject(value, "a file");
    return UpdateFile {.Url = Text(value, "url"),
        .Sha256 = Text(value, "sha256"),
        .Size = Integer(value, "size", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0)};
}

UpdateRelease ReadRelease(const Json &value)
{
    RequireObject(value, "a release");
    return UpdateRelease {.Version = Text(value, "version"),
        .Date = OptionalText(value, "date"),
        .Mandatory = Boolean(value, "mandatory"),
        .Notes = Map<QString>(value, "notes", TextValue),
        .Files = Map<UpdateFile>(value, "files", ReadFile)};
}

std::vector<UpdateRelease> ReadReleases(const Json &feed)
{
    std::vector<UpdateRelease> releases;
    const Json *value = Member(feed, "releases");
    if (value == nullptr || value->is_null()) {
        return releases;
    }
    if (!value->is_array()) {
        throw Unreadable(QStringLiteral("\"releases\" is not an array"));
    }
    for (const Json &release : *value) {
        if (!release.is_null()) {
            releases.push_back(ReadRelease(release));
        }
    }
    return releases;
}

Json Parse(const QByteArray &bytes)
{
    // The callback sees each container open at the depth of its parent; one more level is refused.
    const Json::parser_callback_t depthGuard = [](int depth, Json::parse_event_t event, Json &) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outermost container opens at depth 0, so depth 63 opens the 64th level and is
        // accepted, while depth 64 would open the 65th.
        if (opens && depth >= MaxDepth) {
            throw Unreadable(QStringLiteral("it nests deeper than %1 levels").arg(MaxDepth));
        }
        return true;
    };
    try {
        // The last two arguments make syntax errors throw and comments count as errors.
        return Json::parse(bytes.cbegin(), bytes.cend(), depthGuard, true, false);
    } catch (const Json::exception &error) {
        throw Unreadable(QString::fromUtf8(error.what()));
    }
}

} // namespace

std::optional<UpdateFeed> Read(const QByteArray &bytes)
{
    const Json document = Parse(bytes);
    if (document.is_null()) {
        return std::nullopt;
    }
    RequireObject(document, "the feed");
    UpdateFeed feed;
    // The range check leaves nothing for the cast to qint32 to cut off.
    feed.Schema = qint32(Integer(document, "schema", std::numeric_limits<qint32>::min(),
        std::numeric_limits<qint32>::max(), 0));
    feed.Product = Text(document, "product");
    feed.Stores = Map<QString>(document, "stores", TextValue);
    feed.Releases = ReadReleases(document);
    return feed;
}

} // namespace quorin::core::updates::UpdateFeedReader
