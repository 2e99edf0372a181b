/*
 * Converts form-field records to JSON text and back. Writing builds one object per field in
 * ToObject and dumps it, alone or inside an array. Reading first parses the text and then lets
 * FromObject check its shape and copy the values. Both reading steps turn the JSON library's
 * exceptions into the same InvalidDataException, so a caller meets one error for broken syntax and
 * for values of the wrong type.
 */
#include "engine/forms/PdfFormJson.h"

#include "engine/PdfRecordJson.h"
#include "platform/core/Errors.h"

#include <array>

namespace quorin::pdfengine::PdfFormJson {

namespace {

using core::Json;
using PdfRecordJson::PutFlag;
using PdfRecordJson::PutInteger;
using PdfRecordJson::PutNumber;
using PdfRecordJson::Read;
using writing::PdfFieldType;

// A name's position is the number of its type, so the order must follow PdfFieldType. A new type
// needs its name here as well, or ReadType turns its number into Unknown.
constexpr std::array<const char *, 8> TypeNames
    = {"Unknown", "PushButton", "CheckBox", "RadioButton", "ComboBox", "ListBox", "Text", "Signature"};

Json ToObject(const PdfFormField &field)
{
    Json object = Json::object();
    object["name"] = field.Name;
    object["tooltip"] = field.Tooltip;
    // Unknown is the record's default, so leaving the key out reads back as the same value.
    if (field.Type != PdfFieldType::Unknown) {
        object["type"] = PdfRecordJson::EnumName(field.Type, TypeNames);
    }
    PutInteger(object, "page", field.Page);
    PutInteger(object, "annotIndex", field.AnnotIndex);
    PutNumber(object, "left", field.Left);
    PutNumber(object, "bottom", field.Bottom);
    PutNumber(object, "right", field.Right);
    PutNumber(object, "top", field.Top);
    object["value"] = field.Value;
    object["exportValue"] = field.ExportValue;
    PutFlag(object, "checked", field.Checked);
    // Starts as an array so that an empty list is written as []. A default-made value would be
    // null, which FromObject could not take as an array.
    Json options = Json::array();
    for (const QString &option : field.Options) {
        options.push_back(option);
    }
    object["options"] = std::move(options);
    object["selected"] = field.Selected;
    PutFlag(object, "readOnly", field.ReadOnly);
    PutFlag(object, "required", field.Required);
    PutFlag(object, "multiline", field.Multiline);
    PutFlag(object, "password", field.Password);
    PutFlag(object, "editable", field.Editable);
    PutFlag(object, "multiSelect", field.MultiSelect);
    PutFlag(object, "isChoice", field.IsChoice());
    PutFlag(object, "isToggle", field.IsToggle());
    return object;
}

// The length of TypeNames sets the accepted range, 0 to 7: the number 7 is kept, while 8 or -1
// becomes Unknown.
PdfFieldType ReadType(const Json &value)
{
    const auto type = PdfRecordJson::ReadEnum<PdfFieldType>(value, TypeNames);
    const auto number = static_cast<qint32>(type);
    // Only the known types are kept, so a record never holds a value no code path expects.
    return number >= 0 && number < static_cast<qint32>(TypeNames.size()) ? type : PdfFieldType::Unknown;
}

PdfFormField FromObject(const Json &object)
{
    if (!object.is_object()) {
        // Looking up a key in a value that is not an object just finds nothing, so the mismatch is
        // raised here. It uses the library's own exception type, which the callers already catch
        // and translate.
        throw Json::type_error::create(302, "a form field is an object", &object);
    }
    PdfFormField field;
    Read(object, "name", field.Name);
    Read(object, "tooltip", field.Tooltip);
    if (const auto type = object.find("type"); type != object.end()) {
        field.Type = ReadType(*type);
    }
    Read(object, "page", field.Page);
    Read(object, "annotIndex", field.AnnotIndex);
    Read(object, "left", field.Left);
    Read(object, "bottom", field.Bottom);
    Read(object, "right", field.Right);
    Read(object, "top", field.Top);
    Read(object, "value", field.Value);
    Read(object, "exportValue", field.ExportValue);
    Read(object, "checked", field.Checked);
    if (const auto options = object.find("options"); options != object.end()) {
        // Taking the value as an array throws for any other JSON type, null included. The copy it
        // makes lives until the loop ends.
        for (const Json &option : options->get<Json::array_t>()) {
            field.Options.append(option.get<QString>());
        }
    }
    Read(object, "selected", field.Selected);
    Read(object, "readOnly", field.ReadOnly);
    Read(object, "required", field.Required);
    Read(object, "multiline", field.Multiline);
    Read(object, "password", field.Password);
    Read(object, "editable", field.Editable);
    Read(object, "multiSelect", field.MultiSelect);
    return field;
}

core::InvalidDataException InvalidFields()
{
    return core::InvalidDataException(QStringLiteral("The form-field list is not valid."));
}

// Empty text is a syntax error and fails here, whereas the text null parses to a null value and is
// left for the caller to judge.
Json Parse(const QString &json)
{
    try {
        return Json::parse(json.toStdString());
    } catch (const Json::exception &) {
        throw InvalidFields();
    }
}

} // namespace

QString ToJson(const PdfFormField &field)
{
    return QString::fromStdString(ToObject(field).dump());
}

QString ToJson(const std::vector<PdfFormField> &fields)
{
    Json array = Json::array();
    for (const PdfFormField &field : fields) {
        array.push_back(ToObject(field));
    }
    return QString::fromStdString(array.dump());
}

PdfFormField FieldFromJson(const QString &json)
{
    // Parse stands outside the try because it has already translated its own errors. A JSON null
    // fails in FromObject, unlike in ListFromJson.
    const Json object = Parse(json);
    try {
        return FromObject(object);
    } catch (const Json::exception &) {
        throw InvalidFields();
    }
}

std::vector<PdfFormField> ListFromJson(const QString &json)
{
    const Json array = Parse(json);
    if (array.is_null()) {
        return {};
    }
    // This check has to come before the loop: iterating over a JSON object visits its values, so
    // an object holding field objects would otherwise pass for a list.
    if (!array.is_array()) {
        throw InvalidFields();
    }
    // One bad entry fails the whole call; the fields read before it are dropped and no partial
    // list is returned.
    try {
        std::vector<PdfFormField> fields;
        fields.reserve(array.size());
        for (const Json &object : array) {
            fields.push_back(FromObject(object));
        }
        return fields;
    } catch (const Json::exception &) {
        throw InvalidFields();
    }
}

} // namespace quorin::pdfengine::PdfFormJson
