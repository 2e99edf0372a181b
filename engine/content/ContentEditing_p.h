#pragma once

// The content-object operations behind PdfDocument::GetContentObjects, TextEditMode and Apply. Every
// function here runs with Pdfium::Sync() held by its caller and borrows the handles it is given.

#include "engine/content/PdfContentObject.h"
#include "engine/content/PdfTextEditMode.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/native/PdfiumTypes.h"

#include <QString>

#include <unordered_set>
#include <vector>

namespace quorin::pdfengine::content {

// The font's base name without a subset prefix ("ABCDEF+Helvetica" is "Helvetica"); empty when PDFium
// has none or an implausibly long one.
[[nodiscard]] QString FontName(native::FPDF_FONT font);

// The text of one text object as PDFium extracts it; empty without a text page.
[[nodiscard]] QString ObjectText(native::FPDF_PAGEOBJECT object, native::FPDF_TEXTPAGE textPage);

// The page's first limit top-level objects; objects that cannot be fetched or measured are left out
// but use up their index.
[[nodiscard]] std::vector<PdfContentObject> ListObjects(native::FPDF_PAGE page, native::FPDF_TEXTPAGE textPage,
                                                        int limit);

// The UTF-16 units a page shows in one font.
using LetterSet = std::unordered_set<char16_t>;

void AddLetters(LetterSet &letters, const QString &text);

// How text could replace the text of an object whose font shows letters on the page: in place when
// the font has every letter (or, not being embedded, can borrow any Latin-1 letter from the viewer's
// font), in Helvetica when the text is Latin-1, else not at all.
[[nodiscard]] PdfTextEditMode ModeFor(const LetterSet &letters, bool fontEmbedded, const QString &text);

// The same test for an object of a loaded page, with letters from all its text objects.
[[nodiscard]] PdfTextEditMode ModeOnPage(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT object,
                                         const QString &text);

// Carries out one content edit on a loaded page.
void ApplyContent(const edits::EditedPage &page, const PdfContentEdit &edit);

} // namespace quorin::pdfengine::content
