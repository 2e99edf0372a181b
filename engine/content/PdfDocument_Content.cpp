// PdfDocument's content-object queries: the objects of a page and how their text can be changed.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/content/ContentEditing_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <algorithm>
#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

std::vector<PdfContentObject> PdfDocument::GetContentObjects(int pageIndex) const
{
    // Declared first so that it is released last: the text page closes, then the page, both while
    // the lock is still held. The returned list holds copies and outlives them.
    const std::scoped_lock lock(Pdfium::Sync());
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    const native::TextPageHandle textPage(Pdfium::Functions().FPDFText_LoadPage(page.get()));
    return content::ListObjects(page.get(), textPage.get(), MaxContentObjects);
}

PdfTextEditMode PdfDocument::TextEditMode(int pageIndex, int index, const QString &text) const
{
    // The lock is taken and released inside this call; the rest works on the copied list. Objects
    // beyond MaxContentObjects are not in it, so asking for one throws below.
    const std::vector<PdfContentObject> objects = GetContentObjects(pageIndex);
    // Matches the stored index because ListObjects may leave objects out, which makes list
    // positions differ from page indexes.
    const auto target = std::find_if(objects.begin(), objects.end(), [&](const PdfContentObject &object) {
        return object.Index == index && object.Kind == QStringLiteral("text");
    });
    if (target == objects.end()) {
        throw PdfException(PdfError::Unknown, QStringLiteral("That text is no longer on the page."));
    }
    content::LetterSet letters;
    for (const PdfContentObject &object : objects) {
        if (object.Kind == QStringLiteral("text") && object.FontName == target->FontName) {
            content::AddLetters(letters, object.Text);
        }
    }
    return content::ModeFor(letters, target->FontEmbedded, text);
}

} // namespace quorin::pdfengine
