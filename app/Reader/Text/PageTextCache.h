#pragma once

#include "engine/PdfPageText.h"

#include <map>
#include <optional>

namespace lumivelle::reader {

// The characters of the pages a text selection touched, kept while they may still be needed: beyond
// MaxPages entries, a new entry first drops every page outside the selection's page span.
class PageTextCache
{
public:
    static constexpr int MaxPages = 64;

    // The cached text of a page, or null.
    [[nodiscard]] const quorin::pdfengine::PdfPageText *Find(int page) const;
    // Keeps text under page (replacing any entry); keep is the selection's page span, none without one.
    const quorin::pdfengine::PdfPageText &Store(
        int page, quorin::pdfengine::PdfPageText text, std::optional<std::pair<int, int>> keep);
    [[nodiscard]] int Count() const { return static_cast<int>(m_texts.size()); }

private:
    std::map<int, quorin::pdfengine::PdfPageText> m_texts;
};

} // namespace lumivelle::reader
