/*
 * Turns the text of one block into spans, each with the format it is drawn in, and reads the
 * colours and attributes that inline tags carry. InlineParser moves one position through the text
 * and tries its rules in a fixed order. Text gathers in m_current under m_format, and Emit turns
 * it into a span before the format changes. Opened tags and markers share one stack that keeps the
 * format to return to, so only the innermost can be closed. What no rule accepts stays in the text
 * as ordinary characters.
 */
#include "engine/creation/TextPdfWriter_p.h"

#include <QHash>

#include <array>
#include <mutex>
#include <utility>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

// The two-character markers must come first: OpeningDelimiter considers only the first entry that
// fits, so with "*" ahead, "**" would open italic instead of bold.
constexpr std::array<std::u16string_view, 6> delimiters = {u"**", u"__", u"~~", u"==", u"*", u"_"};

constexpr std::array<std::pair<std::u16string_view, Argb>, 13> namedColors = {{
    {u"red", 0xFFDC2626},
    {u"blue", 0xFF2563EB},
    {u"gray", 0xFF6B7280},
    {u"grey", 0xFF6B7280},
    {u"pink", 0xFFDB2777},
    {u"teal", 0xFF0D9488},
    {u"black", 0xFF000000},
    {u"green", 0xFF16A34A},
    {u"white", 0xFFFFFFFF},
    {u"brown", 0xFF92400E},
    {u"purple", 0xFF7C3AED},
    {u"yellow", 0xFFFACC15},
    {u"orange", 0xFFEA580C},
}};

// The link and tag patterns are only tried where they start, never searched for further on.
constexpr auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;

bool IsLetterOrDigit(QChar c)
{
    return c.isLetter() || c.isDigit();
}

QString DelimiterText(std::u16string_view d)
{
    return QString::fromUtf16(d.data(), qsizetype(d.size()));
}

Format WithDelimiter(Format format, std::u16string_view d)
{
    if (d == u"**" || d == u"__") {
        format.Bold = true;
    } else if (d == u"~~") {
        format.Strike = true;
    } else if (d == u"==") {
        format.Background = HighlightColor;
    } else {
        format.Italic = true;
    }
    return format;
}

// Expects what ParseColor passes: lower case, a leading "#" and 4 or 7 characters in all. The
// short form doubles each digit, so "#f80" becomes "ff8800" and gives 0xFFFF8800.
std::optional<Argb> ParseHex(const QString &value)
{
    QString digits = value.mid(1);
    if (value.size() == 4) {
        QString doubled;
        for (const QChar c : digits) {
            doubled += c;
            doubled += c;
        }
        digits = doubled;
    }
    // White space may surround the digits but not split them; no sign or "0x" prefix is allowed.
    const QString hex = digits.trimmed();
    // At most six digits arrive, so the number stays within the low 24 bits and leaves the alpha
    // byte free.
    Argb number = 0;
    for (const QChar c : hex) {
        const qsizetype digit = QStringView(u"0123456789abcdef").indexOf(c); // the value is lower case
        if (digit < 0) {
            return std::nullopt;
        }
        number = number * 16 + Argb(digit);
    }
    if (hex.isEmpty()) {
        return std::nullopt;
    }
    return Argb(0xFF000000u | number);
}

std::optional<int> Channel(const QString &digits)
{
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt; // another script's digits, which "\d" admits
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    // The pattern admits up to three digits, so 999 is possible; the cap keeps a channel within
    // its own byte when ParseRgb adds it in.
    return std::min(value, 255);
}

std::optional<Argb> ParseRgb(const QString &value)
{
    const QRegularExpressionMatch rgbMatch = RgbPattern().match(value);
    if (!rgbMatch.hasMatch()) {
        return std::nullopt;
    }
    Argb color = 0xFF000000;
    for (int g = 1; g <= 3; ++g) {
        const std::optional<int> part = Channel(rgbMatch.captured(g));
        if (!part) {
            return std::nullopt;
        }
        // The first group is shifted by 16, the second by 8 and the third by 0: "rgb(1,2,3)" gives
        // 0xFF010203.
        color += Argb(*part) << (8 * (3 - g));
    }
    return color;
}

