/*
 * Turns typed page ranges into sorted zero-based page indices. TryParse splits the text,
 * ParsePiece reads each piece as a one-based span, and the bounds are checked only afterwards, in
 * TryParse. The pages gather in a set and reach the caller's vector only once every piece has
 * passed.
 */
#include "engine/PdfPageRange.h"

#include <QRegularExpression>

#include <limits>
#include <optional>
#include <set>

namespace quorin::pdfengine {

namespace {

constexpr char16_t enDash = u'\u2013';

// One or more ASCII digits and nothing else, within a signed 32-bit integer.
std::optional<int> ParseNumber(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value never exceeds ten times the int maximum plus 9 and
        // cannot overflow 64 bits.
        if (value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int>(value);
}

struct PageSpan {
    int Start;
    int End;
};

std::optional<PageSpan> ParsePiece(QStringView piece, int pageCount)
{
    // Only the first dash splits: "1-2-3" leaves "2-3" as the end, which ParseNumber rejects.
    qsizetype dash = -1;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] == QLatin1Char('-') || piece[i] == QChar(enDash)) {
            dash = i;
            break;
        }
    }
    if (dash < 0) {
        const std::optional<int> page = ParseNumber(piece);
        return page ? std::optional<PageSpan>(PageSpan{*page, *page}) : std::nullopt;
    }
    const QStringView before = piece.left(dash).trimmed();
    const QStringView after = piece.mid(dash + 1).trimmed();
    // An open side takes the document's edge: of 10 pages, "-3" is 1 to 3 and "7-" is 7 to 10.
    const std::optional<int> start = before.isEmpty() ? std::optional<int>(1) : ParseNumber(before);
    const std::optional<int> end = after.isEmpty() ? std::optional<int>(pageCount) : ParseNumber(after);
    if (!start || !end) {
        return std::nullopt;
    }
    return PageSpan{*start, *end};
}

} // namespace

bool PdfPageRange::TryParse(const QString &text, int pageCount, std::vector<int> &indices)
{
    indices.clear();
    if (text.trimmed().isEmpty()) {
        return false;
    }
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    std::set<int> pages;
    for (const QString &raw : text.split(separators)) {
        const QStringView piece = QStringView(raw).trimmed();
        // Stray separators are harmless: "1,,3" reads as "1,3".
        if (piece.isEmpty()) {
            continue;
        }
        const std::optional<PageSpan> span = ParsePiece(piece, pageCount);
        // With pageCount 0, "-" gives 1 to 0 and fails here.
        if (!span || span->Start <= 0 || span->End > pageCount || span->End < span->Start) {
            return false;
        }
        // Overlaps merge in the set: "3-5,4" gives 2, 3, 4.
        for (int page = span->Start; page <= span->End; ++page) {
            pages.insert(page - 1);
        }
    }
    if (pages.empty()) {
        return false;
    }
    indices.assign(pages.begin(), pages.end());
    return true;
}

} // namespace quorin::pdfengine
