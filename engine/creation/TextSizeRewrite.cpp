/*
 * Cuts a PDF content stream into tokens and builds a copy in which the vertical scale of a text
 * matrix is carried by the font size. Next finds tokens, and Rewriter gathers operands until an
 * operator arrives, then either copies the source bytes or writes a replacement. A Tf is held back
 * rather than copied, because the Tm that fixes its real size may come after it; the font goes out
 * just before text is shown. SizeInTf discards a partial result and returns its input when
 * Rewriter refuses the stream. SizeInTfOfPages runs this over the pages of a file and saves them
 * through PdfUpdate.
 */
#include "engine/creation/TextSizeRewrite.h"

#include "engine/security/PdfSecurity.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfUpdate.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace quorin::pdfengine::creation::TextSizeRewrite {

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c)
{
    return QByteArrayView("()<>[]{}/%").contains(c);
}

// Bad marks an unclosed string or a stray '>', and makes Run give up on the whole stream.
enum class Kind { Operand, Operator, End, Bad };

// A half-open byte range [Start, End) in the stream; Run resumes scanning at End.
struct Token {
    Kind Type = Kind::End;
    qsizetype Start = 0;
    qsizetype End = 0;
};

// The end of the literal string opening at start, or -1 when it is not closed.
qsizetype StringEnd(const QByteArray &data, qsizetype start)
{
    // Unescaped parentheses nest, so "(a(b)c)" takes the depth through 1, 2, 1 and 0, and the
    // string ends after the last one.
    int depth = 0;
    for (qsizetype i = start; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\\') {
            // Skips the escaped character, so "\)" neither closes the string nor changes the
            // depth.
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

qsizetype RegularEnd(const QByteArray &data, qsizetype start)
{
    qsizetype end = start;
    while (end < data.size() && !IsWhite(data.at(end)) && !IsDelimiter(data.at(end))) {
        ++end;
    }
    return end;
}

// The next token after position: strings, names, numbers and brackets are operands, any other word an
// operator. White space and comments are skipped.
Token Next(const QByteArray &data, qsizetype position)
{
    qsizetype i = position;
    while (i < data.size() && (IsWhite(data.at(i)) || data.at(i) == '%')) {
        if (data.at(i) == '%') {
            while (i < data.size() && data.at(i) != '\n' && data.at(i) != '\r') {
                ++i;
            }
        } else {
            ++i;
        }
    }
    if (i >= data.size()) {
        return {Kind::End, i, i};
    }
    const char c = data.at(i);
    if (c == '(') {
        const qsizetype end = StringEnd(data, i);
        return end < 0 ? Token {Kind::Bad, i, i} : Token {Kind::Operand, i, end};
    }
    if (c == '<' || c == '>') {
        // The doubled form is tested first; otherwise the "<<" of a dictionary would be read as
        // the start of a hexadecimal string.
        if (data.mid(i, 2) == "<<" || data.mid(i, 2) == ">>") {
            return {Kind::Operand, i, i + 2};
        }
        const qsizetype close = data.indexOf('>', i);
        return c == '>' || close < 0 ? Token {Kind::Bad, i, i} : Token {Kind::Operand, i, close + 1};
    }
    // Brackets are tokens of their own, so "[(A) 20 (B)] TJ" reaches Apply with five operands.
    if (c == '[' || c == ']' || c == '{' || c == '}') {
        return {Kind::Operand, i, i + 1};
    }
    if (c == '/') {
        return {Kind::Operand, i, RegularEnd(data, i + 1)};
    }
    const qsizetype end = RegularEnd(data, i);
    // The first character alone decides. Words such as "true" therefore count as operators, which
    // does no harm to the output: Apply copies them through with the bytes before them.
    const bool number = QByteArrayView("+-.0123456789").contains(c);
    return {number ? Kind::Operand : Kind::Operator, i, end};
}

// Uses fixed notation because PDF numbers have no exponent form. Trailing zeros go, then a bare
// point: 22 becomes "22.000000" and then "22", while -0.0000001 rounds to "-0.000000" and ends as
// "0".
QByteArray Format(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

// The font the content last selected, saved and restored with the graphics state.
struct Font {
    // Keeps the leading slash, as cut from the stream, so it can be written back as it is.
    QByteArray Name;
    double Size = 1;

    [[nodiscard]] bool operator==(const Font &other) const = default;
};

// Walks a content stream operator by operator, copying each one or its rewritten form.
class Rewriter
{
public:
    // Only a reference to content is kept, so the bytes must outlive the Rewriter.
    explicit Rewriter(const QByteArray &content)
        : m_data(content)
    { }

    // The rewritten stream, or nothing when the stream holds what the rewrite does not understand.
    std::optional<QByteArray> Run()
    {
        // Start of the source bytes not yet dealt with. A segment runs up to the end of the next
        // operator and includes white space, comments and operands, so copying it preserves the
        // original spelling.
        qsizetype segment = 0;
        std::vector<Token> operands;
        for (Token token = Next(m_data, 0); token.Type != Kind::End; token = Next(m_data, token.End)) {
            if (token.Type == Kind::Bad) {
                return std::nullopt;
            }
            if (token.Type == Kind::Operand) {
                operands.push_back(token);
                continue;
            }
            const QByteArrayView data(m_data);
            if (!Apply(data.sliced(token.Start, token.End - token.Start), operands,
                    data.sliced(segment, token.End - segment))) {
                return std::nullopt;
            }
            operands.clear();
            segment = token.End;
        }
        // Keeps whatever follows the last operator, such as closing white space or comments.
        m_out += m_data.sliced(segment);
        return m_out;
    }

private:
    std::optional<double> Number(const Token &token) const
    {
        bool ok = false;
        const double value = QByteArrayView(m_data).sliced(token.Start, token.End - token.Start).toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

    // Demands exactly count operands, each a finite number; anything else makes the caller refuse
    // the stream.
    std::optional<std::vector<double>> Numbers(const std::vector<Token> &operands, size_t count) const
    {
        if (operands.size() != count) {
            return std::nullopt;
        }
        std::vector<double> values;
        for (const Token &token : operands) {
            const std::optional<double> value = Number(token);
            if (!value) {
                return std::nullopt;
            }
            values.push_back(*value);
        }
        return values;
    }

    void Write(const std::vector<double> &values, const char *op)
    {
        // The line feed separates the new operator from the previous one, since the white space of
        // the replaced segment is dropped with it.
        m_out += '\n';
        for (const double value : values) {
            m_out += Format(value) + ' ';
        }
        m_out += op;
    }

    // Handles one operator; false when the stream cannot be rewritten.
    bool Apply(QByteArrayView op, const std::vector<Token> &operands, QByteArrayView original)
    {
        // Spacing, rise and leading are measured in text space, whose unit changes when the matrix
        // is divided, and the line operators depend on that leading. The data of an inline image
        // is binary and cannot be cut into tokens.
        static constexpr std::array<QByteArrayView, 9> unsupported {
            "TL", "T*", "'", "\"", "Tc", "Tw", "Ts", "BI", "ID"};
        if (std::find(unsupported.begin(), unsupported.end(), op) != unsupported.end()) {
            return false;
        }
        if (op == "Tf") {
            return SetFont(operands);
        }
        if (op == "Tm") {
            return SetMatrix(operands);
        }
        // The offset passes through the divided matrix, so it is multiplied by the same scale:
        // under a scale of 22, "0.5 0 Td" becomes "11 0 Td". TD also sets the leading, but the
        // operators that use it are refused above.
        if (op == "Td" || op == "TD") {
            const std::optional<std::vector<double>> offset = Numbers(operands, 2);
            if (offset) {
                Write({(*offset)[0] * m_scale, (*offset)[1] * m_scale}, op == "Td" ? "Td" : "TD");
            }
            return offset.has_value();
        }
        if (op == "Tj" || op == "TJ") {
            WriteFont();
        } else if (op == "BT") {
            // BT resets the text matrix to identity, so a scale from an earlier text object must
            // not carry over.
            m_scale = 1;
            m_written.reset();
        } else if (op == "q") {
            m_saved.push_back(m_font);
        } else if (op == "Q" && !m_saved.empty()) {
            m_font = m_saved.back();
            m_saved.pop_back();
            // Q brings back the font that was in force in the output before the matching q, which
            // may differ from the one last written. Forgetting m_written forces a new Tf before
            // the next text.
            m_written.reset();
        }
        m_out.append(original);
        return true;
    }

    // Only records the selection and writes nothing, so the source Tf disappears from the output
    // until WriteFont replaces it. The operand count is checked first because the later tests
    // index into the list.
    bool SetFont(const std::vector<Token> &operands)
    {
        if (operands.size() != 2 || m_data.at(operands[0].Start) != '/' || !Number(operands[1])) {
            return false;
        }
        m_font = {m_data.mid(operands[0].Start, operands[0].End - operands[0].Start), *Number(operands[1])};
        return true;
    }

    // The matrix keeps its direction; its vertical scale moves into the font size.
    bool SetMatrix(const std::vector<Token> &operands)
    {
        const std::optional<std::vector<double>> m = Numbers(operands, 6);
        if (!m) {
            return false;
        }
        // The length of the second matrix row gives the scale even for turned text: "0 12 -12 0 x
        // y" has scale 12 and becomes "0 1 -1 0 x y". The position is left undivided, being
        // outside the scaled part. A zero or infinite length falls back to 1, which leaves the
        // matrix as it was.
        const double scale = std::hypot((*m)[2], (*m)[3]);
        m_scale = scale > 0 && std::isfinite(scale) ? scale : 1;
        Write({(*m)[0] / m_scale, (*m)[1] / m_scale, (*m)[2] / m_scale, (*m)[3] / m_scale, (*m)[4], (*m)[5]}, "Tm");
        return true;
    }

    // Sets the font at its real size before text is shown, unless it is already set so.
    void WriteFont()
    {
        if (!m_font) {
            return;
        }
        const Font real {m_font->Name, m_font->Size * m_scale};
        // Successive strings in the same font and size share one Tf.
        if (m_written == real) {
            return;
        }
        m_out += '\n' + real.Name + ' ' + Format(real.Size) + " Tf";
        m_written = real;
    }

    const QByteArray &m_data;
    QByteArray m_out;
    // The font as the source selected it, before scaling; empty until the first Tf.
    std::optional<Font> m_font;
    // Entries are optional because q may come before any font is selected.
    std::vector<std::optional<Font>> m_saved;
    double m_scale = 1; // the vertical scale taken out of the current text matrix
    std::optional<Font> m_written; // the font and size last written with Tf in this text object
};

} // namespace

QByteArray SizeInTf(const QByteArray &content)
{
    return Rewriter(content).Run().value_or(content);
}

QByteArray SizeInTfOfPages(const QByteArray &pdf)
{
    using namespace writing;
    const PdfFile file(pdf);
    PdfUpdate update(file);
    for (const std::shared_ptr<PdfReference> &reference : file.PageReferences()) {
        const auto page = As<PdfDictionary>(file.Get(*reference));
        // Pages that are not dictionaries or yield no content are skipped and stay as they are.
        const std::optional<QByteArray> content = page ? file.PageContent(*page) : std::nullopt;
        if (!content) {
            continue;
        }
        auto dictionary = std::make_shared<PdfDictionary>();
        dictionary->Set(QStringLiteral("Filter"), std::make_shared<PdfName>(QStringLiteral("FlateDecode")));
        // qCompress writes zlib data behind a four-byte length of its own.
        const auto stream
            = update.Add(std::make_shared<PdfStream>(dictionary, qCompress(SizeInTf(*content), 9).mid(4)));
        // The changed copy takes over the page's own object number, so existing references to the
        // page still reach it.
        auto changed = page->Copy();
        changed->Set(QStringLiteral("Contents"), stream);
        update.Replace(reference->Number(), changed);
    }
    // RemoveUnused runs last, once the pages point to their new streams and the old ones may have
    // lost their last reference.
    return PdfSecurity::RemoveUnused(update.Write());
}

} // namespace quorin::pdfengine::creation::TextSizeRewrite
