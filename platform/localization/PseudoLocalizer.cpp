/*
 * Rewrites a text in one pass: characters outside braces get accented look-alikes while letters
 * are counted, and characters inside braces are copied as they are. The count then decides how
 * much filler goes before the closing bracket. An empty text comes out as the bracket pair alone.
 */
#include "platform/localization/PseudoLocalizer.h"

#include <cmath>

namespace quorin::localization::PseudoLocalizer {

namespace {

// Position i of plain is replaced by position i of accented.
constexpr char16_t plain[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char16_t accented[] = u"\u00E0\u0180\u00E7\u0111\u00E9\u0192\u011D\u0125\u00EE\u0135\u0137\u013A\u0271"
                                u"\u00F1\u00F6\u00FE\u01EB\u0155\u0161\u0163\u00FB\u1E7D\u0175\u1E8B\u00FD\u017E"
                                u"\u00C0\u0181\u00C7\u0110\u00C9\u0191\u011C\u0124\u00CE\u0134\u0136\u0139\u1E40"
                                u"\u00D1\u00D6\u00DE\u01EA\u0154\u0160\u0162\u00DB\u1E7C\u0174\u1E8A\u00DD\u017D";
// 52 letters plus the terminating null; an uneven edit of the two arrays would shift the pairs
// that Accent matches by position.
static_assert(std::size(plain) == 53 && std::size(accented) == 53);

constexpr QChar openBracket(u'\uFF3B');
constexpr QChar closeBracket(u'\uFF3D');
constexpr QChar fillers[] = {QChar(u'\u00B7'), QChar(u'~')};

QChar Accent(QChar c)
{
    for (std::size_t i = 0; i + 1 < std::size(plain); ++i) {
        if (c.unicode() == plain[i]) {
            return QChar(accented[i]);
        }
    }
    return c;
}

} // namespace

QString Transform(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2 + 2);
    out += openBracket;
    int depth = 0;
    int letters = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            // Nested braces are counted, so copying stays verbatim until the outermost one closes.
            // A "}" at depth 0 is ordinary text and leaves the depth alone.
            ++depth;
        }
        if (depth > 0) {
            out += c;
            if (c == QLatin1Char('}')) {
                --depth;
            }
            continue;
        }
        out += Accent(c);
        // Counts letters of any script, including those Accent leaves unchanged, but not digits,
        // spaces or placeholder contents. "Save {0}" has 4 letters, so ceiling(1.4) = 2 fillers
        // follow.
        if (c.isLetter()) {
            ++letters;
        }
    }
    // ceiling(letters × 0.35) in double arithmetic, as other producers of this pseudo culture compute it,
    // so padded texts have the same length everywhere.
    const auto padding = static_cast<int>(std::ceil(letters * 0.35));
    for (int i = 0; i < padding; ++i) {
        out += fillers[i % 2];
    }
    out += closeBracket;
    return out;
}

} // namespace quorin::localization::PseudoLocalizer
