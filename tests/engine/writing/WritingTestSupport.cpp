/*
 * Gives the writing tests their PDF inputs and the means to check results. PdfBuilder appends to
 * one byte buffer and notes where each object starts; ClassicXref and XrefStream turn those notes
 * into cross-reference data, so they come after the objects they list. Qpdf and QpdfInspect put
 * the input into a temporary directory that is deleted when they return, so results are handed
 * back as bytes or text and not as paths.
 */
#include "tests/engine/writing/WritingTestSupport.h"

#include "tests/support/TestSupport.h"

#include "platform/core/history/Gzip.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace vellix::testing::writing {

namespace {

// Emits the lowest bytes of value, highest first: 0x0102 with bytes 4 gives 00 00 01 02. Anything
// above the requested width is dropped.
void AppendBigEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

QStringList WithPaths(const QStringList &arguments, const QString &in, const QString &out)
{
    QStringList result;
    bool placed = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("@in") || argument == QLatin1String("@out")) {
            // A single placeholder turns off appending for both paths, so a list that holds only
            // "@in" gets no output path.
            placed = true;
            result.append(argument == QLatin1String("@in") ? in : out);
        } else {
            result.append(argument);
        }
    }
    if (!placed) {
        result << in << out;
    }
    return result;
}

} // namespace

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
    // functions. After a failed open the caller gets empty bytes and the test goes on, marked as
    // failed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT leaves only this function; the caller still runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Fixture(const QString &name)
{
    return ReadBytes(FixturePath(QStringLiteral("writing/") + name));
}

PdfBuilder::PdfBuilder(QByteArray header)
    : m_bytes(std::move(header))
{
}

PdfBuilder &PdfBuilder::Object(int number, const QByteArray &body)
{
    // Taken before appending, so the offset points at the object number itself. Writing the same
    // number again replaces the entry, and later tables then point at the newer body.
    m_offsets[number] = m_bytes.size();
    m_bytes += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    return *this;
}

PdfBuilder &PdfBuilder::Stream(int number, const QByteArray &entries, const QByteArray &data)
{
    // Length counts the data alone; the line break before endstream is not part of it.
    return Object(number, "<<" + entries + "/Length " + QByteArray::number(data.size()) + ">>\nstream\n" + data
                              + "\nendstream");
}

PdfBuilder &PdfBuilder::Raw(const QByteArray &bytes)
{
    m_bytes += bytes;
    return *this;
}

qint64 PdfBuilder::ClassicXref(const QByteArray &trailerEntries, const std::vector<int> &numbers)
{
    std::vector<int> listed = numbers;
    // The map yields the numbers in ascending order. Numbers passed in by the caller must already
    // be written, or at() below throws.
    if (listed.empty()) {
        for (const auto &[number, offset] : m_offsets) {
            listed.push_back(number);
        }
    }
    const qint64 start = m_bytes.size();
    // Each entry is exactly 20 bytes, line end included, as the format demands. Every object gets
    // a subsection of its own, so gaps in the numbering need no filler: object 1 at offset 9
    // becomes "1 1" and then "0000000009 00000 n".
    m_bytes += "xref\n0 1\n0000000000 65535 f\r\n";
    for (const int number : listed) {
        m_bytes += QByteArray::number(number) + " 1\n"
                   + QByteArray::number(m_offsets.at(number)).rightJustified(10, '0') + " 00000 n\r\n";
    }
    m_bytes += "trailer\n<<" + trailerEntries + ">>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n";
    return start;
}

qint64 PdfBuilder::XrefStream(int number, const QByteArray &entries,
                              const std::map<int, std::vector<quint32>> &extraRows, bool withStartXref)
{
    const qint64 start = m_bytes.size();
    std::map<int, std::vector<quint32>> rows = extraRows;
    for (const auto &[listed, offset] : m_offsets) {
        // emplace keeps an existing row, so an extra row wins over the recorded offset of the same
        // number.
        rows.emplace(listed, std::vector<quint32> {1, quint32(offset), 0});
    }
    // The stream lists itself. Its offset is known already because it is the next thing appended.
    rows[number] = {1, quint32(start), 0};
    QByteArray index;
    QByteArray data;
    for (const auto &[listed, row] : rows) {
        index += QByteArray::number(listed) + " 1 ";
        data.append(char(row.at(0)));
        // With the type byte before it and two bytes after it, a row takes 7 bytes, matching W[1 4
        // 2]: {1, 9, 0} becomes 01 00 00 00 09 00 00.
        AppendBigEndian(data, row.at(1), 4);
        AppendBigEndian(data, row.at(2), 2);
    }
    Stream(number, "/Type/XRef/W[1 4 2]/Index[" + index.trimmed() + "]" + entries, data);
    if (withStartXref) {
        m_bytes += "startxref\n" + QByteArray::number(start) + "\n%%EOF\n";
    }
    return start;
}

QByteArray OnePagePdf(const QByteArray &title)
{
    // The title goes in verbatim, so it must be a complete PDF string with its delimiters.
    PdfBuilder pdf;
    pdf.Object(1, "<</Type/Catalog/Pages 2 0 R>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R>>")
        .Stream(4, "", "BT /F1 12 Tf 72 720 Td (Hello) Tj ET")
        .Object(5, "<</Title" + title + "/Producer(hand)>>");
    pdf.ClassicXref(
        "/Size 6/Root 1 0 R/Info 5 0 R/ID[<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>]");
    return pdf.Bytes();
}

QByteArray Qpdf(const QByteArray &input, const QStringList &arguments)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    WriteBytes(in, input);
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"), WithPaths(arguments, in, out));
    EXPECT_TRUE(result.ExitCode == 0 || result.ExitCode == 3) << result.Output.toStdString();
    return ReadBytes(out);
}

QpdfReport QpdfInspect(const QByteArray &input, const QStringList &arguments)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    WriteBytes(in, input);
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"), QStringList(arguments) << in);
    // The exit code is not judged here; the calling test decides which one it expects.
    return {result.ExitCode, result.Output};
}

std::vector<std::pair<QString, QByteArray>> RealWorldPdfs()
{
    std::vector<std::pair<QString, QByteArray>> files;
    QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf"), QStringLiteral("*.pdf.gz")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray raw = ReadBytes(path);
        QByteArray bytes = path.endsWith(QLatin1String(".gz")) ? quorin::core::filesystem::Gzip::Decompress(raw) : raw;
        if (bytes.startsWith("%PDF-")) {
            files.emplace_back(it.fileName(), std::move(bytes));
        }
    }
    // Directory iteration has no fixed order, so sorting keeps runs comparable. Files that share a
    // name are ordered by their bytes.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace vellix::testing::writing
