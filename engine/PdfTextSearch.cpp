#include "engine/PdfTextSearch.h"

#include "engine/PdfDocument_p.h"

namespace quorin::pdfengine::PdfTextSearch {

namespace {

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool IsHyphen(QChar c)
{
    return c == QLatin1Char('-') || c.unicode() == 0x2010 || c.unicode() == 0x2011;
}

constexpr char16_t softHyphen = 0x00AD;

// The case-folded form of c. Of the ASCII letters only A to Z fold, and they fold to a to z: most page
// text is ASCII, so that answer skips the library's lookup.
QChar FoldCase(QChar c)
{
    if (c.unicode() < 0x80) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
    }
    return c.toCaseFolded();
}

// Text as it is compared, with the index of the page character each of its characters comes from.
struct Folded {
    QString Text;
    std::vector<int> Source;

    void Append(QChar c, int source, bool matchCase)
    {
        Text.append(matchCase ? c : FoldCase(c));
        Source.push_back(source);
    }
};

// The index after the white space that starts at i, and whether a line break is in it.
std::pair<qsizetype, bool> SkipWhite(const QString &text, qsizetype i)
{
    bool lineBreak = false;
    while (i < text.size() && text.at(i).isSpace()) {
        lineBreak = lineBreak || IsLineBreak(text.at(i));
        ++i;
    }
    return {i, lineBreak};
}

Folded Fold(const QString &text, bool matchCase)
{
    Folded folded;
    // Folding never lengthens the text except at a ligature, so this is nearly always the final size.
    folded.Text.reserve(text.size());
    folded.Source.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() == softHyphen || IsMarkedHyphen(c.unicode())) {
            ++i; // PDFium marks a hyphen at a line end, and joins the lines of the word itself
        } else if (IsHyphen(c) && SkipWhite(text, i + 1).second) {
            i = SkipWhite(text, i + 1).first; // the two pieces of a word broken at the line end
        } else if (c.isSpace()) {
            folded.Append(QLatin1Char(' '), int(i), matchCase);
            i = SkipWhite(text, i).first;
        } else if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) {
            for (const QChar letter : c.decomposition()) {
                folded.Append(letter, int(i), matchCase);
            }
            ++i;
        } else {
            folded.Append(c, int(i), matchCase);
            ++i;
        }
    }
    return folded;
}

} // namespace

std::vector<Span> FindAll(const QString &pageText, const QString &query, bool matchCase)
{
    const QString needle = Fold(query, matchCase).Text;
    std::vector<Span> spans;
    if (needle.isEmpty()) {
        return spans;
    }
    const Folded haystack = Fold(pageText, matchCase);
    for (qsizetype at = haystack.Text.indexOf(needle); at >= 0;
         at = haystack.Text.indexOf(needle, at + needle.size())) {
        const int first = haystack.Source[size_t(at)];
        const int last = haystack.Source[size_t(at + needle.size() - 1)];
        spans.push_back({first, last - first + 1});
    }
    return spans;
}

} // namespace quorin::pdfengine::PdfTextSearch
