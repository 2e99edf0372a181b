/*
 * Turns a document's description into JSON text and back. Writing goes through to_json, which the
 * Json constructor calls; reading parses the bytes first and then runs from_json through get. Both
 * syntax errors and values of the wrong type end in the same FormatException, which Documents in
 * the store catches to skip that document.
 */
#include "platform/core/history/HistoryDocument.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

namespace quorin::core::filesystem {

namespace {

FormatException NotADocument()
{
    return FormatException(QStringLiteral("The document description is not valid."));
}

Json OptionalText(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A missing key and an explicit null both give nothing; a number or other type throws instead of
// being converted.
std::optional<QString> ReadText(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw NotADocument();
    }
    return found->get<QString>();
}

QDateTime ReadTime(const Json &json)
{
    const std::optional<QString> text = ReadText(json, "LastSnapshot");
    if (!text) {
        // An absent time gives a null QDateTime and no error, while text that is present but
        // unreadable throws.
        return {};
    }
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        throw NotADocument();
    }
    return time.toUTC();
}

} // namespace

void to_json(Json &json, const HistoryDocument &document)
{
    json = Json::object();
    json["Key"] = document.Key;
    json["DisplayName"] = OptionalText(document.DisplayName);
    json["FilePath"] = OptionalText(document.FilePath);
    // The round-trip form with an explicit +00:00 offset rather than "Z".
    json["LastSnapshot"] = Format::DateTime(document.LastSnapshot.toUTC(), u"yyyy-MM-ddTHH:mm:ss.fffffffzzz");
}

void from_json(const Json &json, HistoryDocument &document)
{
    if (!json.is_object()) {
        throw NotADocument();
    }
    document.Key = ReadText(json, "Key").value_or(QString());
    document.DisplayName = ReadText(json, "DisplayName");
    document.FilePath = ReadText(json, "FilePath");
    document.LastSnapshot = ReadTime(json);
}

QString SerializeHistoryDocument(const HistoryDocument &document)
{
    return QString::fromStdString(Json(document).dump(2));
}

std::optional<HistoryDocument> ParseHistoryDocument(const QByteArray &utf8)
{
    // The last argument turns off the parser's own exceptions; bad text comes back as a discarded
    // value, reported below as FormatException.
    const Json json = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (json.is_discarded()) {
        throw NotADocument();
    }
    if (json.is_null()) {
        return std::nullopt;
    }
    return json.get<HistoryDocument>();
}

} // namespace quorin::core::filesystem
