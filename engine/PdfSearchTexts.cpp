/*
 * Keeps page texts within a byte budget; the first text kept for a page stays.
 */
#include "engine/PdfSearchTexts.h"

namespace quorin::pdfengine {

const QString *PdfSearchTexts::Find(int page) const
{
    const auto found = m_pages.find(page);
    return found != m_pages.end() ? &found->second : nullptr;
}

void PdfSearchTexts::Keep(int page, const QString &text)
{
    const qsizetype bytes = text.size() * qsizetype(sizeof(QChar));
    // A text too big for the remaining room is skipped, but a shorter one may still fit later.
    if (m_bytes + bytes > MaxBytes || m_pages.contains(page)) {
        return;
    }
    m_pages.emplace(page, text);
    m_bytes += bytes;
}

} // namespace quorin::pdfengine