// Applies the declarations of a style attribute from left to right, so a later colour replaces an
// earlier one. Declarations without a colon, unknown properties and unreadable colours are skipped
// and leave the format as it was. Bold and italic can be switched on here but not off.
Format SpanStyle(const QString &attributes, Format format)
{
    const QStringList declarations = AttributeValue(attributes, QStringLiteral("style")).value_or(QString()).split(u';');
    for (const QString &declaration : declarations) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0) {
            continue;
        }
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (property == u"color") {
            if (const std::optional<Argb> color = ParseColor(value)) {
                format.Color = color;
            }
        } else if (property == u"background" || property == u"background-color") {
            if (const std::optional<Argb> color = ParseColor(value)) {
                format.Background = color;
            }
        } else if (property == u"font-weight" && (value == u"bold" || value == u"700" || value == u"600")) {
            format.Bold = true;
        } else if (property == u"font-style" && value == u"italic") {
            format.Italic = true;
        }
    }
    return format;
}

// One pass over a block's text; each rule of the inline dialect is one member that returns whether it
// consumed the text at the current position.
class InlineParser
{
public:
    InlineParser(const QString &text, const Format &start)
        : m_text(text)
        , m_format(start)
    {
    }

    // The first rule that returns true has moved m_i forward, and the others are not tried. When
    // all refuse, one character is taken literally, so the loop always advances. ClosingDelimiter
    // comes before OpeningDelimiter because the same characters do both. Entries still open at the
    // end are dropped; their text keeps the format it was given.
    std::vector<Span> Run()
    {
        while (m_i < m_text.size()) {
            if (!(Plain() || Escape() || LineFeed() || CodeSpan() || Link() || Tag() || ClosingDelimiter()
                    || OpeningDelimiter())) {
                m_current += m_text.at(m_i++);
            }
        }
        Emit();
        return std::move(m_spans);
    }

private:
    // One open tag or marker: tags are keyed by their lower-case name, markers by "md" and their
    // characters, as in "md**". Saved is the whole format from before the opening, so closing
    // needs no knowledge of what was changed.
    struct Entry {
        QString Key;
        Format Saved;
    };

    [[nodiscard]] QChar At() const { return m_text.at(m_i); }

    // Characters that start no rule are taken as they are, as many as follow each other.
    bool Plain()
    {
        // Must hold the first character of every rule below; a rule that starts with any other
        // character would be swallowed here and never tried.
        static constexpr QStringView starters = u"\\\n`[<*_~=";
        qsizetype end = m_i;
        while (end < m_text.size() && !starters.contains(m_text.at(end))) {
            ++end;
        }
        if (end == m_i) {
            return false;
        }
        m_current += QStringView(m_text).mid(m_i, end - m_i);
        m_i = end;
        return true;
    }

    bool Escape()
    {
        // A backslash before a letter or digit stays in the text, as in "C:\temp", while "\*"
        // gives a plain "*".
        if (At() != u'\\' || m_i + 1 >= m_text.size() || IsLetterOrDigit(m_text.at(m_i + 1))) {
            return false;
        }
        m_current += m_text.at(m_i + 1);
        m_i += 2;
        return true;
    }

    bool LineFeed()
    {
        if (At() != u'\n') {
            return false;
        }
        Break();
        ++m_i;
        return true;
    }

    bool CodeSpan()
    {
        // The text up to the next backtick is taken as it stands, so markers, tags and backslashes
        // inside have no effect. Without a closing backtick the character is literal.
        const qsizetype close = At() == u'`' ? m_text.indexOf(u'`', m_i + 1) : -1;
        if (close < 0) {
            return false;
        }
        Emit();
        Format code = m_format;
        code.Code = true;
        m_spans.push_back({m_text.mid(m_i + 1, close - m_i - 1), code});
        m_i = close + 1;
        return true;
    }

