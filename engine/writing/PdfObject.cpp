/*
 * Turns PDF objects into the bytes of a file and converts between those bytes and C++ values. Each
 * kind appends its own syntax to one shared buffer, and arrays, dictionaries and streams recurse
 * through their children's Write, so a nested object comes out in a single pass. Numbers stay as
 * text and are parsed again each time a value is asked for. A dictionary holds an ordered entry
 * list plus an optional key index, and every change goes through Set, which keeps the two in step.
 */
#include "engine/writing/PdfObject.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorin::pdfengine::writing {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";
// Up to this many keys a linear search beats hashing; most dictionaries of a file are this small.
constexpr size_t indexedFrom = 16;

void AppendHexByte(QByteArray &out, unsigned char byte)
{
    out.append(hexDigits[byte >> 4]);
    out.append(hexDigits[byte & 0x0F]);
}

// The escape sign "#" and the delimiters must themselves be escaped, or a reader would end the
// name early or decode it wrongly: "A B" is written as /A#20B.
bool IsNameRegular(unsigned char byte)
{
    constexpr QByteArrayView escaped("#()<>[]{}/%");
    return byte >= 33 && byte <= 126 && !escaped.contains(char(byte));
}

// Integers (within rounding noise) are written without a point; everything else with the "0.####"
// pattern: at most four decimals, trailing zeros dropped, never an exponent.
QString FormatNumber(double value)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("0"); // PDF has no syntax for these; zero is the harmless stand-in
    }
    const double nearest = std::round(value);
    // The 1e15 limit keeps the cast to qint64 in range; larger values take the fixed-point path
    // below, which drops their ".0000" again.
    if (std::abs(value - nearest) <= 1e-9 && std::abs(value) < 1e15) {
        return QString::number(qint64(nearest));
    }
    // For example 1.5 gives "1.5000" and then "1.5", while -0.00001 gives "-0.0000", "-0." and
    // "-0", which the last line turns into "0".
    QString text = QString::number(value, 'f', 4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool IsWhite(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

QString PdfObject::ToString() const
{
    QByteArray bytes;
    Write(bytes);
    return QString::fromLatin1(bytes);
}

void PdfObject::Ascii(QByteArray &out, QStringView text)
{
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        // Works on UTF-16 units, so a character outside the basic plane becomes two question
        // marks.
        out.append(c.unicode() > 0xFF ? '?' : char(c.unicode()));
    }
}

const std::shared_ptr<PdfNull> &PdfNull::Instance()
{
    static const auto instance = std::make_shared<PdfNull>();
    return instance;
}

void PdfNull::Write(QByteArray &out) const
{
    out.append("null");
}

void PdfBool::Write(QByteArray &out) const
{
    out.append(m_value ? "true" : "false");
}

PdfNumber::PdfNumber(double value)
    : m_text(FormatNumber(value))
{
}

std::shared_ptr<PdfNumber> PdfNumber::Of(qint64 value)
{
    // Goes through the text constructor, never a double: 9007199254740993 keeps its last digit,
    // which a double would round away.
    return std::make_shared<PdfNumber>(QString::number(value));
}

double PdfNumber::Value() const
{
    const QByteArray latin = m_text.toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    while (begin < end && IsWhite(*begin)) {
        ++begin;
    }
    while (end > begin && IsWhite(end[-1])) {
        --end;
    }
    // The check for a following minus stops "+-5" from being read as -5; it fails to parse and
    // gives 0.
    if (end - begin > 1 && *begin == '+' && begin[1] != '-') {
        ++begin; // from_chars takes no plus sign
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed, so "12abc" and a bare word such as "obj" give 0, as does a
    // number out of a double's range.
    if (error != std::errc() || stop != end || begin == end) {
        return 0;
    }
    return value;
}

qint64 PdfNumber::Integer() const
{
    // 2.5 becomes 2 and 3.5 becomes 4. Value can return infinity or not-a-number, because
    // from_chars accepts "inf" and "nan"; the checks below handle both.
    const double rounded = std::nearbyint(Value()); // the default rounding mode rounds halves to even
    if (std::isnan(rounded)) {
        return 0;
    }
    // As a double this literal is 2^63, one above the largest qint64, so the comparison must
    // include equality: casting 2^63 would be undefined.
    if (rounded >= 9223372036854775807.0) {
        return std::numeric_limits<qint64>::max();
    }
    if (rounded <= -9223372036854775808.0) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(rounded);
}

void PdfNumber::Write(QByteArray &out) const
{
    Ascii(out, m_text);
}

void PdfName::Write(QByteArray &out) const
{
    out.append('/');
    // Escaping works on UTF-8 bytes, not characters, so "é" becomes #C3#A9.
    for (const char c : m_value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsNameRegular(byte)) {
            out.append(c);
        } else {
            out.append('#');
            AppendHexByte(out, byte);
        }
    }
}

std::shared_ptr<PdfString> PdfString::Text(const QString &text)
{
    // Line breaks and tabs also fail this test, so multi-line text is stored as UTF-16. "é"
    // becomes the bytes FE FF 00 E9, written <FEFF00E9>.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
    if (plain) {
        return std::make_shared<PdfString>(text.toLatin1(), false);
    }
    QByteArray bytes("\xFE\xFF");
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return std::make_shared<PdfString>(bytes, true);
}

QString PdfString::Decode() const
{
    if (m_bytes.size() > 1 && m_bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(m_bytes).sliced(2));
    }
    if (m_bytes.size() > 2 && m_bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(QByteArrayView(m_bytes).sliced(3));
    }
    return QString::fromLatin1(m_bytes);
}

