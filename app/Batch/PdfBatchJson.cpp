/*
 * Converts a batch payload to and from JSON by way of one member table. ForEachMember pairs each
 * key with its field, and ToJson and FromJson walk it with a visitor, leaving overload resolution
 * to pick the WriteValue or ReadValue for the field's type. Workflow steps recurse through the
 * same two functions. Write and Read add the conversion to and from text, and a member of the
 * wrong type ends the whole read with an exception that names it.
 */
#include "app/Batch/PdfBatchJson.h"

#include "platform/core/Errors.h"

#include <cmath>
#include <limits>

namespace lumivelle::batch::PdfBatchJson {

namespace {

using quorin::core::Json;

// Returns the exception instead of throwing it, so the throw stays visible at the call and a
// function such as ReadInteger can end there without a return value.
quorin::core::FormatException WrongType(const char *member)
{
    return quorin::core::FormatException(
        QStringLiteral("The batch member \"%1\" has the wrong type.").arg(QLatin1String(member)));
}

// One member's JSON form; Write and Read are found by overload on the member's type.
Json WriteValue(qint32 value)
{
    return value;
}

Json WriteValue(quint32 value)
{
    return value;
}

// Without this overload a bool would be promoted to qint32 and written as 1 or 0, which the bool
// reader refuses.
Json WriteValue(bool value)
{
    return value;
}

// Whole values are written as integers ("150"), the others in the shortest text that reads back the same.
Json WriteValue(double value)
{
    // Checked first because the JSON library writes NaN and infinity as null, which the double
    // reader would then refuse.
    if (!std::isfinite(value)) {
        throw quorin::core::ArgumentException(
            QStringLiteral("A batch setting is not a finite number."), QStringLiteral("payload"));
    }
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    // Up to 2^53 a double holds every integer exactly, so the cast loses nothing: 150.0 becomes
    // 150, while 0.5 fails the first test and stays a double. The sign test keeps -0.0 a double,
    // since an integer has no negative zero.
    if (value == std::trunc(value) && std::abs(value) <= exactIntegers && !std::signbit(value)) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

Json WriteValue(const QString &value)
{
    return value;
}

Json WriteValue(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json WriteValue(const std::optional<QStringList> &value)
{
    // Null stands for an absent list and [] for an empty one, so the two remain distinct after
    // reading back.
    if (!value) {
        return nullptr;
    }
    Json list = Json::array();
    for (const QString &item : *value) {
        list.push_back(item);
    }
    return list;
}

Json WriteValue(PdfBatchAction value)
{
    return PdfBatchActionName(value);
}

Json WriteValue(PdfBatchExisting value)
{
    return PdfBatchExistingName(value);
}

Json WriteValue(const std::optional<std::vector<PdfBatchPayload>> &value)
{
    if (!value) {
        return nullptr;
    }
    Json steps = Json::array();
    for (const PdfBatchPayload &step : *value) {
        // Recursion through the function declared in the header: a step is written with the full
        // set of members, its own Steps included.
        steps.push_back(ToJson(step));
    }
    return steps;
}

// The parser stores non-negative integers as unsigned and negative ones as signed, hence two
// branches. The first compares with highest alone, so lowest must not be above 0 and highest must
// not be negative. For a quint32, 5 passes the first branch, while -1 reaches the second and fails
// against lowest 0. Fractions match neither branch and end in the throw.
std::int64_t ReadInteger(const Json &value, const char *member, std::int64_t lowest, std::int64_t highest)
{
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest)) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= lowest && number <= highest) {
            return number;
        }
    }
    throw WrongType(member);
}

