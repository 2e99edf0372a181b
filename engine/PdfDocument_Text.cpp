// Rendering, page text and search.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfSearchTexts.h"
#include "engine/PdfTextSearch.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

constexpr std::uint32_t opaqueWhite = 0xFFFFFFFF;
// A character continues the last highlight rectangle when the bottoms differ by less than this part
// of the character's own height; horizontal distance does not matter, so a wrapped occurrence gets a
// second rectangle.
constexpr double sameLineShare = 0.6;

// The text page of a loaded page and its number of characters (0 without a text page). The PDFium lock
// must be held.
struct LoadedText {
    native::TextPageHandle Page;
    int Count = 0;
};

LoadedText LoadText(const native::PageHandle &page)
{
    const auto &pdfium = Pdfium::Functions();
    native::TextPageHandle textPage(pdfium.FPDFText_LoadPage(page.get()));
    const int count = textPage ? pdfium.FPDFText_CountChars(textPage.get()) : 0;
    return {std::move(textPage), count};
}

int NormalizedTurns(int quarterTurns)
{
    return ((quarterTurns % 4) + 4) % 4;
}

// All n characters of a text page as PDFium gives them, read with a buffer of n + 1 units as PDFium asks.
// Units PDFium does not write stay zero. Returns the number of units PDFium reports, terminator included.
int ReadRawText(native::FPDF_TEXTPAGE textPage, int count, QString &text)
{
    text = QString(static_cast<qsizetype>(count) + 1, QChar(0));
    return Pdfium::Functions().FPDFText_GetText(textPage, 0, count, reinterpret_cast<unsigned short *>(text.data()));
}

// All n characters of a text page, marked hyphens made plain (one unit for one, so indexes keep matching
// the boxes). Returns the number of units PDFium reports, terminator included.
int ReadAllText(native::FPDF_TEXTPAGE textPage, int count, QString &text)
{
    const int written = ReadRawText(textPage, count, text);
    for (QChar &c : text) {
        if (IsMarkedHyphen(c.unicode())) {
            c = QLatin1Char('-');
        }
    }
    return written;
}

// The highlight rectangles of the characters start .. start + count - 1, one per line.
std::vector<PdfRect> Boxes(native::FPDF_TEXTPAGE textPage, int start, int count)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<PdfRect> rects;
    for (int index = start; index < start + count; ++index) {
        double left = 0;
        double right = 0;
        double bottom = 0;
        double top = 0;
        if (pdfium.FPDFText_GetCharBox(textPage, index, &left, &right, &bottom, &top) == 0
            || (right - left <= 0 && top - bottom <= 0)) {
            continue;
        }
        if (!rects.empty() && (top - bottom) * sameLineShare > std::abs(rects.back().Bottom - bottom)) {
            PdfRect &last = rects.back();
            last = PdfRect{std::min(last.Left, left), std::min(last.Bottom, bottom), std::max(last.Right, right),
                           std::max(last.Top, top)};
        } else {
            rects.push_back(PdfRect{left, bottom, right, top});
        }
    }
    return rects;
}

// A page's text as a search reads it: the marks on line-end hyphens kept, indexes matching the character
// boxes. The PDFium lock must be held.
QString SearchText(const LoadedText &loaded)
{
    QString text;
    if (loaded.Count > 0) {
        (void)ReadRawText(loaded.Page.get(), loaded.Count, text);
        text.truncate(loaded.Count);
    }
    return text;
}

// Appends the hits of one page; returns false once the hit limit is reached. The page text is matched as
// a reader reads it (words joined across line-end hyphens), so that marking every hit for redaction marks
// every piece of every occurrence. A page whose text is kept in texts is loaded only when it has a hit,
// for the hit's boxes. The PDFium lock must be held.
bool SearchPage(const PdfDocument::Impl &document, int pageIndex, const QString &query, bool matchCase,
    PdfSearchTexts *texts, std::vector<PdfSearchHit> &hits)
{
    native::PageHandle page;
    std::optional<LoadedText> loaded;
    const auto load = [&] {
        page = document.LoadPage(pageIndex);
        loaded.emplace(LoadText(page));
    };
    const QString *kept = texts != nullptr ? texts->Find(pageIndex) : nullptr;
    QString text;
    if (kept != nullptr) {
        text = *kept;
    } else {
        load();
        text = SearchText(*loaded);
        if (texts != nullptr) {
            texts->Keep(pageIndex, text);
        }
    }
    for (const PdfTextSearch::Span &span : PdfTextSearch::FindAll(text, query, matchCase)) {
        if (!loaded) {
            load();
        }
        hits.push_back(PdfSearchHit{pageIndex, Boxes(loaded->Page.get(), span.Start, span.Count)});
        if (hits.size() >= static_cast<std::size_t>(PdfDocument::MaxSearchHits)) {
            return false;
        }
    }
    return true;
}

