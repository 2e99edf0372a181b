/*
 * Turns a content edit into JSON text and back. Writing puts out every key, while reading is
 * lenient: a missing or null key leaves the field's starting value. Malformed text and values of
 * the wrong type both end as InvalidDataException. A new member needs a line in each direction
 * under the same key.
 */
#include "engine/edits/PdfContentJson.h"

#include "platform/core/Errors.h"
#include "platform/core/Json.h"

namespace quorin::pdfengine::PdfContentJson {

using core::Json;

QString ToJson(const PdfContentEdit &edit)
{
    Json object = Json::object();
    object["page"] = edit.Page;
    // Stored as a number, so renumbering the enumerators would change the meaning of JSON already
    // written.
    object["action"] = static_cast<qint32>(edit.Action);
    object["index"] = edit.Index;
    object["box"] = edit.Box;
    object["text"] = edit.Text;
    object["image"] = edit.Image ? QString::fromLatin1(edit.Image->toBase64()) : QString();
    object["dx"] = edit.Dx;
    object["dy"] = edit.Dy;
    object["uri"] = edit.Uri;
    // Repeats the page as a one-element list; FromJson reads only "page".
    object["pages"] = std::vector<int>{edit.Page};
    return QString::fromStdString(object.dump());
}

namespace {

// A value of the wrong type makes get throw a Json::exception, which FromJson translates.
template<typename T>
void ReadOptional(const Json &object, const char *key, T &field)
{
    if (const auto found = object.find(key); found != object.end() && !found->is_null()) {
        field = found->template get<T>();
    }
}

} // namespace

std::optional<PdfContentEdit> FromJson(const QString &json)
{
    try {
        const Json object = Json::parse(json.toStdString());
        if (object.is_null()) {
            return std::nullopt;
        }
        if (!object.is_object()) {
            throw core::InvalidDataException(QStringLiteral("Invalid content edit."));
        }
        PdfContentEdit edit;
        ReadOptional(object, "page", edit.Page);
        // An absent action therefore reads as the enumerator with value 0.
        qint32 action = 0;
        ReadOptional(object, "action", action);
        edit.Action = static_cast<PdfContentAction>(action);
        ReadOptional(object, "index", edit.Index);
        ReadOptional(object, "box", edit.Box);
        ReadOptional(object, "text", edit.Text);
        QString image;
        ReadOptional(object, "image", image);
        edit.Image = QByteArray::fromBase64(image.toLatin1());
        ReadOptional(object, "dx", edit.Dx);
        ReadOptional(object, "dy", edit.Dy);
        ReadOptional(object, "uri", edit.Uri);
        return edit;
    } catch (const Json::exception &) {
        throw core::InvalidDataException(QStringLiteral("Invalid content edit."));
    }
}

} // namespace quorin::pdfengine::PdfContentJson