    bool Link()
    {
        if (At() != u'[') {
            return false;
        }
        const QRegularExpressionMatch match = LinkAt().match(m_text, m_i, QRegularExpression::NormalMatch, anchored);
        if (!match.hasMatch()) {
            return false;
        }
        Emit();
        Format link = m_format;
        link.Underline = true;
        // A colour already in force, such as that of an enclosing span tag, wins over the link
        // colour.
        link.Color = m_format.Color.value_or(LinkColor);
        // The label is parsed by a parser of its own with an empty stack, so it cannot close a
        // marker opened outside it. The link's target is not kept.
        for (Span &span : InlineParser(match.captured(1), link).Run()) {
            m_spans.push_back(std::move(span));
        }
        m_i += match.capturedLength(0);
        return true;
    }

    bool Tag()
    {
        if (At() != u'<') {
            return false;
        }
        const QRegularExpressionMatch match = TagAt().match(m_text, m_i, QRegularExpression::NormalMatch, anchored);
        if (!match.hasMatch()) {
            return false;
        }
        const QString name = match.captured(2).toLower();
        const bool closing = match.capturedLength(1) > 0;
        if (name == u"br") {
            Break();
        } else if (closing) {
            // A closing tag counts only for the innermost open entry: in "<b><i>x</b>" the last
            // tag meets "i" on the stack, so it is shown as text and both formats stay in force.
            if (m_stack.empty() || m_stack.back().Key != name) {
                return false;
            }
            Pop();
        } else {
            const std::optional<Format> opened = TagFormat(name, match.captured(3), m_format);
            if (!opened) {
                return false;
            }
            Push(name, *opened);
        }
        m_i += match.capturedLength(0);
        return true;
    }

    bool ClosingDelimiter()
    {
        for (const std::u16string_view d : delimiters) {
            if (!m_stack.empty() && StartsWith(d) && m_stack.back().Key == QStringLiteral("md") + DelimiterText(d)) {
                Pop();
                m_i += qsizetype(d.size());
                return true;
            }
        }
        return false;
    }

    bool OpeningDelimiter()
    {
        for (const std::u16string_view d : delimiters) {
            if (!StartsWith(d)) {
                continue;
            }
            const qsizetype after = m_i + qsizetype(d.size());
            // An underscore between letters or digits is part of a word, so "snake_case" is left
            // alone.
            if (d == u"_" && m_i > 0 && after < m_text.size() && IsLetterOrDigit(m_text.at(m_i - 1))
                && IsLetterOrDigit(m_text.at(after))) {
                return false;
            }
            const QString text = DelimiterText(d);
            // Opens only when no white space follows and the marker occurs again after at least
            // one character. In "**a**" the search starts at index 3 and finds the second pair
            // there; "2 * 3 * 4" fails on the space, and "****" has nothing to enclose.
            if (after < m_text.size() && !m_text.at(after).isSpace() && m_text.indexOf(text, after + 1) >= 0) {
                Push(QStringLiteral("md") + text, WithDelimiter(m_format, d));
                m_i = after;
                return true;
            }
            return false; // only the first delimiter that starts here is considered
        }
        return false;
    }

    [[nodiscard]] bool StartsWith(std::u16string_view d) const
    {
        return QStringView(m_text).mid(m_i).startsWith(QStringView(d.data(), qsizetype(d.size())));
    }

    void Push(const QString &key, const Format &format)
    {
        // The gathered text belongs to the old format, so it must become a span before m_format is
        // replaced; Pop keeps the same order.
        Emit();
        m_stack.push_back({key, m_format});
        m_format = format;
    }

    void Pop()
    {
        Emit();
        m_format = m_stack.back().Saved;
        m_stack.pop_back();
    }

    void Break()
    {
        Emit();
        m_spans.push_back({QStringLiteral("\n"), m_format});
    }

    void Emit()
    {
        if (!m_current.isEmpty()) {
            m_spans.push_back({m_current, m_format});
            m_current.clear();
        }
    }

    // Only a reference, so the text must outlive the parser; the spans hold strings of their own.
    const QString &m_text;
    qsizetype m_i = 0;
    QString m_current;
    Format m_format;
    std::vector<Entry> m_stack;
    std::vector<Span> m_spans;
};

} // namespace

