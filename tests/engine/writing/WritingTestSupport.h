#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <vector>

namespace vellix::testing::writing {

[[nodiscard]] QByteArray ReadBytes(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);
// A committed fixture under tests/fixtures/writing.
[[nodiscard]] QByteArray Fixture(const QString &name);

// Writes a small PDF by hand, one object at a time, and records where each one starts so that the
// cross-reference data it ends with is exact.
class PdfBuilder
{
public:
    explicit PdfBuilder(QByteArray header = "%PDF-1.7\n");

    // Appends "number 0 obj\nbody\nendobj\n".
    PdfBuilder &Object(int number, const QByteArray &body);
    // Appends a stream object with the given dictionary entries (without Length) and data.
    PdfBuilder &Stream(int number, const QByteArray &entries, const QByteArray &data);
    PdfBuilder &Raw(const QByteArray &bytes);
    [[nodiscard]] qint64 Offset(int number) const { return m_offsets.at(number); }
    [[nodiscard]] qint64 Position() const { return m_bytes.size(); }
    // Appends a classic table for the given objects (all written so far when empty) with object 0 free,
    // the trailer with these entries and startxref; returns the table's offset.
    qint64 ClassicXref(const QByteArray &trailerEntries, const std::vector<int> &numbers = {});
    // Appends an uncompressed cross-reference stream (W [1 4 2]) listing every object written so far plus
    // the extra rows (number -> type, field 2, field 3); returns its offset.
    qint64 XrefStream(int number, const QByteArray &entries, const std::map<int, std::vector<quint32>> &extraRows = {},
                      bool withStartXref = true);
    [[nodiscard]] const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    std::map<int, qint64> m_offsets;
};

// A one-page document with a content stream and an information dictionary whose title is text.
[[nodiscard]] QByteArray OnePagePdf(const QByteArray &title = "(Quarterly figures)");

// Runs qpdf on input with the arguments (the input and output paths are appended, or placed where the
// arguments hold "@in" and "@out") and returns the written file. Warnings (exit code 3) are accepted.
[[nodiscard]] QByteArray Qpdf(const QByteArray &input, const QStringList &arguments);
// Runs qpdf over input and returns its exit code and text output, for checks such as --check.
struct QpdfReport {
    int ExitCode = -1;
    QString Output;
};
[[nodiscard]] QpdfReport QpdfInspect(const QByteArray &input, const QStringList &arguments);

// The PDFs that Debian packages ship under /usr/share/doc (gzip-compressed ones inflated), by name.
[[nodiscard]] std::vector<std::pair<QString, QByteArray>> RealWorldPdfs();

} // namespace vellix::testing::writing
