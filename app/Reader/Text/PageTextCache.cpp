/*
 * Looks up and stores page texts in an ordered map. References handed out survive later inserts
 * but not the removal of their page in Store.
 */
#include "app/Reader/Text/PageTextCache.h"

namespace lumivelle::reader {

using quorin::pdfengine::PdfPageText;

const PdfPageText *PageTextCache::Find(int page) const
{
    const auto found = m_texts.find(page);
    return found == m_texts.end() ? nullptr : &found->second;
}

const PdfPageText &PageTextCache::Store(int page, PdfPageText text, std::optional<std::pair<int, int>> keep)
{
    // Checked before the insert: 64 entries may grow to 65, and the next call prunes. A span wider
    // than the limit is kept whole.
    if (Count() > MaxPages) {
        std::erase_if(m_texts,
            [&keep](const auto &entry) { return !keep || entry.first < keep->first || entry.first > keep->second; });
    }
    return m_texts.insert_or_assign(page, std::move(text)).first->second;
}

} // namespace lumivelle::reader