const QRegularExpression &LinkAt()
{
    // Group 1 is the label, which cannot be empty or contain "]"; group 2 is the target, which may
    // be empty. A title in double quotes may follow and is ignored.
    static const QRegularExpression pattern(QStringLiteral("\\G\\[([^\\]]+)\\]\\(([^)\\s]*)(?:\\s+\"[^\"]*\")?\\)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &TagAt()
{
    // Group 1 is the slash of a closing tag, group 2 the name and group 3 the attributes. Names
    // are letters only, so "<h1>" does not match and remains text.
    static const QRegularExpression pattern(QStringLiteral("\\G<(/?)([A-Za-z]+)((?:\\s+[^<>]*)?)\\s*/?>"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &RgbPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^rgb\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*\\)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::vector<Span> ParseInline(const QString &text, const Format &start)
{
    return InlineParser(text, start).Run();
}

// An unknown name gives nothing, and Tag then leaves it in the text. A font or span tag without a
// usable colour or style still returns the format unchanged, so that it goes on the stack and its
// closing tag finds a partner.
std::optional<Format> TagFormat(const QString &name, const QString &attributes, const Format &format)
{
    Format changed = format;
    if (name == u"b" || name == u"strong") {
        changed.Bold = true;
    } else if (name == u"i" || name == u"em") {
        changed.Italic = true;
    } else if (name == u"s" || name == u"del" || name == u"strike") {
        changed.Strike = true;
    } else if (name == u"u" || name == u"ins") {
        changed.Underline = true;
    } else if (name == u"code" || name == u"kbd") {
        changed.Code = true;
    } else if (name == u"mark") {
        changed.Background = HighlightColor;
    } else if (name == u"font") {
        const std::optional<QString> color = AttributeValue(attributes, QStringLiteral("color"));
        if (const std::optional<Argb> parsed = color ? ParseColor(*color) : std::nullopt) {
            changed.Color = parsed;
        }
    } else if (name == u"span") {
        changed = SpanStyle(attributes, format);
    } else {
        return std::nullopt;
    }
    return changed;
}

std::optional<QString> AttributeValue(const QString &attributes, const QString &name)
{
    // The compiled search is kept per attribute name for the life of the process.
    static std::mutex mutex;
    static QHash<QString, QRegularExpression> cache;
    QRegularExpression pattern;
    {
        const std::lock_guard lock(mutex);
        auto found = cache.find(name);
        if (found == cache.end()) {
            found = cache.insert(name, QRegularExpression(QRegularExpression::escape(name)
                                                              + QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|(\\S+))"),
                                                          QRegularExpression::CaseInsensitiveOption
                                                              | QRegularExpression::UseUnicodePropertiesOption));
        }
        // The copy is taken under the lock because another thread's insert may move the entries;
        // matching then runs outside it.
        pattern = *found;
    }
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    for (int g = 1; g <= 3; ++g) {
        // Only the group for the quoting style used has a start. Testing the start rather than the
        // text lets an empty value, as in color="", count as present.
        if (match.capturedStart(g) >= 0) {
            return match.captured(g);
        }
    }
    return std::nullopt;
}

std::optional<Argb> ParseColor(const QString &value)
{
    QString v = value.trimmed();
    while (v.endsWith(u';')) {
        v.chop(1);
    }
    // Trimmed a second time because removing the semicolon can expose a space, as in "red ;".
    v = v.trimmed().toLower();
    // Any other length after "#" falls through to the two forms below, which cannot match it, and
    // ends as no colour.
    if (v.startsWith(u'#') && (v.size() == 4 || v.size() == 7)) {
        return ParseHex(v);
    }
    if (const std::optional<Argb> rgb = ParseRgb(v)) {
        return rgb;
    }
    for (const auto &[name, color] : namedColors) {
        if (v == QStringView(name.data(), qsizetype(name.size()))) {
            return color;
        }
    }
    return std::nullopt;
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
