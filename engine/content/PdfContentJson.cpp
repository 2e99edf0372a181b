/*
 * Converts a content edit to and from JSON text. Writing builds one object and dumps it; reading
 * parses the text, checks that it is an object, then fetches each member through a small typed
 * reader. Those readers share one lookup that treats an absent key and an explicit null alike, and
 * they report a wrong type with the same FormatException. The edit is returned only after every
 * member has been read, so a caller never receives a half-filled one.
 */
#include "engine/content/PdfContentJson.h"

#include "platform/core/Errors.h"

#include <limits>

namespace quorin::pdfengine::PdfContentJson {

namespace {

core::FormatException Malformed()
{
    return core::FormatException(QStringLiteral("The content edit could not be read."));
}

// The member, or null when it is absent.
const core::Json &Member(const core::Json &json, const char *key)
{
    // Static because a reference to it is returned. A default-built value is null, so callers need
    // only one is_null test for both cases.
    static const core::Json absent;
    const auto found = json.find(key);
    return found == json.end() ? absent : *found;
}

int IntMember(const core::Json &json, const char *key, int fallback)
{
    const core::Json &value = Member(json, key);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_number_integer()) {
        throw Malformed();
    }
    // The parser keeps large positive numbers as unsigned, so they are compared as unsigned:
    // 18446744073709551615 read as signed would become -1 and pass. 2147483648 is refused by the
    // same test.
    const bool fits = value.is_number_unsigned()
        ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
        : value.get<std::int64_t>() >= std::numeric_limits<int>::min()
            && value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        throw Malformed();
    }
    const auto number = value.get<std::int64_t>();
    return static_cast<int>(number);
}

double DoubleMember(const core::Json &json, const char *key)
{
    const core::Json &value = Member(json, key);
    if (value.is_null()) {
        return 0;
    }
    // Whole numbers pass too, so 5 is read as 5.0.
    if (!value.is_number()) {
        throw Malformed();
    }
    return value.get<double>();
}

QString TextMember(const core::Json &json, const char *key)
{
    const core::Json &value = Member(json, key);
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        throw Malformed();
    }
    return value.get<QString>();
}

// Checks only that the items are numbers, not how many there are; an absent box and an empty array
// both give an empty vector.
std::vector<double> BoxMember(const core::Json &json)
{
    const core::Json &value = Member(json, "box");
    if (value.is_null()) {
        return {};
    }
    if (!value.is_array()) {
        throw Malformed();
    }
    std::vector<double> box;
    for (const core::Json &number : value) {
        if (!number.is_number()) {
            throw Malformed();
        }
        box.push_back(number.get<double>());
    }
    return box;
}

std::optional<QByteArray> ImageMember(const core::Json &json)
{
    const core::Json &value = Member(json, "image");
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw Malformed();
    }
    // Without the abort option Qt skips characters that are not Base64 and returns whatever is
    // left, so a garbled picture would go unnoticed.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw Malformed();
    }
    return *decoded;
}

void CheckPages(const core::Json &json)
{
    const core::Json &value = Member(json, "pages");
    if (value.is_null()) {
        return;
    }
    if (!value.is_array()) {
        throw Malformed();
    }
    for (const core::Json &page : value) {
        if (!page.is_number_integer()) {
            throw Malformed();
        }
    }
}

} // namespace

core::Json ToJson(const PdfContentEdit &edit)
{
    core::Json json = core::Json::object();
    json["page"] = edit.Page;
    json["action"] = static_cast<qint32>(edit.Action);
    json["index"] = edit.Index;
    json["box"] = edit.Box;
    json["text"] = edit.Text;
    json["image"] = edit.Image ? edit.Image->toBase64().toStdString() : std::string();
    json["dx"] = edit.Dx;
    json["dy"] = edit.Dy;
    json["uri"] = edit.Uri;
    json["pages"] = Pages(PdfPageEdit(edit));
    return json;
}

PdfContentEdit FromJson(const core::Json &json)
{
    if (!json.is_object()) {
        throw Malformed();
    }
    CheckPages(json);
    PdfContentEdit edit{.Page = IntMember(json, "page", 0)};
    // The fallback is the value the new edit already holds, so the defaults stay defined in
    // PdfContentEdit alone.
    edit.Action = static_cast<PdfContentAction>(IntMember(json, "action", static_cast<int>(edit.Action)));
    edit.Index = IntMember(json, "index", edit.Index);
    edit.Box = BoxMember(json);
    edit.Text = TextMember(json, "text");
    edit.Image = ImageMember(json);
    edit.Dx = DoubleMember(json, "dx");
    edit.Dy = DoubleMember(json, "dy");
    edit.Uri = TextMember(json, "uri");
    return edit;
}

QString Write(const PdfContentEdit &edit)
{
    return QString::fromStdString(ToJson(edit).dump());
}

PdfContentEdit Read(const QString &text)
{
    // With exceptions switched off, a syntax error yields a discarded value instead of the
    // library's own exception, so callers have only FormatException to handle.
    const core::Json json = core::Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded()) {
        throw Malformed();
    }
    return FromJson(json);
}

} // namespace quorin::pdfengine::PdfContentJson
