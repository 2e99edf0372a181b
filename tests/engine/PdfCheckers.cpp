/*
 * Saves engine documents and examines PDF files with outside programs, so that the engine is not
 * judged by its own reading. The poppler tools report page sizes, rotations, summary values and
 * rendering complaints, while qpdf checks the structure. A tool that exits with an error fails the
 * test without ending it, and the function still returns what it could parse.
 */
#include "tests/engine/PdfCheckers.h"

#include "engine/PdfDocument.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellix::testing {

QByteArray SavedBytes(const quorin::pdfengine::PdfDocument &document)
{
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    document.Save(buffer);
    return bytes;
}

QString SaveDocument(const quorin::pdfengine::PdfDocument &document, const QTemporaryDir &dir, const QString &name)
{
    return WriteTestFile(dir, name, SavedBytes(document));
}

std::vector<PdfInfoPage> PdfInfoPages(const QString &path)
{
    // Without a page range pdfinfo prints a single "Page size" line with no page number, which the
    // patterns below would not match. The large last page stands for the end of the document.
    const ProgramResult result = RunProgram(QStringLiteral("pdfinfo"),
                                            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1000000"), path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    // Matches a line such as "Page    1 size: 612 x 792 pts (letter)". The multiline option lets ^
    // match at the start of each line instead of only at the start of the output.
    static const QRegularExpression size(QStringLiteral("^Page +(\\d+) size: *([0-9.]+) x ([0-9.]+) pts"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression rotation(QStringLiteral("^Page +(\\d+) rot: *(\\d+)"),
                                             QRegularExpression::MultilineOption);
    std::vector<PdfInfoPage> pages;
    for (auto it = size.globalMatch(result.Output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pages.push_back(PdfInfoPage{match.captured(2).toDouble(), match.captured(3).toDouble(), 0});
    }
    for (auto it = rotation.globalMatch(result.Output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // pdfinfo counts pages from 1, the vector from 0. A page number of 0 would wrap to a huge
        // index, which the bounds check drops along with pages that have no size line.
        const auto index = static_cast<std::size_t>(match.captured(1).toInt() - 1);
        if (index < pages.size()) {
            pages[index].Rotation = match.captured(2).toInt();
        }
    }
    return pages;
}

QString PdfInfoValue(const QString &path, const QString &key)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdfinfo"), {path});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    // The key is escaped so that punctuation in it is matched literally. The capture includes the
    // spaces pdfinfo uses to align its columns, hence the trimming.
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral(":(.*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(result.Output);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString PopplerWarnings(const QString &path, const QString &password)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    // The images are only a by-product: they go into a temporary directory that is removed on
    // return, and 20 dpi keeps rendering quick.
    QStringList arguments {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png")};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("-upw") << password;
    }
    arguments << path << dir.filePath(QStringLiteral("page"));
    const ProgramResult result = RunProgram(QStringLiteral("pdftoppm"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output.trimmed();
}

void ExpectQpdfCheckPasses(const QString &path, const QString &password)
{
    QStringList arguments {QStringLiteral("--check"), path};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("--password=") + password;
    }
    const ProgramResult check = RunProgram(QStringLiteral("qpdf"), arguments);
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

} // namespace vellix::testing