void CheckRenderSize(int width, int height)
{
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > PdfDocument::MaxRenderPixels) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("width"),
                                                QStringLiteral("Render size is out of range."));
    }
}

} // namespace

QByteArray PdfDocument::RenderBgra(int pageIndex, int width, int height, int quarterTurns) const
{
    CheckRenderSize(width, height);
    // PDFium draws straight into the result; the cap above keeps it within 400,000,000 bytes.
    QByteArray pixels(static_cast<qsizetype>(width) * height * 4, Qt::Uninitialized);
    RenderBgraInto(pageIndex, width, height, quarterTurns, pixels.data());
    return pixels;
}

void PdfDocument::RenderBgraInto(int pageIndex, int width, int height, int quarterTurns, char *pixels) const
{
    CheckRenderSize(width, height);
    const int turns = NormalizedTurns(quarterTurns);

    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    const native::BitmapHandle bitmap(
        pdfium.FPDFBitmap_CreateEx(width, height, Pdfium::BitmapBgra, pixels, width * 4));
    if (!bitmap) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Could not create the page bitmap."));
    }
    pdfium.FPDFBitmap_FillRect(bitmap.get(), 0, 0, width, height, opaqueWhite);
    pdfium.FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, width, height, turns, Pdfium::RenderAnnotations);
    m_impl->DrawForm(page.get(), bitmap.get(), width, height, turns);
}

QString PdfDocument::GetPageText(int pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    const LoadedText loaded = LoadText(page);
    const int count = loaded.Count;
    if (count <= 0) {
        return {};
    }
    QString text;
    const int written = ReadAllText(loaded.Page.get(), count, text);
    if (written < 2) {
        return {};
    }
    text.truncate(std::min<qsizetype>(written - 1, count));
    return text;
}

PdfPageText PdfDocument::GetPageCharacters(int pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    const LoadedText loaded = LoadText(page);
    const native::TextPageHandle &textPage = loaded.Page;
    const int count = loaded.Count;
    if (count <= 0) {
        return PdfPageText::Empty();
    }
    PdfPageText result;
    (void)ReadAllText(textPage.get(), count, result.Text);
    result.Text.truncate(count); // Text and Boxes share their indexes
    result.Boxes.resize(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        native::FS_RECTF box{};
        if (pdfium.FPDFText_GetLooseCharBox(textPage.get(), index, &box) != 0 && box.right > box.left) {
            result.Boxes[static_cast<std::size_t>(index)] =
                PdfRect{box.left, std::min(box.top, box.bottom), box.right, std::max(box.top, box.bottom)};
        }
    }
    return result;
}

PdfSearchResult PdfDocument::Search(
    const QString &query, bool matchCase, std::stop_token stop, PdfSearchTexts *texts, PdfSearchPages pages) const
{
    const int pageCount = PageCount();
    const int last = pages.Last < 0 ? pageCount - 1 : pages.Last;
    if (pages.First < 0 || pages.First > pageCount) {
        throw PdfException::PageNotFound(pages.First);
    }
    if (last >= pageCount) {
        throw PdfException::PageNotFound(last);
    }
    PdfSearchResult result;
    if (query.isEmpty()) {
        return result;
    }
    for (int pageIndex = pages.First; pageIndex <= last; ++pageIndex) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        // The lock is taken per page so that other requests can run between pages of a long search.
        const std::scoped_lock lock(Pdfium::Sync());
        if (!SearchPage(*m_impl, pageIndex, query, matchCase, texts, result.Hits)) {
            result.Truncated = true;
            return result;
        }
    }
    return result;
}

} // namespace quorin::pdfengine
