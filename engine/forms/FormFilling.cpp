// Filling one form field and flattening a page, through PDFium's form-fill layer.

#include "engine/forms/FormFields.h"

#include "engine/PdfException.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/marks/MarkAnnotations.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"

namespace quorin::pdfengine::forms {

using native::Pdfium;
using writing::PdfFieldType;

namespace {

PdfException FillFailure(const QString &message)
{
    return PdfException(PdfError::Unknown, message);
}

// The widget being filled, focused in the form layer for as long as this object lives. Dropping the
// focus at the end commits typed text to the field and leaves no focus on a page about to close.
class FocusedWidget
{
public:
    FocusedWidget(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot)
        : m_form(form)
        , m_page(page)
        , m_annot(annot)
    {
        Pdfium::Functions().FORM_SetFocusedAnnot(m_form, m_annot);
    }
    FocusedWidget(const FocusedWidget &) = delete;
    FocusedWidget &operator=(const FocusedWidget &) = delete;
    ~FocusedWidget() { Pdfium::Functions().FORM_ForceToKillFocus(m_form); }

    // Replaces the whole text of the widget.
    void Type(const QString &text) const
    {
        const auto &pdfium = Pdfium::Functions();
        pdfium.FORM_SelectAllText(m_form, m_page);
        pdfium.FORM_ReplaceSelection(m_form, m_page, native::WideArgument(text));
    }

    // Replaces the whole text of a combo box. The form layer keeps a chosen list entry through a plain
    // replacement and then drops the typed text, so the first character goes in as a key press, which
    // tells the combo box that its text is now the user's own.
    void TypeIntoComboBox(const QString &text) const
    {
        const QList<uint> characters = text.toUcs4();
        if (characters.isEmpty() || characters.front() < 0x20) {
            Type(text);
            return;
        }
        const auto &pdfium = Pdfium::Functions();
        constexpr int noModifiers = 0;
        pdfium.FORM_SelectAllText(m_form, m_page);
        pdfium.FORM_OnChar(m_form, m_page, static_cast<int>(characters.front()), noModifiers);
        const qsizetype firstUnits = QChar::requiresSurrogates(characters.front()) ? 2 : 1;
        pdfium.FORM_ReplaceSelection(m_form, m_page, native::WideArgument(text.mid(firstUnits)));
    }

    [[nodiscard]] bool Select(int optionIndex) const
    {
        const auto &pdfium = Pdfium::Functions();
        const int count = pdfium.FPDFAnnot_GetOptionCount(m_form, m_annot);
        return optionIndex >= 0 && optionIndex < count
            && pdfium.FORM_SetIndexSelected(m_form, m_page, optionIndex, 1) != 0;
    }

private:
    native::FPDF_FORMHANDLE m_form;
    native::FPDF_PAGE m_page;
    native::FPDF_ANNOTATION m_annot;
};

// The form layer takes a line break as a carriage return, as a keyboard would send it.
QString TypedText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

// A left click at the middle of the widget, as a user toggling it would make.
void Click(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot)
{
    const auto &pdfium = Pdfium::Functions();
    native::FS_RECTF rect {};
    (void)pdfium.FPDFAnnot_GetRect(annot, &rect);
    const double x = (rect.left + rect.right) / 2.0f;
    const double y = (rect.top + rect.bottom) / 2.0f;
    constexpr int noModifiers = 0;
    pdfium.FORM_OnMouseMove(form, page, noModifiers, x, y);
    pdfium.FORM_OnLButtonDown(form, page, noModifiers, x, y);
    pdfium.FORM_OnLButtonUp(form, page, noModifiers, x, y);
}

// True when the edit was carried out; false when the field cannot take what the edit gives.
bool Fill(
    native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot, const PdfFieldValueEdit &edit)
{
    const auto type = static_cast<PdfFieldType>(Pdfium::Functions().FPDFAnnot_GetFormFieldType(form, annot));
    const bool choice = type == PdfFieldType::ComboBox || type == PdfFieldType::ListBox;
    if (choice && edit.OptionIndex) {
        const FocusedWidget widget(form, page, annot);
        if (!widget.Select(*edit.OptionIndex)) {
            throw FillFailure(QStringLiteral("That choice is not in the list."));
        }
        return true;
    }
    if (type == PdfFieldType::Text && edit.Text) {
        FocusedWidget(form, page, annot).Type(TypedText(*edit.Text));
        return true;
    }
    if (type == PdfFieldType::ComboBox && edit.Text) {
        FocusedWidget(form, page, annot).TypeIntoComboBox(TypedText(*edit.Text));
        return true;
    }
    if ((type == PdfFieldType::CheckBox || type == PdfFieldType::RadioButton) && edit.Checked) {
        // A widget already in the wanted state is left alone: a click could turn it back.
        if ((Pdfium::Functions().FPDFAnnot_IsChecked(form, annot) != 0) != *edit.Checked) {
            Click(form, page, annot);
        }
        Pdfium::Functions().FORM_ForceToKillFocus(form);
        return true;
    }
    return false;
}

// Flattening wraps the page's content in a saved graphics state. With a single content stream PDFium reads
// that stream back to do so, and when it decodes to nothing (PDFium compresses even an empty stream when it
// saves) PDFium takes the stored compressed bytes as the content, which readers see as unknown operators.
// A page that shows no object gets an invisible one, written as a stream of its own, so that the content is
// a list of streams, which PDFium wraps without reading them.
void KeepEmptyContentReadable(native::FPDF_PAGE page)
{
    const auto &pdfium = Pdfium::Functions();
    if (pdfium.FPDFPage_CountObjects(page) > 0) {
        return;
    }
    native::OwnedPageObject nothing(pdfium.FPDFPageObj_CreateNewPath(0, 0));
    if (!nothing) {
        throw FillFailure(QStringLiteral("The page could not be flattened."));
    }
    pdfium.FPDFPath_SetDrawMode(nothing.get(), 0, 0);
    pdfium.FPDFPage_InsertObject(page, nothing.release());
    edits::RegenerateContent(page, QStringLiteral("The page could not be flattened."));
}

} // namespace

void FillField(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, const PdfFieldValueEdit &edit)
{
    if (form == nullptr) {
        throw FillFailure(QStringLiteral("This document has no form."));
    }
    const auto &pdfium = Pdfium::Functions();
    const FormPage inUse(form, page);
    const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, edit.AnnotIndex));
    if (!annot || pdfium.FPDFAnnot_GetSubtype(annot.get()) != Pdfium::AnnotWidget) {
        throw FillFailure(QStringLiteral("The form field was not found."));
    }
    if ((pdfium.FPDFAnnot_GetFormFieldFlags(form, annot.get()) & Pdfium::FieldFlagReadOnly) != 0) {
        throw FillFailure(QStringLiteral("This field is read-only."));
    }
    if (!Fill(form, page, annot.get(), edit)) {
        throw FillFailure(QStringLiteral("This field cannot be filled that way."));
    }
}

void FlattenPage(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page)
{
    if (form != nullptr) {
        // Loading the page into the form layer gives widgets without an appearance stream their own.
        const FormPage inUse(form, page);
    }
    marks::BuildAppearances(page);
    KeepEmptyContentReadable(page);
    if (Pdfium::Functions().FPDFPage_Flatten(page, Pdfium::FlattenForDisplay) == Pdfium::FlattenFail) {
        throw FillFailure(QStringLiteral("The page could not be flattened."));
    }
}

} // namespace quorin::pdfengine::forms
