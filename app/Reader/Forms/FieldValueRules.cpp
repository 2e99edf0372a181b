#include "app/Reader/Forms/FieldValueRules.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::reader::FieldValueRules {

namespace {

using quorin::pdfengine::PdfFieldValueEdit;
using quorin::pdfengine::PdfFormField;
using quorin::pdfengine::writing::PdfFieldType;

PdfFieldValueEdit EditOf(const PdfFormField &field)
{
    PdfFieldValueEdit edit;
    edit.Page = field.Page;
    edit.AnnotIndex = field.AnnotIndex;
    return edit;
}

PdfFieldValueEdit TextEdit(const PdfFormField &field, const QString &text)
{
    PdfFieldValueEdit edit = EditOf(field);
    edit.Text = text;
    return edit;
}

PdfFieldValueEdit CheckedEdit(const PdfFormField &field, bool checked)
{
    PdfFieldValueEdit edit = EditOf(field);
    edit.Checked = checked;
    return edit;
}

PdfFieldValueEdit OptionEdit(const PdfFormField &field, int index)
{
    PdfFieldValueEdit edit = EditOf(field);
    edit.OptionIndex = index;
    return edit;
}

// Off, false (any letter case), 0 and the empty text turn a check box off; anything else turns it on.
bool WantsOn(const QString &value)
{
    return !(value.isEmpty() || value.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0"));
}

std::optional<PdfFieldValueEdit> ChoiceEdit(const PdfFormField &field, const QString &value)
{
    if (value == field.Value) {
        return std::nullopt;
    }
    const qsizetype index = field.Options.indexOf(value);
    if (index >= 0) {
        return OptionEdit(field, int(index));
    }
    return field.Editable ? std::optional(TextEdit(field, value)) : std::nullopt;
}

std::optional<PdfFieldValueEdit> ImportEdit(const PdfFormField &field, const QString &value)
{
    switch (field.Type) {
    case PdfFieldType::CheckBox:
        return WantsOn(value) == field.Checked ? std::nullopt : std::optional(CheckedEdit(field, WantsOn(value)));
    case PdfFieldType::RadioButton:
        return field.Checked || value != field.ExportValue ? std::nullopt : std::optional(CheckedEdit(field, true));
    case PdfFieldType::ComboBox:
    case PdfFieldType::ListBox:
        return ChoiceEdit(field, value);
    case PdfFieldType::Text:
        return value == field.Value ? std::nullopt : std::optional(TextEdit(field, value));
    default:
        return std::nullopt;
    }
}

bool IsFillable(const PdfFormField &field)
{
    return !field.ReadOnly
        && (field.Type == PdfFieldType::Text || field.Type == PdfFieldType::ComboBox
            || field.Type == PdfFieldType::ListBox);
}

// Rows of about 4 points: the top scaled by a quarter, rounded half to even.
double RowOf(const PdfFormField &field)
{
    return std::nearbyint(field.Top * 0.25);
}

} // namespace

QString FieldLabel(const PdfFormField &field)
{
    return field.Tooltip.isEmpty() ? field.Name : field.Tooltip;
}

FormDataValues FormValues(const std::vector<PdfFormField> &fields)
{
    FormDataValues values;
    for (const PdfFormField &field : fields) {
        if (field.Name.isEmpty() || field.Type == PdfFieldType::PushButton || field.Type == PdfFieldType::Signature) {
            continue;
        }
        switch (field.Type) {
        case PdfFieldType::CheckBox:
            values.Set(field.Name,
                !field.Checked                    ? QStringLiteral("Off")
                    : field.ExportValue.isEmpty() ? QStringLiteral("Yes")
                                                  : field.ExportValue);
            break;
        case PdfFieldType::RadioButton:
            if (field.Checked) {
                values.Set(field.Name, field.ExportValue);
            } else if (!values.Contains(field.Name)) {
                values.Set(field.Name, QStringLiteral("Off"));
            }
            break;
        default:
            values.Set(field.Name, field.Value);
            break;
        }
    }
    return values;
}

std::vector<PdfFieldValueEdit> EditsFor(const std::vector<PdfFormField> &fields, const FormDataValues &values)
{
    std::vector<PdfFieldValueEdit> edits;
    for (const PdfFormField &field : fields) {
        const std::optional<QString> value = field.ReadOnly ? std::nullopt : values.Value(field.Name);
        if (!value) {
            continue;
        }
        if (std::optional<PdfFieldValueEdit> edit = ImportEdit(field, *value)) {
            edits.push_back(std::move(*edit));
        }
    }
    return edits;
}

std::vector<PdfFieldValueEdit> ClearEdits(const std::vector<PdfFormField> &fields)
{
    std::vector<PdfFieldValueEdit> edits;
    for (const PdfFormField &field : fields) {
        if (field.ReadOnly) {
            continue;
        }
        if (field.Type == PdfFieldType::Text && !field.Value.isEmpty()) {
            edits.push_back(TextEdit(field, QString()));
        } else if (field.Type == PdfFieldType::CheckBox && field.Checked) {
            edits.push_back(CheckedEdit(field, false));
        }
    }
    return edits;
}

std::vector<PdfFormField> TabOrder(const std::vector<PdfFormField> &fields)
{
    std::vector<PdfFormField> fillable;
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(fillable), IsFillable);
    std::stable_sort(fillable.begin(), fillable.end(), [](const PdfFormField &a, const PdfFormField &b) {
        const double rowA = RowOf(a);
        const double rowB = RowOf(b);
        return rowA != rowB ? rowA > rowB : a.Left < b.Left;
    });
    return fillable;
}

std::optional<PdfFieldValueEdit> CommitEdit(const PdfFormField &field, const QString &text, int optionIndex)
{
    if (!field.IsChoice() || (field.Editable && text != field.Value)) {
        return text == field.Value ? std::nullopt : std::optional(TextEdit(field, text));
    }
    const bool selected = std::find(field.Selected.begin(), field.Selected.end(), optionIndex) != field.Selected.end();
    return optionIndex < 0 || selected ? std::nullopt : std::optional(OptionEdit(field, optionIndex));
}

} // namespace lumivelle::reader::FieldValueRules
