#pragma once

#include "engine/writing/PdfObject.h"

#include <QByteArray>
#include <QString>

namespace quorin::pdfengine::writing {

// Reads PDF syntax from a byte array: tokens, and one object at a time (strings, names, dictionaries,
// arrays, numbers, references). It keeps no state beyond Position, so a failed read leaves nothing behind.
// Malformed syntax throws InvalidDataException; a bad hexadecimal digit throws FormatException.
class PdfParser
{
public:
    // The array is shared, not copied. Data beyond 2 GiB cannot be addressed: the file reader refuses it.
    PdfParser(QByteArray data, qint32 position);

    [[nodiscard]] qint32 Position() const { return m_position; }
    // A position outside the data is taken as its end.
    void SetPosition(qint32 position);

    // Skips white space and comments.
    void SkipWhite();
    // The run of regular bytes after any white space; empty at a delimiter or the end of the data.
    [[nodiscard]] QString Token();
    [[nodiscard]] QString PeekToken();
    // Reads a token and fails unless it equals text.
    void Expect(QStringView text);
    // Reads one object; the outermost call passes depth 0, nesting deeper than 64 fails.
    [[nodiscard]] PdfObjectPtr Read(int depth = 0);

    [[nodiscard]] static bool IsWhite(char c);
    [[nodiscard]] static bool IsDelimiter(char c);

private:
    [[nodiscard]] bool AtEnd() const { return m_position >= m_data.size(); }
    [[nodiscard]] char At(qint32 position) const { return position < m_data.size() ? m_data.at(position) : '\0'; }
    [[nodiscard]] bool StartsWith(QByteArrayView text) const;
    [[nodiscard]] PdfObjectPtr ReadDictionary(int depth);
    [[nodiscard]] PdfObjectPtr ReadArray(int depth);
    [[nodiscard]] PdfObjectPtr ReadHexString();
    [[nodiscard]] PdfObjectPtr ReadLiteralString();
    [[nodiscard]] PdfObjectPtr ReadName();
    [[nodiscard]] PdfObjectPtr ReadWord();

    QByteArray m_data;
    qint32 m_position;
};

} // namespace quorin::pdfengine::writing
