#pragma once

#include <QString>

#include <unordered_map>

namespace quorin::pdfengine {

// The text of a document's pages as a search reads them, kept after a page is first searched, so that a
// later search reads no text from PDFium for the pages where it finds nothing. Only for a document that
// does not change while the texts are kept (a worker's open documents never do). Bounded: once MaxBytes
// of text are kept, further pages are read afresh every time.
//
// Not thread-safe: one search at a time.
class PdfSearchTexts
{
public:
    static constexpr qsizetype MaxBytes = qsizetype(64) << 20;

    // The kept text of page, or null.
    [[nodiscard]] const QString *Find(int page) const;
    // Keeps text as page's while there is room.
    void Keep(int page, const QString &text);

private:
    std::unordered_map<int, QString> m_pages;
    qsizetype m_bytes = 0;
};

} // namespace quorin::pdfengine
