#pragma once

#include "app/Reader/Forms/FormDataValues.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/forms/PdfFormField.h"

#include <vector>

namespace lumivelle::reader::FieldValueRules {

// The caption of a field in messages and box labels: its tooltip, else its name.
[[nodiscard]] QString FieldLabel(const quorin::pdfengine::PdfFormField &field);

// The values a form-data file gets from the widgets, in the order their names are first met. A check box
// gives its export value ("Yes" when it has none) or "Off"; a radio group the export value of its button
// that is on, else "Off"; push buttons, signature fields and unnamed fields give nothing.
[[nodiscard]] FormDataValues FormValues(const std::vector<quorin::pdfengine::PdfFormField> &fields);

// The edits that give the widgets the imported values; a widget that already shows its value, a read-only
// one, or one whose name is not in values gets none.
[[nodiscard]] std::vector<quorin::pdfengine::PdfFieldValueEdit> EditsFor(
    const std::vector<quorin::pdfengine::PdfFormField> &fields, const FormDataValues &values);

// The edits that empty every text field and turn every check box off; radio buttons and choices stay.
[[nodiscard]] std::vector<quorin::pdfengine::PdfFieldValueEdit> ClearEdits(
    const std::vector<quorin::pdfengine::PdfFormField> &fields);

// The fields of one page that Tab visits, in visiting order: the fillable ones (text and choice fields that
// are not read-only), row by row from the top (tops within about 4 points form a row), each row left to
// right.
[[nodiscard]] std::vector<quorin::pdfengine::PdfFormField> TabOrder(
    const std::vector<quorin::pdfengine::PdfFormField> &fields);

// The edit an open value editor makes when it is committed, or none when the value is unchanged.
[[nodiscard]] std::optional<quorin::pdfengine::PdfFieldValueEdit> CommitEdit(
    const quorin::pdfengine::PdfFormField &field, const QString &text, int optionIndex);

} // namespace lumivelle::reader::FieldValueRules
