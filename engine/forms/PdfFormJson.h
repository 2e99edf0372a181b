#pragma once

#include "engine/forms/PdfFormField.h"

#include <QString>

#include <vector>

// The JSON form in which form fields travel from the worker to the application: an array of objects
// with the keys "name", "tooltip", "type", "page", "annotIndex", "left", "bottom", "right", "top",
// "value", "exportValue", "checked", "options", "selected", "readOnly", "required", "multiline",
// "password", "editable", "multiSelect", "isChoice", "isToggle", in this order. Texts and lists are
// always written, even when empty; numbers equal to 0 and false flags are left out; the type is its
// member name ("CheckBox"). The two computed keys are written as true when they hold and ignored when
// reading. Reading starts from the record's defaults, accepts the type by name or number (a number
// outside the known types reads as Unknown) and ignores unknown keys.
namespace quorin::pdfengine::PdfFormJson {

[[nodiscard]] QString ToJson(const PdfFormField &field);
[[nodiscard]] QString ToJson(const std::vector<PdfFormField> &fields);

// Throw InvalidDataException when the text is not a field (an object) or a field list (an array of
// them); the JSON null is an empty list.
[[nodiscard]] PdfFormField FieldFromJson(const QString &json);
[[nodiscard]] std::vector<PdfFormField> ListFromJson(const QString &json);

} // namespace quorin::pdfengine::PdfFormJson