void ReadValue(const Json &value, const char *member, qint32 &target)
{
    target = static_cast<qint32>(ReadInteger(
        value, member, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

void ReadValue(const Json &value, const char *member, quint32 &target)
{
    target = static_cast<quint32>(ReadInteger(value, member, 0, std::numeric_limits<quint32>::max()));
}

void ReadValue(const Json &value, const char *member, bool &target)
{
    if (!value.is_boolean()) {
        throw WrongType(member);
    }
    target = value.get<bool>();
}

// Integers are accepted too, which is needed because WriteValue stores 150.0 as 150.
void ReadValue(const Json &value, const char *member, double &target)
{
    if (!value.is_number()) {
        throw WrongType(member);
    }
    target = value.get<double>();
}

void ReadValue(const Json &value, const char *member, std::optional<QString> &target)
{
    if (value.is_null()) {
        target.reset();
    } else if (value.is_string()) {
        target = value.get<QString>();
    } else {
        throw WrongType(member);
    }
}

// A null text reads as empty: these members have no "absent" of their own.
void ReadValue(const Json &value, const char *member, QString &target)
{
    // Borrows the optional overload, so null, text and wrong types are told apart in one place.
    std::optional<QString> text;
    ReadValue(value, member, text);
    target = text.value_or(QString());
}

void ReadValue(const Json &value, const char *member, std::optional<QStringList> &target)
{
    if (value.is_null()) {
        target.reset();
        return;
    }
    if (!value.is_array()) {
        throw WrongType(member);
    }
    QStringList list;
    // A single item that is not text, null included, refuses the whole list; target is assigned
    // only once all items have passed.
    for (const Json &item : value) {
        if (!item.is_string()) {
            throw WrongType(member);
        }
        list.push_back(item.get<QString>());
    }
    target = std::move(list);
}

// A text must be a known name, in exact letter case. An integer is cast as it stands, so code
// using the value has to cope with numbers that have no enumerator; ApplyAsync does so by
// throwing.
template<typename Enum>
void ReadEnum(const Json &value, const char *member, Enum &target, std::optional<Enum> (*fromName)(const QString &))
{
    if (value.is_string()) {
        const std::optional<Enum> named = fromName(value.get<QString>());
        if (!named) {
            throw WrongType(member);
        }
        target = *named;
        return;
    }
    qint32 number = 0;
    ReadValue(value, member, number);
    target = static_cast<Enum>(number);
}

void ReadValue(const Json &value, const char *member, PdfBatchAction &target)
{
    ReadEnum(value, member, target, &PdfBatchActionFromName);
}

void ReadValue(const Json &value, const char *member, PdfBatchExisting &target)
{
    ReadEnum(value, member, target, &PdfBatchExistingFromName);
}

void ReadValue(const Json &value, const char *member, std::optional<std::vector<PdfBatchPayload>> &target)
{
    if (value.is_null()) {
        target.reset();
        return;
    }
    if (!value.is_array()) {
        throw WrongType(member);
    }
    std::vector<PdfBatchPayload> steps;
    // A null entry is refused here, because FromJson accepts objects only.
    for (const Json &step : value) {
        steps.push_back(FromJson(step));
    }
    target = std::move(steps);
}

// Calls visit(name, member) for every member in the order of the JSON form, on a payload of either constness.
template<typename Payload, typename Visit>
void ForEachMember(Payload &p, Visit &&visit)
{
    // A new payload field needs a line here, or it is neither written nor read, and its type needs
    // both a WriteValue and a ReadValue overload. The texts are the stored keys: after renaming
    // one, existing files still load, but that member silently falls back to its default.
    visit("Action", p.Action);
    visit("Inputs", p.Inputs);
    visit("OutputFolder", p.OutputFolder);
    visit("Suffix", p.Suffix);
    visit("Existing", p.Existing);
    visit("Level", p.Level);
    visit("RemoveMetadata", p.RemoveMetadata);
    visit("ImageFormat", p.ImageFormat);
    visit("Dpi", p.Dpi);
    visit("Quality", p.Quality);
    visit("Text", p.Text);
    visit("Position", p.Position);
    visit("FontSize", p.FontSize);
    visit("Color", p.Color);
    visit("Opacity", p.Opacity);
    visit("Rotation", p.Rotation);
    visit("PrintIndex", p.PrintIndex);
    visit("AllowCopy", p.AllowCopy);
    visit("AllowEdit", p.AllowEdit);
    visit("SecretKey", p.SecretKey);
    visit("Languages", p.Languages);
    visit("Tesseract", p.Tesseract);
    visit("ModelFolder", p.ModelFolder);
    visit("OcrDpi", p.OcrDpi);
    visit("Steps", p.Steps);
}

} // namespace

Json ToJson(const PdfBatchPayload &payload)
{
    Json object = Json::object();
    ForEachMember(payload, [&object](const char *name, const auto &member) { object[name] = WriteValue(member); });
    return object;
}

PdfBatchPayload FromJson(const Json &value)
{
    if (!value.is_object()) {
        throw quorin::core::FormatException(QStringLiteral("A batch is not a JSON object."));
    }
    PdfBatchPayload payload;
    ForEachMember(payload, [&value](const char *name, auto &member) {
        // The lookup goes from members to keys, so a missing key leaves the default in place and
        // an unknown key is never looked at.
        const auto found = value.find(name);
        if (found != value.end()) {
            ReadValue(*found, name, member);
        }
    });
    return payload;
}

QString Write(const PdfBatchPayload &payload)
{
    return QString::fromStdString(ToJson(payload).dump());
}

std::optional<PdfBatchPayload> Read(const QString &text)
{
    Json value;
    try {
        value = Json::parse(text.toStdString());
    } catch (const Json::parse_error &error) {
        throw quorin::core::FormatException(QString::fromUtf8(error.what()));
    }
    // Only the JSON null counts as no payload; other non-objects, such as 5 or [], go on to
    // FromJson and throw.
    if (value.is_null()) {
        return std::nullopt;
    }
    return FromJson(value);
}

} // namespace lumivelle::batch::PdfBatchJson
