/*
 * Turns PDF syntax into objects by recursive descent. Read skips white space, looks at the first
 * byte and hands over to the reader for that kind of object, which takes its own opening bytes and
 * leaves the position just behind the object. Arrays and dictionaries call Read again for their
 * entries, one level deeper. The position is the only state that moves, so looking ahead means
 * saving it and putting it back. Data that ends inside an array or dictionary throws, while a
 * string just ends there.
 */
#include "engine/writing/PdfParser.h"

#include "engine/writing/NumberParsing.h"
#include "platform/core/Errors.h"

#include <QStringDecoder>

namespace quorin::pdfengine::writing {

namespace {

constexpr int maxDepth = 64;

core::InvalidDataException Malformed(const QString &sentence)
{
    return core::InvalidDataException(sentence);
}

// A reference needs two unsigned decimal integers that fit an object number.
bool IsObjectNumber(const QString &token)
{
    // Ten digits are the most that 2147483647 has, and the length check also keeps toLongLong from
    // overflowing. Leading zeros pass, a sign or a point does not.
    if (token.isEmpty() || token.size() > 10) {
        return false;
    }
    for (const QChar c : token) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return token.toLongLong() <= std::numeric_limits<qint32>::max();
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// raw holds one character per byte, so toLatin1 gives each byte back, and the escapes are decoded
// before the whole is read as UTF-8. A#20B becomes "A B"; a # without two hexadecimal digits
// behind it stays as it is.
QString DecodeNameEscapes(const QString &raw)
{
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == u'#' && i + 2 < raw.size()) {
            const QChar high = raw.at(i + 1);
            const QChar low = raw.at(i + 2);
            if (IsHexDigit(high) && IsHexDigit(low)) {
                bytes.append(char(NumberParsing::HexDigit(high) * 16 + NumberParsing::HexDigit(low)));
                i += 2;
                continue;
            }
        }
        bytes.append(raw.at(i).toLatin1());
    }
    return QString::fromUtf8(bytes); // invalid sequences become U+FFFD
}

} // namespace

PdfParser::PdfParser(QByteArray data, qint32 position)
    : m_data(std::move(data))
{
    SetPosition(position);
}

void PdfParser::SetPosition(qint32 position)
{
    // Positions come from offsets in the file: anything outside the data reads as its end.
    m_position = position < 0 || position > m_data.size() ? qint32(m_data.size()) : position;
}

bool PdfParser::IsWhite(char c)
{
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool PdfParser::IsDelimiter(char c)
{
    constexpr QByteArrayView delimiters("()<>[]{}/%");
    return delimiters.contains(c);
}

bool PdfParser::StartsWith(QByteArrayView text) const
{
    return QByteArrayView(m_data).sliced(m_position).startsWith(text);
}

void PdfParser::SkipWhite()
{
    while (!AtEnd()) {
        const char c = m_data.at(m_position);
        if (IsWhite(c)) {
            ++m_position;
        } else if (c == '%') {
            while (!AtEnd() && m_data.at(m_position) != '\n' && m_data.at(m_position) != '\r') {
                ++m_position;
            }
        } else {
            return;
        }
    }
}

QString PdfParser::Token()
{
    SkipWhite();
    const qint32 start = m_position;
    while (!AtEnd() && !IsWhite(m_data.at(m_position)) && !IsDelimiter(m_data.at(m_position))) {
        ++m_position;
    }
    return QString::fromLatin1(m_data.constData() + start, m_position - start);
}

QString PdfParser::PeekToken()
{
    const qint32 saved = m_position;
    QString token = Token();
    m_position = saved;
    return token;
}

void PdfParser::Expect(QStringView text)
{
    const QString token = Token();
    if (token != text) {
        throw Malformed(QStringLiteral("Expected '%1' but found '%2' at %3.")
                            .arg(text.toString(), token, QString::number(m_position)));
    }
}

PdfObjectPtr PdfParser::Read(int depth)
{
    if (depth > maxDepth) {
        throw Malformed(QStringLiteral("Objects are nested too deeply."));
    }
    SkipWhite();
    if (AtEnd()) {
        throw Malformed(QStringLiteral("Unexpected end of file."));
    }
    // No branch reads a stream: its dictionary comes back alone, with the position behind ">>".
    switch (m_data.at(m_position)) {
    case '(': return ReadLiteralString();
    case '/': return ReadName();
    case '[': return ReadArray(depth);
    // At gives zero past the end, so a lone "<" as the last byte is read as an empty hexadecimal
    // string.
    case '<': return At(m_position + 1) == '<' ? ReadDictionary(depth) : ReadHexString();
    default: return ReadWord();
    }
}

PdfObjectPtr PdfParser::ReadDictionary(int depth)
{
    m_position += 2;
    auto dictionary = std::make_shared<PdfDictionary>();
    while (true) {
        SkipWhite();
        if (StartsWith(">>")) {
            m_position += 2;
            return dictionary;
        }
        const auto key = As<PdfName>(Read(depth + 1));
        if (!key) {
            throw Malformed(QStringLiteral("A dictionary key must be a name."));
        }
        dictionary->Set(key->Value(), Read(depth + 1));
    }
}

PdfObjectPtr PdfParser::ReadArray(int depth)
{
    ++m_position;
    auto array = std::make_shared<PdfArray>();
    while (true) {
        SkipWhite();
        // At the end of the data the loop does not stop here: Read throws, so an unclosed array is
        // never returned.
        if (At(m_position) == ']' && !AtEnd()) {
            ++m_position;
            return array;
        }
        array->Items().push_back(Read(depth + 1));
    }
}

PdfObjectPtr PdfParser::ReadHexString()
{
    ++m_position;
    QString digits;
    while (!AtEnd() && m_data.at(m_position) != '>') {
        const char c = m_data.at(m_position++);
        if (!IsWhite(c)) {
            digits.append(QLatin1Char(c));
        }
    }
    if (!AtEnd()) {
        ++m_position; // the closing ">"
    }
    // A missing last digit counts as zero: <ABC> gives the bytes AB C0.
    if (digits.size() % 2 != 0) {
        digits.append(u'0');
    }
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bytes.append(char(NumberParsing::HexDigit(digits.at(i)) * 16 + NumberParsing::HexDigit(digits.at(i + 1))));
    }
    return std::make_shared<PdfString>(bytes, true);
}

