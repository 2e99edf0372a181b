/*
 * Sorts field types into those with an option list and those with a checked state; other types are
 * neither.
 */
#include "engine/forms/PdfFormField.h"

namespace quorin::pdfengine {

using writing::PdfFieldType;

bool PdfFormField::IsChoice() const noexcept
{
    return Type == PdfFieldType::ComboBox || Type == PdfFieldType::ListBox;
}

bool PdfFormField::IsToggle() const noexcept
{
    return Type == PdfFieldType::CheckBox || Type == PdfFieldType::RadioButton;
}

} // namespace quorin::pdfengine
