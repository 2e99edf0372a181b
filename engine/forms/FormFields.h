#pragma once

// Form fields through PDFium's form-fill layer: reading widgets as fields, filling one field, flattening
// a page. Every function here runs with Pdfium::Sync() held by its caller and borrows the handles it is
// given; form is the document's form-fill environment.

#include "engine/edits/PdfPageEdit.h"
#include "engine/forms/PdfFormField.h"
#include "engine/native/PdfiumTypes.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorin::pdfengine::forms {

// Option labels read per choice field; a longer list is cut here.
inline constexpr int MaxFieldOptions = 10000;

// Tells the form layer that a loaded page is in use, and that it is about to close when this object
// goes. Declare it after the page handle, so that it goes first.
class FormPage
{
public:
    FormPage(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page);
    FormPage(const FormPage &) = delete;
    FormPage &operator=(const FormPage &) = delete;
    ~FormPage();

private:
    native::FPDF_FORMHANDLE m_form;
    native::FPDF_PAGE m_page;
};

// A PDFium UTF-16 text read through get(buffer, byte length): the first call asks for the length in
// bytes with its 2-byte terminator; trailing NUL characters are dropped.
[[nodiscard]] QString FormString(const std::function<unsigned long(native::FPDF_WCHAR *, unsigned long)> &get);

// One widget as a field; nothing when PDFium does not see a form field behind the annotation.
[[nodiscard]] std::optional<PdfFormField> ReadField(
    native::FPDF_FORMHANDLE form, native::FPDF_ANNOTATION annot, int pageIndex, int annotIndex);
// The fields of a loaded page in annotation order; other annotations give none.
[[nodiscard]] std::vector<PdfFormField> ReadPageFields(
    native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, int pageIndex);

// Carries out the edit on a loaded page by simulated focus, typing, selection and clicks, as a user of
// the form would. form may be null (the document has no form), which fails. PdfException(Unknown)
// with a sentence for the user when the widget is missing, read-only, or cannot take the value given.
void FillField(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, const PdfFieldValueEdit &edit);

// Turns the page's form fields and annotations into ordinary page content; form may be null. Widgets
// and annotations get their appearance streams first, so that none is lost for want of one.
void FlattenPage(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page);

} // namespace quorin::pdfengine::forms
