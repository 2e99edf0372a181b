/*
 * Builds the PDF bytes and files that the engine tests work on. TextPdf turns page descriptions
 * into numbered objects and hands them to BuildPdf, which records where each object starts and
 * writes the cross-reference table from that. WriteTestFile puts bytes on disk, and RealPdf uses
 * it for its copies. Failures are recorded as non-fatal expectations, so a helper still returns a
 * value and the calling test goes on.
 */
#include "tests/engine/EngineTestFiles.h"

#include "tests/support/TestSupport.h"

#include "platform/core/history/Gzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellix::testing {

QByteArray BuildPdf(const std::vector<QByteArray> &objects, const QByteArray &trailerExtra)
{
    // By PDF convention, the comment with four bytes above 0x7F tells transfer programs that the
    // file is binary. The two header lines take 15 bytes, so object 1 starts at offset 15.
    QByteArray pdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the table must point at the first byte of
        // "N 0 obj".
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(static_cast<qulonglong>(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, hence one entry more than there are objects. Each
    // entry must be exactly 20 bytes long, which is why a space stands before the line break.
    pdf += "xref\n0 " + QByteArray::number(static_cast<qulonglong>(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // The root is fixed to object 1, so the caller's first object must be the catalog.
    pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<qulonglong>(objects.size() + 1)) + " /Root 1 0 R "
        + trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

QByteArray Escaped(const QString &line)
{
    QByteArray text = line.toLatin1();
    // Backslashes go first. Done last, the step would also double the ones added here: "(" would
    // become two backslashes and a bare parenthesis, which opens a nested string.
    text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return text;
}

QByteArray Stream(const QByteArray &content)
{
    // /Length counts the content alone, without the line break before endstream.
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

} // namespace

QByteArray TextPdf(const std::vector<TextPage> &pages, const QByteArray &catalogExtra,
                   const std::vector<QByteArray> &extraObjects, const QByteArray &trailerExtra)
{
    QByteArray kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Must agree with the order in which the loop below appends objects: page 0 is object 4
        // with its content in 5, page 1 is object 6 with its content in 7.
        kids += QByteArray::number(static_cast<qulonglong>(4 + 2 * i)) + " 0 R ";
    }
    std::vector<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(static_cast<qulonglong>(pages.size()))
            + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TextPage &page = pages[i];
        // On a page 792 high the first line sits at 720. Each later Td is relative to the start of
        // the line before, so the next ones sit at 700 and 680.
        QByteArray content = "BT /F1 12 Tf 14 TL 72 " + QByteArray::number(page.Height - 72) + " Td\n";
        for (const QString &line : page.Lines) {
            content += "(" + Escaped(line) + ") Tj 0 -20 Td\n";
        }
        content += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(page.Width) + " "
                          + QByteArray::number(page.Height) + "] /Rotate " + QByteArray::number(page.Rotate)
                          + " " + page.PageExtra + " /Resources << /Font << /F1 3 0 R >> >> /Contents "
                          + QByteArray::number(static_cast<qulonglong>(5 + 2 * i)) + " 0 R >>");
        objects.push_back(Stream(content));
    }
    // The first extra object gets number 4 + 2 * pages: 6 after one page, 8 after two. Callers
    // write their references with these numbers.
    objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
    return BuildPdf(objects, trailerExtra);
}

QString WriteTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}


QString RealPdf(const QTemporaryDir &dir, const QString &relative)
{
    const QString source = QStringLiteral("/usr/share/doc/") + relative;
    const QString name = QFileInfo(relative).fileName();
    // The plain file wins; the .gz form is tried only when it does not exist.
    if (QFileInfo::exists(source)) {
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return WriteTestFile(dir, name, file.readAll());
    }
    QFile compressed(source + QStringLiteral(".gz"));
    EXPECT_TRUE(compressed.open(QIODevice::ReadOnly)) << "missing " << source.toStdString() << "(.gz)";
    return WriteTestFile(dir, name, quorin::core::filesystem::Gzip::Decompress(compressed.readAll()));
}

QString RunQpdf(const QStringList &arguments, bool allowWarnings)
{
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"), arguments);
    const bool ok = result.ExitCode == 0 || (allowWarnings && result.ExitCode == 3);
    EXPECT_TRUE(ok) << "qpdf " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                    << result.Output.toStdString();
    return result.Output;
}

} // namespace vellix::testing
