/*
 * Converts between a list of signatures and the bytes of a JSON array. Serialize writes one object
 * per signature. Parse walks the array and hands each object to ReadSignature, which picks a typed
 * reader by member name. The readers check a value's type before converting it, so a wrong type
 * ends as a FormatException that names the member. One bad entry fails the whole parse, and the
 * caller gets no partial list.
 */
#include "app/HandSignatures/SignatureJson.h"

#include "platform/core/Errors.h"
#include "platform/core/Json.h"

#include <cmath>
#include <limits>

namespace lumivelle::signing::SignatureJson {

namespace {

using quorin::core::FormatException;
using quorin::core::Json;

FormatException Malformed(const char *member)
{
    return FormatException(
        QStringLiteral("The saved signatures are damaged: \"%1\" has the wrong type.").arg(QLatin1String(member)));
}

// Whole values are written as integers (520, not 520.0); others in the shortest form that reads back.
Json NumberJson(double value)
{
    constexpr double wholeLimit = 9007199254740992.0; // 2^53: every integer below it is exact
    // The limit also keeps the cast within range. Infinity equals its own floor but fails the
    // limit, and NaN fails the comparison, so neither is cast. 520.0 becomes 520, while 12.3 stays
    // a double.
    if (std::floor(value) == value && std::abs(value) < wholeLimit) {
        return Json(static_cast<std::int64_t>(value));
    }
    return Json(value);
}

QString ReadString(const Json &value, const char *member)
{
    if (!value.is_string()) {
        throw Malformed(member);
    }
    return value.get<QString>();
}

double ReadNumber(const Json &value, const char *member)
{
    if (!value.is_number()) {
        throw Malformed(member);
    }
    return value.get<double>();
}

quint32 ReadColor(const Json &value)
{
    // A colour with full alpha is above the signed 32-bit range: BlueInk is 4280171146 in the
    // file. It is therefore compared as a 64-bit unsigned number before it is narrowed.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<quint32>::max()) {
        return static_cast<quint32>(value.get<std::uint64_t>());
    }
    // The text -0 parses as a signed integer and so misses the test above, but it is still zero.
    // Other negative numbers, fractions and values over 32 bits end in the throw.
    if (value.is_number_integer() && value.get<std::int64_t>() == 0) {
        return 0;
    }
    throw Malformed("color");
}

QByteArray ReadImage(const Json &value)
{
    // A character outside Latin-1 turns into a question mark here, which is not a base64 digit, so
    // the strict decoding below rejects it.
    const QByteArray text = ReadString(value, "image").toLatin1();
    // Without this option Qt skips characters that are not base64 and would return altered bytes
    // instead of an error.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw Malformed("image");
    }
    return *decoded;
}

// The strokes that hold at least one point; null strokes and shorter ones are what a hand-edited file
// may hold, and no caller should have to guard against them.
std::vector<std::vector<double>> ReadStrokes(const Json &value)
{
    if (!value.is_array()) {
        throw Malformed("strokes");
    }
    std::vector<std::vector<double>> strokes;
    for (const Json &stroke : value) {
        if (stroke.is_null()) {
            continue;
        }
        if (!stroke.is_array()) {
            throw Malformed("strokes");
        }
        std::vector<double> numbers;
        numbers.reserve(stroke.size());
        for (const Json &number : stroke) {
            numbers.push_back(ReadNumber(number, "strokes"));
        }
        // An odd count is kept as it is: [1, 2, 3] stays three numbers and the point loop ignores
        // the last, while [7] is dropped.
        if (numbers.size() >= 2) {
            strokes.push_back(std::move(numbers));
        }
    }
    return strokes;
}

HandSignature ReadSignature(const Json &object)
{
    if (!object.is_object()) {
        throw FormatException(QStringLiteral("The saved signatures are damaged: an entry is not an object."));
    }
    // The constructor makes a random Id, so an entry without an id gets a different one on each
    // load.
    HandSignature signature;
    for (const auto &[name, value] : object.items()) {
        if (value.is_null()) {
            continue;
        }
        if (name == "id") {
            signature.Id = ReadString(value, "id");
        } else if (name == "kind") {
            signature.Kind = ReadString(value, "kind");
        } else if (name == "strokes") {
            signature.Strokes = ReadStrokes(value);
        } else if (name == "width") {
            signature.Width = ReadNumber(value, "width");
        } else if (name == "height") {
            signature.Height = ReadNumber(value, "height");
        } else if (name == "text") {
            signature.Text = ReadString(value, "text");
        } else if (name == "image") {
            signature.Image = ReadImage(value);
        } else if (name == "color") {
            signature.Color = ReadColor(value);
        }
    }
    return signature;
}

Json WriteSignature(const HandSignature &signature)
{
    Json object = Json::object();
    object["id"] = signature.Id;
    object["kind"] = signature.Kind;
    Json strokes = Json::array();
    for (const std::vector<double> &stroke : signature.Strokes) {
        Json numbers = Json::array();
        for (const double number : stroke) {
            numbers.push_back(NumberJson(number));
        }
        strokes.push_back(std::move(numbers));
    }
    object["strokes"] = std::move(strokes);
    // Zero is the member's default, so leaving it out reads back as the same value.
    if (signature.Width != 0) {
        object["width"] = NumberJson(signature.Width);
    }
    if (signature.Height != 0) {
        object["height"] = NumberJson(signature.Height);
    }
    object["text"] = signature.Text;
    if (signature.Image) {
        object["image"] = signature.Image->toBase64().toStdString();
    }
    if (signature.Color != 0) {
        object["color"] = signature.Color;
    }
    return object;
}

} // namespace

QByteArray Serialize(const std::vector<HandSignature> &signatures)
{
    Json document = Json::array();
    for (const HandSignature &signature : signatures) {
        document.push_back(WriteSignature(signature));
    }
    // An indent of -1 gives a single line. The replace handler writes invalid UTF-8 as the
    // replacement character, where the default handler would throw.
    return QByteArray::fromStdString(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<HandSignature> Parse(const QByteArray &bytes)
{
    Json document;
    try {
        // Strict: comments, trailing commas and invalid UTF-8 are errors; a leading byte-order mark is skipped.
        document = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception &) {
        throw FormatException(QStringLiteral("The saved signatures are not valid JSON."));
    }
    // A file holding just the word null counts as an empty list. An empty file does not get this
    // far, because parsing it throws.
    if (document.is_null()) {
        return {};
    }
    if (!document.is_array()) {
        throw FormatException(QStringLiteral("The saved signatures are not a JSON array."));
    }
    std::vector<HandSignature> signatures;
    for (const Json &element : document) {
        if (element.is_null()) {
            continue;
        }
        HandSignature signature = ReadSignature(element);
        // Tested only after the whole entry is read, since kind may follow strokes in the object.
        // An empty object is dropped here too, because its kind defaults to a drawing.
        if (signature.IsDrawn() && signature.Strokes.empty()) {
            continue; // nothing to show or place
        }
        signatures.push_back(std::move(signature));
    }
    return signatures;
}

} // namespace lumivelle::signing::SignatureJson
