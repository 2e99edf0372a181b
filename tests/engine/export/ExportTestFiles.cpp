/*
 * Builds PDF input for the export tests and inspects the packages they produce through outside
 * programs. Placed text becomes page contents and numbered objects that BuildPdf assembles;
 * ZipEntry and ZipListing hand short programs to RunPython, while CheckPackage runs unzip and
 * xmllint. A program that fails is reported through EXPECT, so the helper still returns what it
 * has and the calling test goes on.
 */
#include "tests/engine/export/ExportTestFiles.h"

#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellix::testing {

QByteArray PlacedTextPdf(const std::vector<std::vector<PlacedText>> &pages, const QByteArray &infoTitle)
{
    // Objects: 1 catalog, 2 pages, 3 font, 4 information, then a page and its content per page.
    QByteArray kids;
    // Position i of this list is object i + 1, which the fixed references 2 0 R, 3 0 R and 4 0 R
    // rely on. The second place stays empty until the pages are known.
    std::vector<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        {},
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< " + (infoTitle.isEmpty() ? QByteArray() : "/Title (" + infoTitle + ")") + " >>",
    };
    for (const std::vector<PlacedText> &page : pages) {
        QByteArray content;
        for (const PlacedText &piece : page) {
            // A BT ... ET pair of its own resets the text position, so X and Y count from the
            // page's lower left corner rather than from the piece before.
            content += "BT /F1 " + QByteArray::number(piece.Size) + " Tf " + QByteArray::number(piece.X) + " "
                + QByteArray::number(piece.Y) + " Td (" + piece.Text + ") Tj ET\n";
        }
        // After the four fixed objects the first page becomes object 5 and its content object 6;
        // the next page takes 7 and 8.
        const QByteArray number = QByteArray::number(static_cast<qulonglong>(objects.size() + 1));
        kids += number + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents "
            + QByteArray::number(static_cast<qulonglong>(objects.size() + 2)) + " 0 R >>");
        objects.push_back(
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count "
        + QByteArray::number(static_cast<qulonglong>(pages.size())) + " >>";
    return BuildPdf(objects, "/Info 4 0 R");
}

QByteArray SampleReportPdf()
{
    // The rows of the table lie 14 points apart in two columns. The pipe, the "#", the angle
    // brackets and the ampersand need escaping in one format or another, and \351 is the octal
    // WinAnsi code of é.
    return PlacedTextPdf(
        {
            {
                {"Annual report", 72, 740, 20},
                {"Sales grew in every region.", 72, 700, 10},
                {"Region", 72, 600, 10},
                {"Total", 250, 600, 10},
                {"North | East", 72, 586, 10},
                {"1,234.5", 250, 586, 10},
                {"South", 72, 572, 10},
                {"007", 250, 572, 10},
            },
            {},
            {
                {"Outlook", 72, 740, 14},
                {"#1 priority: caf\\351 <growth>.", 72, 700, 10},
            },
        },
        "Sales & Co");
}

QByteArray ZipEntry(const QString &zipPath, const QString &entry)
{
    // The entry passes through a QString and back to UTF-8, so this suits XML parts, not pictures.
    return RunPython(
        QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
        {zipPath, entry})
        .toUtf8();
}

QStringList ZipListing(const QString &zipPath)
{
    // Compression type 0 is stored; whatever else an entry has is printed as deflated.
    return RunPython(QStringLiteral("import sys, zipfile\n"
                                    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                    "    print(i.filename, 'stored' if i.compress_type == 0 else 'deflated')"),
        {zipPath})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString CheckPackage(const QTemporaryDir &dir, const QString &zipPath)
{
    const ProgramResult test = RunProgram(QStringLiteral("unzip"), {QStringLiteral("-tq"), zipPath});
    EXPECT_EQ(test.ExitCode, 0) << test.Output.toStdString();
    const QString folder = dir.filePath(QFileInfo(zipPath).fileName() + QStringLiteral(".parts"));
    const ProgramResult extract
        = RunProgram(QStringLiteral("unzip"), {QStringLiteral("-qo"), zipPath, QStringLiteral("-d"), folder});
    EXPECT_EQ(extract.ExitCode, 0) << extract.Output.toStdString();
    QDirIterator parts(
        folder, {QStringLiteral("*.xml"), QStringLiteral("*.rels")}, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (parts.hasNext()) {
        const QString part = parts.next();
        const ProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), part});
        EXPECT_EQ(lint.ExitCode, 0) << part.toStdString() << ": " << lint.Output.toStdString();
        ++checked;
    }
    // An archive without XML parts would otherwise pass, as the loop would have nothing to check.
    EXPECT_GT(checked, 0);
    return folder;
}

QString RunPython(const QString &program, const QStringList &arguments)
{
    // With -c, sys.argv[0] is "-c" itself, so the arguments start at sys.argv[1].
    const ProgramResult run = RunProgram(QStringLiteral("/usr/bin/python3"),
        QStringList {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"), program} + arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    return run.Output;
}

} // namespace vellix::testing