void PdfString::Write(QByteArray &out) const
{
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 126). A single
    // such byte puts the whole string in hexadecimal.
    const bool literal =
        !m_hex && std::all_of(m_bytes.begin(), m_bytes.end(), [](char c) { return c >= 32 && c <= 126; });
    if (literal) {
        out.append('(');
        for (const char c : m_bytes) {
            if (c == '(' || c == ')' || c == '\\') {
                out.append('\\');
            }
            out.append(c);
        }
        out.append(')');
        return;
    }
    out.append('<');
    for (const char c : m_bytes) {
        AppendHexByte(out, static_cast<unsigned char>(c));
    }
    out.append('>');
}

void PdfArray::Write(QByteArray &out) const
{
    out.append('[');
    bool first = true;
    for (const PdfObjectPtr &item : m_items) {
        if (!first) {
            out.append(' ');
        }
        // An empty slot is written as "null" rather than skipped, so later items keep their
        // positions.
        first = false;
        (item ? item.get() : static_cast<const PdfObject *>(PdfNull::Instance().get()))->Write(out);
    }
    out.append(']');
}

qsizetype PdfDictionary::Find(QStringView key) const
{
    // An empty index means "search the list", not "no keys".
    if (m_index.isEmpty()) {
        const auto found
            = std::find_if(m_entries.begin(), m_entries.end(), [key](const Entry &e) { return e.first == key; });
        return found == m_entries.end() ? -1 : qsizetype(found - m_entries.begin());
    }
    // QHash cannot look up a QStringView in Qt 6.4; the copy is short and only big dictionaries pay it.
    return m_index.value(key.toString(), -1);
}

// Rebuilds all positions from m_entries, or leaves the index empty at 16 keys or fewer, which
// sends Find back to the linear search.
void PdfDictionary::Reindex()
{
    m_index.clear();
    if (m_entries.size() <= indexedFrom) {
        return;
    }
    m_index.reserve(qsizetype(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_index.insert(m_entries[i].first, qsizetype(i));
    }
}

PdfObjectPtr PdfDictionary::Get(QStringView key) const
{
    const qsizetype at = Find(key);
    return at < 0 ? nullptr : m_entries[size_t(at)].second;
}

PdfDictionary &PdfDictionary::Set(const QString &key, PdfObjectPtr value)
{
    const qsizetype at = Find(key);
    if (!value) {
        if (at >= 0) {
            m_entries.erase(m_entries.begin() + at);
            Reindex(); // positions after the removed key have moved
        }
    } else if (at >= 0) {
        // No position moves, so the index stays valid.
        m_entries[size_t(at)].second = std::move(value);
    } else {
        m_entries.emplace_back(key, std::move(value));
        if (!m_index.isEmpty()) {
            m_index.insert(key, qsizetype(m_entries.size() - 1));
        } else if (m_entries.size() > indexedFrom) {
            // The 17th key indexes the whole list at once; later keys are added one by one above.
            Reindex();
        }
    }
    return *this;
}

bool PdfDictionary::Has(QStringView key) const
{
    // A key holding the PDF null object counts as present.
    return Get(key) != nullptr;
}

std::optional<QString> PdfDictionary::NameOf(QStringView key) const
{
    if (const auto name = As<PdfName>(Get(key))) {
        return name->Value();
    }
    return std::nullopt;
}

std::shared_ptr<PdfDictionary> PdfDictionary::Copy() const
{
    return std::make_shared<PdfDictionary>(*this);
}

void PdfDictionary::Write(QByteArray &out) const
{
    out.append("<<");
    for (const auto &[key, value] : m_entries) {
        PdfName(key).Write(out);
        out.append(' ');
        // Needs no null check, since Set never stores a null pointer. The next key's slash
        // separates it from this value, as in <</Type /Page/Count 3>>.
        value->Write(out);
    }
    out.append(">>");
}

void PdfReference::Write(QByteArray &out) const
{
    out.append(QByteArray::number(m_number));
    out.append(' ');
    out.append(QByteArray::number(m_generation));
    out.append(" R");
}

PdfStream::PdfStream(std::shared_ptr<PdfDictionary> dictionary, QByteArray data)
    : m_dictionary(dictionary ? std::move(dictionary) : std::make_shared<PdfDictionary>())
    , m_data(std::move(data))
{
}

void PdfStream::Write(QByteArray &out) const
{
    // The dictionary may be shared with the reader's cache, so the true length goes into a copy.
    const auto dictionary = m_dictionary->Copy();
    // Set swaps the entry in the copy and leaves the old number object alone, so other holders of
    // it see no change.
    dictionary->Set(QStringLiteral("Length"), PdfNumber::Of(m_data.size()));
    dictionary->Write(out);
    out.append("\nstream\n");
    out.append(m_data);
    // The line break before the keyword is not part of the data and is not counted in Length.
    out.append("\nendstream");
}

void PdfRaw::Write(QByteArray &out) const
{
    Ascii(out, m_text);
}

} // namespace quorin::pdfengine::writing