PdfObjectPtr PdfParser::ReadLiteralString()
{
    ++m_position;
    QByteArray bytes;
    // Parentheses that balance belong to the string: (a(b)c) gives a(b)c, because only the one
    // that brings nesting back to zero ends it.
    int nesting = 1;
    while (!AtEnd()) {
        const char c = m_data.at(m_position++);
        if (c == '\\') {
            if (AtEnd()) {
                bytes.append(c); // a backslash as the very last byte is kept
                break;
            }
            const char next = m_data.at(m_position++);
            switch (next) {
            // A backslash before a line end joins the lines: neither is kept, and CR LF counts as
            // one line end.
            case '\n': break;
            case '\r':
                if (At(m_position) == '\n' && !AtEnd()) {
                    ++m_position;
                }
                break;
            case 'b': bytes.append('\b'); break;
            case 'f': bytes.append('\f'); break;
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            default:
                if (IsOctal(next)) {
                    int value = next - '0';
                    // At most three octal digits belong to an escape: \0535 gives "+" and then
                    // "5". Three digits can exceed a byte, so the high bits are dropped: \501 is
                    // 321 and is kept as 65.
                    for (int i = 0; i < 2 && !AtEnd() && IsOctal(m_data.at(m_position)); ++i) {
                        value = value * 8 + (m_data.at(m_position++) - '0');
                    }
                    bytes.append(char(value & 0xFF));
                } else {
                    // An unknown escape loses its backslash and keeps the byte, which is also how
                    // escaped parentheses and backslashes get through.
                    bytes.append(next);
                }
            }
            continue;
        }
        if (c == '(') {
            ++nesting;
        } else if (c == ')' && --nesting == 0) {
            break;
        }
        bytes.append(c);
    }
    return std::make_shared<PdfString>(bytes, false);
}

PdfObjectPtr PdfParser::ReadName()
{
    ++m_position;
    const qint32 start = m_position;
    while (!AtEnd() && !IsWhite(m_data.at(m_position)) && !IsDelimiter(m_data.at(m_position))) {
        ++m_position;
    }
    const QString raw = QString::fromLatin1(m_data.constData() + start, m_position - start);
    return std::make_shared<PdfName>(raw.contains(u'#') ? DecodeNameEscapes(raw) : raw);
}

PdfObjectPtr PdfParser::ReadWord()
{
    const QString token = Token();
    if (token == QLatin1String("true") || token == QLatin1String("false")) {
        return std::make_shared<PdfBool>(token == QLatin1String("true"));
    }
    if (token == QLatin1String("null")) {
        return PdfNull::Instance();
    }
    // Read has ruled out the end of the data, so an empty token means a delimiter that starts no
    // object, such as a stray ")" or "]". The position has not moved here; without the throw,
    // ReadArray would loop on the same byte.
    if (token.isEmpty()) {
        throw Malformed(QStringLiteral("Unexpected character '%1' at %2.")
                            .arg(QChar::fromLatin1(m_data.at(m_position)), QString::number(m_position)));
    }
    // Two integers are a reference only if R follows. In [1 2 3] the look ahead takes 2 and 3,
    // finds no R and goes back behind 1, so that 2 is read as the next item.
    if (IsObjectNumber(token)) {
        const qint32 afterFirst = m_position;
        const QString second = Token();
        if (IsObjectNumber(second) && Token() == QLatin1String("R")) {
            return std::make_shared<PdfReference>(token.toInt(), second.toInt());
        }
        m_position = afterFirst;
    }
    return std::make_shared<PdfNumber>(token);
}

} // namespace quorin::pdfengine::writing
