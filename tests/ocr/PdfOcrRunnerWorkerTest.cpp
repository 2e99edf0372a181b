// Recognition end to end: a page that is only a picture of known words goes through a real document
// worker and the real Tesseract, and the text layer it yields is composed back into the document.

#include "engine/ocr/PdfOcrRunner.h"
#include "engine/ocr/TesseractOcr.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/support/ScannedPdf.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::ocr;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

constexpr int ScanDpi = 200;
constexpr double PageWidth = 612;
constexpr double PageHeight = 792;

using Word = vellix::testing::ScannedWord;

// The words pdftotext finds, with their boxes.
std::vector<Word> WordsOf(const QString &path)
{
    const auto result = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(result.Output); it.hasNext();) {
        const auto match = it.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.push_back({match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

class PdfOcrRunnerWorkerTest : public vellix::testing::WorkerProcessTest
{
};

TEST_F(PdfOcrRunnerWorkerTest, APictureOfWordsBecomesTextAtTheWordsPlaces)
{
    const QSizeF page(PageWidth, PageHeight);
    QImage scan = vellix::testing::BlankScan(page, ScanDpi);
    const std::vector<Word> drawn = vellix::testing::DrawScannedLines(
        scan, {QStringLiteral("Quarterly invoice summary"), QStringLiteral("Payment received with thanks")}, ScanDpi);
    const QString scanned = m_dir.filePath(QStringLiteral("scanned.pdf"));
    vellix::testing::WriteScannedPdf(scanned, scan, page, ScanDpi);
    ASSERT_TRUE(WordsOf(scanned).empty()) << "the scanned page must carry no text of its own";

    const std::optional<QString> program = TesseractOcr::Locate();
    ASSERT_TRUE(program.has_value());
    const auto document = AwaitInTest(m_client->OpenAsync(scanned));
    std::vector<int> progress;
    const OcrRunResult result
        = AwaitInTest(PdfOcrRunner::RunAsync(document, *program, m_dir.filePath(QStringLiteral("models")),
            OcrRunRequest({0}, OcrOptions({QStringLiteral("eng")}, 300, 3), false),
            [&progress](int finished) { progress.push_back(finished); }));

    EXPECT_EQ(progress, std::vector<int> {1});
    ASSERT_EQ(result.Pages.size(), 1u);
    EXPECT_EQ(result.Pages.front().Words, 7);
    EXPECT_GT(result.Confidence(), 80);
    EXPECT_EQ(result.Text(), QStringLiteral("Quarterly invoice summary\n\nPayment received with thanks"));

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    ASSERT_EQ(
        AwaitInTest(m_client->ComposeAsync({document}, {PdfPagePlan {0, 0, 0, 0, 0}}, result.Edits(), &output)), 1);
    const QString searchable = m_dir.filePath(QStringLiteral("searchable.pdf"));
    QFile file(searchable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(output.data());
    file.close();

    const auto check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), searchable});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const std::vector<Word> found = WordsOf(searchable);
    ASSERT_EQ(found.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].Text.toStdString());
        EXPECT_EQ(found[i].Text, drawn[i].Text);
        // Tesseract's boxes hug the ink and the layer starts each word at its box. pdftotext measures the
        // layer's stretched glyphs up to about one character short of the ink's right edge, and its
        // heights follow the layer font's ascent and descent rather than the ink.
        const double character = drawn[i].Box.width() / drawn[i].Text.size();
        EXPECT_NEAR(found[i].Box.left(), drawn[i].Box.left(), 3);
        EXPECT_NEAR(found[i].Box.right(), drawn[i].Box.right(), character + 3);
        EXPECT_NEAR(found[i].Box.center().y(), drawn[i].Box.center().y(), 8);
    }
    AwaitInTest(document->DisposeAsync());
}

} // namespace
