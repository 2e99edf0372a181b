// Text-layout analysis of a page.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/layout/PdfLayoutBuilder.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <algorithm>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// Besides the hyphens PDFium marks, the text may hold soft hyphens; the analysis rejoins broken words
// only at a plain hyphen-minus.
QChar LayoutCharacter(unsigned int unicode)
{
    // The result is one UTF-16 unit for each PDFium character, so the characters keep PDFium's
    // indexes.
    const auto unit = static_cast<char16_t>(unicode);
    if (IsMarkedHyphen(unit) || unit == 0x00AD) {
        return QLatin1Char('-');
    }
    return QChar(unit);
}

// Copies the characters in PDFium's index order; a null text page gives an empty list. The caller
// holds the PDFium lock.
std::vector<PdfLayoutChar> LayoutCharacters(native::FPDF_TEXTPAGE textPage)
{
    const auto &pdfium = Pdfium::Functions();
    const int count = textPage != nullptr ? pdfium.FPDFText_CountChars(textPage) : 0;
    std::vector<PdfLayoutChar> chars;
    // A negative count cast to size_t would ask for an enormous reservation, so it is raised to 0
    // first; the loop then does not run either.
    chars.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        PdfLayoutChar c{LayoutCharacter(pdfium.FPDFText_GetUnicode(textPage, index)), PdfRect{},
                        pdfium.FPDFText_GetFontSize(textPage, index)};
        native::FS_RECTF box{};
        // A character without a box of positive width keeps the default PdfRect but is still
        // appended, so its text is not lost.
        if (pdfium.FPDFText_GetLooseCharBox(textPage, index, &box) != 0 && box.right > box.left) {
            c.Box = PdfRect{box.left, std::min(box.top, box.bottom), box.right, std::max(box.top, box.bottom)};
        }
        chars.push_back(c);
    }
    return chars;
}

} // namespace

PdfPageLayout PdfDocument::GetPageLayout(int pageIndex) const
{
    std::vector<PdfLayoutChar> chars;
    float width = 0;
    float height = 0;
    {
        // The block ends the lock before the analysis, which needs only the copied values. Locals
        // die in reverse order, so the text page closes before its page, and both while the lock
        // is held.
        const std::scoped_lock lock(Pdfium::Sync());
        const auto &pdfium = Pdfium::Functions();
        const native::PageHandle page = m_impl->LoadPage(pageIndex);
        const native::TextPageHandle textPage(pdfium.FPDFText_LoadPage(page.get()));
        width = pdfium.FPDF_GetPageWidthF(page.get());
        height = pdfium.FPDF_GetPageHeightF(page.get());
        chars = LayoutCharacters(textPage.get());
    }
    return PdfLayoutBuilder::Build(pageIndex, width, height, chars);
}

} // namespace quorin::pdfengine
