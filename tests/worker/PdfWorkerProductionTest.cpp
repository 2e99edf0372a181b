/*
 * Creates PDFs and exports page images through a client of a real worker process, then lets qpdf,
 * pdfinfo and ImageMagick's identify judge the files, so a pass does not rest on the engine's own
 * reading of them. The fixture supplies the folder m_dir and the client m_client, and every call
 * is awaited before the next step. Refused requests go through the same client as successful ones,
 * and a Generation() still at 1 afterwards shows that no other worker took over.
 */
#include "engine/worker/PdfWorkerClient.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::creation;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// Creation and image export through a real worker process of this build.
class PdfWorkerProductionTest : public vellix::testing::WorkerProcessTest
{
};

} // namespace

TEST_F(PdfWorkerProductionTest, CreatesThreeBlankPagesIntoAFileTheCheckersAccept)
{
    const QString path = m_dir.filePath(QStringLiteral("blank.pdf"));
    QFile output(path);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    EXPECT_EQ(AwaitInTest(m_client->CreateAsync(BlankPdfRequest {595.28, 841.89, 3}, &output)), 3);
    // Closing flushes what QFile still buffers; without it the programs below could read a
    // truncated file.
    output.close();
    const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {path});
    // The newline after the 3 matters: without it a count of 30 would match too.
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.Output.toStdString();
    // A4 is 210 by 297 mm, and 210 / 25.4 * 72 gives 595.28 points, so pdfinfo recognises the size
    // by name.
    EXPECT_TRUE(info.Output.contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << info.Output.toStdString();

    // A refusal is an error reply: the worker stays.
    QBuffer refused;
    refused.open(QIODevice::WriteOnly);
    try {
        (void)AwaitInTest(m_client->CreateAsync(BlankPdfRequest {595, 842, 0}, &refused));
        ADD_FAILURE() << "no pages were created";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Choose 1 to 10,000 pages between 13 mm and 5 m."));
    }
    // The device was open and writable, so an empty buffer shows that the refusal came before any
    // output.
    EXPECT_TRUE(refused.data().isEmpty());
    EXPECT_EQ(m_client->Generation(), 1);
    // The request itself is valid here, one page of an accepted size, which leaves the null device
    // as the only ground for refusal.
    EXPECT_THROW((void)AwaitInTest(m_client->CreateAsync(BlankPdfRequest {595, 842, 1}, nullptr)),
        quorin::core::ArgumentNullException);

    // More pictures than the worker reads are refused before anything is sent.
    try {
        // One path over the limit. The files need not exist, because the count alone decides.
        const QStringList pictures(10001, QStringLiteral("/a.png"));
        (void)AwaitInTest(m_client->CreateAsync(ImagesPdfRequest {pictures, 0, 0, 0}, &refused));
        ADD_FAILURE() << "10,001 pictures were accepted";
    } catch (const quorin::core::ArgumentException &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Choose at most 10,000 images."))) << error.what();
    }
    EXPECT_EQ(m_client->Generation(), 1);
}

TEST_F(PdfWorkerProductionTest, ExportsTwoPagesAsPngFilesOfADocumentItCreated)
{
    TextPdfRequest text;
    text.Text = QStringLiteral("# Heading\r\n\r\n") + QStringLiteral("A line of text.\r\n\r\n").repeated(120);
    text.Markdown = true;
    const QString source = m_dir.filePath(QStringLiteral("text.pdf"));
    QFile output(source);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    const int pages = AwaitInTest(m_client->CreateAsync(text, &output));
    output.close();
    // The export below asks for page indexes 0 and 1, so a shorter document would make the rest
    // meaningless.
    ASSERT_GE(pages, 2);

    const auto document = AwaitInTest(m_client->OpenAsync(source));
    const QString folder = m_dir.filePath(QStringLiteral("images"));
    const QStringList written = AwaitInTest(
        document->ExportImagesAsync({{1, 0}, PdfImageFormat::Png, 72, 90}, folder, QStringLiteral("text")));
    // Page numbers are padded with zeros to the width of the page count: with 12 pages this is "0"
    // and the second page becomes text-page-02.png, with 5 pages it is empty.
    const QString digits = QString(QString::number(pages).size() - 1, QLatin1Char('0'));
    // Indexes count from 0 but file names from 1, and the paths come back in the order requested,
    // so index 1 yields the first name, ending in 2.
    ASSERT_EQ(written,
        (QStringList {folder + QStringLiteral("/text-page-") + digits + QStringLiteral("2.png"),
            folder + QStringLiteral("/text-page-") + digits + QStringLiteral("1.png")}));
    for (const QString &path : written) {
        const ProgramResult identify
            = RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
        // At 72 dots per inch a point becomes one pixel, so an A4 page measures 595 by 842.
        EXPECT_EQ(identify.Output.trimmed(), QStringLiteral("PNG 595 842")) << identify.Output.toStdString();
    }
    // With indexes from 0, the page count itself is the first index past the end.
    try {
        (void)AwaitInTest(
            document->ExportImagesAsync({{pages}, PdfImageFormat::Png, 72, 90}, folder, QStringLiteral("text")));
        ADD_FAILURE() << "a page beyond the document was exported";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
    }
    EXPECT_EQ(m_client->Generation(), 1);
    AwaitInTest(document->DisposeAsync());
}
