/*
 * Completes the cross-reference stream at the end of an incrementally saved PDF by rebuilding that
 * one object between the untouched bytes before it and the startxref trailer. Each check that
 * fails returns the input as it came, and a repaired file passes through a second time unchanged
 * because its dictionary then has a /Type.
 */
#include "engine/native/PdfiumIncrementalRepair.h"

#include <QRegularExpression>

namespace quorin::pdfengine::native {

namespace {

// The defective section as PDFium writes it: "N 0 obj <<...dictionary...>>stream\r\n data endstream\r\n"
// followed directly by startxref. Only the exact form PDFium produces (/W[0 4 1], no /Type) is touched.
const QRegularExpression &DefectiveSection()
{
    // The lookahead stops the dictionary at the first ">>stream", so binary data after it cannot
    // be taken for dictionary text.
    static const QRegularExpression pattern(
        QStringLiteral(R"((\d+) 0 obj <<((?:(?!>>stream).)*/W\[0 4 1\](?:(?!>>stream).)*)>>stream\r\n)"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// Keeps the low 32 bits, high byte first: 0x12345 becomes 00 01 23 45.
QByteArray BigEndian32(qint64 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

} // namespace

QByteArray RepairIncrementalXrefStream(QByteArray saved)
{
    // Searching backwards finds the newest section, since earlier saves leave their own startxref
    // in the file.
    const qsizetype startXref = saved.lastIndexOf("startxref");
    const qsizetype objectStart = saved.lastIndexOf(" 0 obj <<", startXref);
    if (startXref < 0 || objectStart < 0) {
        return saved;
    }
    qsizetype numberStart = objectStart;
    while (numberStart > 0 && saved[numberStart - 1] >= '0' && saved[numberStart - 1] <= '9') {
        --numberStart;
    }
    // Latin-1 keeps one character per byte, so match positions are byte offsets.
    const QString section = QString::fromLatin1(saved.mid(numberStart, startXref - numberStart));
    // Anchored, so the match starts at numberStart, the offset later written into the entry.
    const QRegularExpressionMatch match = DefectiveSection().match(section, 0, QRegularExpression::NormalMatch,
                                                                  QRegularExpression::AnchorAtOffsetMatchOption);
    const QString dictionary = match.captured(2);
    static const QRegularExpression length(QStringLiteral(R"(/Length (\d+))"));
    static const QRegularExpression index(QStringLiteral(R"(/Index\[([^\]]*)\])"));
    const QRegularExpressionMatch lengthMatch = length.match(dictionary);
    const QRegularExpressionMatch indexMatch = index.match(dictionary);
    if (!match.hasMatch() || dictionary.contains(QStringLiteral("/Type")) || !lengthMatch.hasMatch()
        || !indexMatch.hasMatch()) {
        return saved;
    }
    const qsizetype dataStart = match.capturedEnd(0);
    const qsizetype dataLength = lengthMatch.captured(1).toLongLong();
    // A /Length reaching past the section leaves an empty tail, which fails the check below.
    const QString tail = section.mid(dataStart + dataLength);
    if (!tail.startsWith(QStringLiteral("\r\nendstream")) && !tail.startsWith(QStringLiteral("endstream"))) {
        return saved;
    }
    if (tail.contains(QStringLiteral("endobj"))) {
        return saved;
    }

    // The stream's own entry: no type field (type 1 by default, the first width is 0), its offset, generation 0.
    const QString number = match.captured(1);
    QString fixedDictionary = dictionary;
    // The number is joined on directly, so the list must be empty or end in a space: "0 1 5 2 "
    // with object 12 becomes "0 1 5 2 12 1 ".
    fixedDictionary.replace(indexMatch.capturedStart(0), indexMatch.capturedLength(0),
                            QStringLiteral("/Index[%1%2 1 ]").arg(indexMatch.captured(1), number));
    // Matched again because the longer /Index may have shifted /Length. One entry takes 0 + 4 + 1
    // = 5 bytes, so 15 becomes 20.
    const QRegularExpressionMatch newLength = length.match(fixedDictionary);
    fixedDictionary.replace(newLength.capturedStart(0), newLength.capturedLength(0),
                            QStringLiteral("/Length %1").arg(dataLength + 5));

    QByteArray repaired = saved.left(numberStart);
    repaired += number.toLatin1() + " 0 obj <</Type/XRef" + fixedDictionary.toLatin1() + ">>stream\r\n";
    repaired += section.mid(dataStart, dataLength).toLatin1();
    // Goes last in the data, as its /Index pair is last in the list.
    repaired += BigEndian32(numberStart) + '\0';
    const qsizetype endStream = tail.indexOf(QStringLiteral("endstream")) + 9;
    repaired += tail.left(endStream).toLatin1() + "\r\nendobj\r\n";
    repaired += saved.mid(startXref);
    return repaired;
}

} // namespace quorin::pdfengine::native
