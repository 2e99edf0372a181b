/*
 * Turns the widgets of a loaded page into PdfFormField records by querying PDFium. ReadPageFields
 * announces the page to the form layer through a FormPage, walks the annotations and hands each
 * widget to ReadField. There the type is settled early, because the flags, the checked state and
 * the options are read according to it. Texts come through FormString, which adapts PDFium's
 * buffer-and-length calls to a QString.
 */
#include "engine/forms/FormFields.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"

#include <algorithm>

namespace quorin::pdfengine::forms {

using native::Pdfium;
using writing::PdfFieldType;

namespace {

bool Has(int flags, int flag)
{
    return (flags & flag) != 0;
}

using FormText
    = unsigned long (*)(native::FPDF_FORMHANDLE, native::FPDF_ANNOTATION, native::FPDF_WCHAR *, unsigned long);

// Serves the getters that share the FormText signature; an option label also needs an index, so
// ReadOptions calls FormString itself.
QString FieldText(FormText read, native::FPDF_FORMHANDLE form, native::FPDF_ANNOTATION annot)
{
    return FormString(
        [&](native::FPDF_WCHAR *buffer, unsigned long length) { return read(form, annot, buffer, length); });
}

// Needs field.Type to be set already. PDF gives the higher flag bits a meaning per field type, so
// each of them counts only for the type that defines it; read-only and required hold for all
// types.
void ReadFlags(PdfFormField &field, int flags)
{
    field.ReadOnly = Has(flags, Pdfium::FieldFlagReadOnly);
    field.Required = Has(flags, Pdfium::FieldFlagRequired);
    const bool text = field.Type == PdfFieldType::Text;
    field.Multiline = text && Has(flags, Pdfium::FieldFlagMultiline);
    field.Password = text && Has(flags, Pdfium::FieldFlagPassword);
    field.Editable = field.Type == PdfFieldType::ComboBox && Has(flags, Pdfium::FieldFlagComboEdit);
    field.MultiSelect = field.Type == PdfFieldType::ListBox && Has(flags, Pdfium::FieldFlagMultiSelect);
}

void ReadOptions(PdfFormField &field, native::FPDF_FORMHANDLE form, native::FPDF_ANNOTATION annot)
{
    const auto &pdfium = Pdfium::Functions();
    // A failed count is -1, which passes through min and leaves the loop without a turn. A list of
    // 12000 options is read up to index 9999.
    const int count = std::min(pdfium.FPDFAnnot_GetOptionCount(form, annot), MaxFieldOptions);
    for (int index = 0; index < count; ++index) {
        field.Options.append(FormString([&](native::FPDF_WCHAR *buffer, unsigned long length) {
            return pdfium.FPDFAnnot_GetOptionLabel(form, annot, index, buffer, length);
        }));
        // The index is the same one under which the label was appended, so Selected points into
        // Options; a selected entry beyond the cut is not reported.
        if (pdfium.FPDFAnnot_IsOptionSelected(form, annot, index) != 0) {
            field.Selected.push_back(index);
        }
    }
}

} // namespace

FormPage::FormPage(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page)
    : m_form(form)
    , m_page(page)
{
    Pdfium::Functions().FORM_OnAfterLoadPage(m_page, m_form);
}

FormPage::~FormPage()
{
    Pdfium::Functions().FORM_OnBeforeClosePage(m_page, m_form);
}

QString FormString(const std::function<unsigned long(native::FPDF_WCHAR *, unsigned long)> &get)
{
    QString text = native::ReadWideString(
        [&](void *buffer, unsigned long length) { return get(static_cast<native::FPDF_WCHAR *>(buffer), length); });
    // Only the end is trimmed, in a loop because several NULs may follow the text: "Ab" with two
    // of them becomes "Ab".
    while (text.endsWith(QChar(u'\0'))) {
        text.chop(1);
    }
    return text;
}

std::optional<PdfFormField> ReadField(
    native::FPDF_FORMHANDLE form, native::FPDF_ANNOTATION annot, int pageIndex, int annotIndex)
{
    const auto &pdfium = Pdfium::Functions();
    const int type = pdfium.FPDFAnnot_GetFormFieldType(form, annot);
    // PDFium answers -1 when there is no form field and 0 for an unknown type; both give no
    // record.
    if (type <= 0) {
        return std::nullopt;
    }
    native::FS_RECTF rect {};
    (void)pdfium.FPDFAnnot_GetRect(annot, &rect); // a widget without a rectangle is still a field, at 0
    PdfFormField field;
    field.Name = FieldText(pdfium.FPDFAnnot_GetFormFieldName, form, annot);
    field.Tooltip = FieldText(pdfium.FPDFAnnot_GetFormFieldAlternateName, form, annot);
    // The cast relies on PdfFieldType numbering its members as PDFium does. Types above the
    // signature are still fields and are kept as Unknown.
    field.Type = type <= Pdfium::FieldSignature ? static_cast<PdfFieldType>(type) : PdfFieldType::Unknown;
    field.Page = pageIndex;
    field.AnnotIndex = annotIndex;
    // A PDF rectangle may name any two opposite corners, so they are sorted here: left 200 and
    // right 100 become Left 100 and Right 200.
    field.Left = std::min(rect.left, rect.right);
    field.Right = std::max(rect.left, rect.right);
    field.Bottom = std::min(rect.bottom, rect.top);
    field.Top = std::max(rect.bottom, rect.top);
    field.Value = FieldText(pdfium.FPDFAnnot_GetFormFieldValue, form, annot);
    ReadFlags(field, pdfium.FPDFAnnot_GetFormFieldFlags(form, annot));
    if (field.IsToggle()) {
        field.Checked = pdfium.FPDFAnnot_IsChecked(form, annot) != 0;
        field.ExportValue = FieldText(pdfium.FPDFAnnot_GetFormFieldExportValue, form, annot);
    }
    if (field.IsChoice()) {
        ReadOptions(field, form, annot);
    }
    return field;
}

std::vector<PdfFormField> ReadPageFields(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, int pageIndex)
{
    const auto &pdfium = Pdfium::Functions();
    // Must live through the whole loop; it goes on return, while the caller still holds the page
    // open.
    const FormPage inUse(form, page);
    std::vector<PdfFormField> fields;
    const int count = pdfium.FPDFPage_GetAnnotCount(page);
    // The index counts other annotations too, since FillField looks the widget up by it: a link
    // followed by two widgets gives AnnotIndex 1 and 2, not 0 and 1.
    for (int index = 0; index < count; ++index) {
        const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, index));
        if (!annot || pdfium.FPDFAnnot_GetSubtype(annot.get()) != Pdfium::AnnotWidget) {
            continue;
        }
        if (std::optional<PdfFormField> field = ReadField(form, annot.get(), pageIndex, index)) {
            fields.push_back(std::move(*field));
        }
    }
    return fields;
}

} // namespace quorin::pdfengine::forms
