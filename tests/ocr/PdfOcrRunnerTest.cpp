/*
 * Checks how an OCR run sizes, chooses, recognises and reports its pages, with a shell script in
 * Tesseract's place. The first tests call PdfOcrRunner's static helpers and OcrRunResult directly;
 * the fixture's tests run the whole of RunAsync over a ScriptedDocument. Two records show what a
 * run did: the script's log has a line for each process started, and the document notes the pages
 * rendered and the texts asked for. Page indexes start at zero, while error messages count from
 * one.
 */
#include "engine/ocr/PdfOcrRunner.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/ocr/OcrTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::ocr;
using vellix::testing::AwaitInTest;
using vellix::testing::ScopedEnvironment;
using vellix::testing::ScriptedDocument;

namespace {

// Half is rounded down but never below one: 3 processors give 1 page, 6 give 3, and 16 would give
// 8 but stop at 4.
TEST(PdfOcrRunnerSizesTest, RunsHalfTheProcessorsAtMostFour)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {6, 3}, {8, 4}, {16, 4}};
    for (const auto &[processors, pages] : cases) {
        EXPECT_EQ(PdfOcrRunner::PagesAtOnce(processors), pages) << processors;
    }
}

// A side in pixels is points / 72 * dpi, rounded, and at least 1. A4 at 300 dpi is 595.28 / 72 *
// 300 = 2480.3, so 2480. The huge page would be 60000 pixels square, so its resolution drops to 50
// dpi: 14400 / 72 * 50 = 10000. Resolution does not go below 1 dpi, where 1e7 points still make
// 138889 pixels.
TEST(PdfOcrRunnerSizesTest, SizesThePagePictureWithinThePixelCap)
{
    struct Case {
        const char *Name;
        double Width;
        double Height;
        int Dpi;
        PdfOcrRunner::PagePicture Expected;
    };
    const Case cases[] = {
        {"A4", 595.28, 841.89, 300, {2480, 3508, 300}},
        {"Huge", 14400, 14400, 300, {10000, 10000, 50}},
        {"Tiny", 0.1, 0.1, 72, {1, 1, 72}},
        // 1.5 pixels rounds to 2, 2.5 to 2: half to even.
        {"HalfToEven", 1.5, 2.5, 72, {2, 2, 72}},
        {"CapAtOneDpi", 1e7, 1e7, 300, {138889, 138889, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfOcrRunner::PagePicture picture = PdfOcrRunner::PictureOf(c.Width, c.Height, c.Dpi);
        EXPECT_EQ(picture, c.Expected) << picture.Width << " x " << picture.Height << " at " << picture.Dpi;
    }
    // About 4.2e12 pixels do not fit an int, so the result is held at the largest one.
    EXPECT_EQ(PdfOcrRunner::Pixels(1e12, 300), std::numeric_limits<int>::max());
}

// Counts code points, not UTF-16 units: the last case is ten letters stored as twenty surrogates.
// The cases sit on both sides of the limit, nine and ten.
TEST(PdfOcrRunnerSizesTest, APageHasTextFromTenLettersOrDigits)
{
    const std::pair<const char16_t *, bool> cases[] = {
        {u"  abc-def.. ghi!! ", false}, // nine letters among spaces and punctuation
        {u"abc 123 defg", true}, // ten
        {u"Straße 12345", true}, // any script
        {u"中文中文中文中文中", false}, // nine
        {u"中文中文中文中文中文", true}, {u"½½½½½½½½½½ ⅫⅫⅫ", false}, // other numbers are not digits
        {u"\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400",
            true}, // letters outside the basic plane count once each
    };
    for (const auto &[text, hasText] : cases) {
        EXPECT_EQ(PdfOcrRunner::HasText(QString::fromUtf16(text)), hasText) << QString::fromUtf16(text).toStdString();
    }
}

// The layer's bytes carry the page number, so a test can tell which page an edit's layer came
// from.
OcrPageResult Page(int page, double confidence, int words, const QString &text = {})
{
    return {page, QByteArray("layer ") + QByteArray::number(page), text, confidence, words};
}

TEST(OcrRunResultTest, WeighsConfidenceByWordsAndEditsOnlyPagesWithWords)
{
    const OcrRunResult result {
        {Page(1, 90, 100, QStringLiteral("one")), Page(2, 10, 0, QString()), Page(5, 60, 50, QStringLiteral("five"))},
        {3}};
    // (90 * 100 + 10 * 0 + 60 * 50) / 150 words = 80; a plain mean of the three pages would be
    // about 53.
    EXPECT_DOUBLE_EQ(result.Confidence(), 80);
    // Page 2 has no text and adds no extra blank line between its neighbours.
    EXPECT_EQ(result.Text(), QStringLiteral("one\n\nfive"));
    const std::vector<PdfPageEdit> edits = result.Edits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(std::get<PdfTextLayerEdit>(edits[0]), (PdfTextLayerEdit {1, QByteArray("layer 1")}));
    EXPECT_EQ(std::get<PdfTextLayerEdit>(edits[1]), (PdfTextLayerEdit {5, QByteArray("layer 5")}));

    // With no words at all the weights add up to zero, and the confidence must be 0 rather than
    // the result of 0 / 0.
    const OcrRunResult empty {{Page(0, 0, 0), Page(1, 0, 0)}, {}};
    EXPECT_TRUE(empty.Edits().empty());
    EXPECT_EQ(empty.Confidence(), 0);
    EXPECT_EQ(empty.Text(), QString());
}

class PdfOcrRunnerTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running without a usable folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_program = vellix::testing::WriteRecordingTesseract(m_dir.filePath(QStringLiteral("bin")));
    }

    [[nodiscard]] QStringList Log() const { return vellix::testing::FileLines(m_log); }

    // Reads m_program at the call, so a test can put its own script there first. An exception from
    // the run comes out of this call.
    OcrRunResult Run(std::shared_ptr<ScriptedDocument> document, OcrRunRequest request,
        PdfOcrRunner::Progress progress = {}, std::stop_token stop = {}, int pagesAtOnce = 0)
    {
        return AwaitInTest(PdfOcrRunner::RunAsync(
            std::move(document), m_program, m_models, std::move(request), std::move(progress), stop, pagesAtOnce));
    }

    // At 72 dpi a point is one pixel, which keeps the pictures small and their sizes easy to
    // predict.
    static OcrOptions English(int dpi = 72) { return OcrOptions({QStringLiteral("eng")}, dpi, 3); }

    QTemporaryDir m_dir;
    QString m_program;
    // Members are initialised in the order declared: the paths need m_dir, and m_logVariable needs
    // m_log. In reverse, the variable is restored before the folder is removed.
    QString m_models = m_dir.filePath(QStringLiteral("models"));
    QString m_log = m_dir.filePath(QStringLiteral("tesseract.log"));
    ScopedEnvironment m_logVariable {"FAKE_TESSERACT_LOG", m_log};
};

// Without texts every page counts as having none, so a run that skips pages with text would still
// recognise them all.
std::shared_ptr<ScriptedDocument> Letters(int pages, std::vector<QString> texts = {})
{
    return std::make_shared<ScriptedDocument>(
        std::vector<PdfPageSize>(size_t(pages), PdfPageSize {612, 792}), std::move(texts));
}

// Six entries name five different pages, since 3 comes twice. With three pages at once they may
// finish in any order, so the results must be put in page order, and progress reports how many are
// finished, not which.
TEST_F(PdfOcrRunnerTest, RecognisesEachRequestedPageOnceInPageOrder)
{
    const auto document = Letters(8);
    std::vector<int> reported;
    const OcrRunResult result = Run(
        document, OcrRunRequest({3, 1, 3, 7, 0, 5}, English(), true),
        [&reported](int finished) { reported.push_back(finished); }, {}, 3);

    std::vector<int> pages;
    for (const OcrPageResult &page : result.Pages) {
        pages.push_back(page.Page);
        // The script ends its text with line breaks and a form feed, which the run must strip.
        EXPECT_EQ(page.Text, QStringLiteral("words of a page"));
        EXPECT_EQ(page.Words, 1);
    }
    EXPECT_EQ(pages, (std::vector<int> {0, 1, 3, 5, 7}));
    EXPECT_EQ(reported, (std::vector<int> {1, 2, 3, 4, 5}));
    EXPECT_EQ(document->TextRequests, 0) << "pages with text were to be included: no text is needed";
    EXPECT_EQ(result.Edits().size(), 5u);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 5);
    // Any log line will do here, as the model folder, language and resolution are the same for
    // each page.
    EXPECT_TRUE(
        log.front().contains(QStringLiteral(" --tessdata-dir ") + m_models + QStringLiteral(" -l eng --dpi 72 ")));
    // The run copied what Tesseract needs into the model folder it hands over.
    EXPECT_TRUE(QFileInfo::exists(QDir(m_models).filePath(QStringLiteral("eng.traineddata"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_models).filePath(QStringLiteral("pdf.ttf"))));
}

// "a.b.c.d.e.f.g.h.i" has only nine letters, so page 0 is still recognised; "Chapter 10 of" has
// eleven letters and digits, so page 1 is skipped without being rendered.
TEST_F(PdfOcrRunnerTest, SkipsPagesThatAlreadyCarryText)
{
    const auto document = Letters(3, {QStringLiteral("a.b.c.d.e.f.g.h.i"), QStringLiteral("Chapter 10 of"), QString()});
    const OcrRunResult result = Run(document, OcrRunRequest({0, 1, 2}, English(), false));
    EXPECT_EQ(document->TextRequests, 3);
    EXPECT_EQ(result.SkippedWithText, std::vector<int> {1});
    EXPECT_EQ(document->Rendered, (std::vector<int> {0, 2}));
    ASSERT_EQ(result.Pages.size(), 2u);
    EXPECT_EQ(result.Pages[1].Page, 2);
}

// Page 0 is valid, yet nothing may be rendered or started for it: all the page numbers are checked
// first. Index 2 appears as page 3 in the message.
TEST_F(PdfOcrRunnerTest, APageOutsideTheDocumentFailsBeforeAnyRecognition)
{
    const auto document = Letters(2);
    try {
        (void)Run(document, OcrRunRequest({0, 2}, English(), true));
        ADD_FAILURE() << "no error";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Page 3 does not exist."));
    }
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(document->Rendered.empty());
    EXPECT_THROW((void)Run(document, OcrRunRequest({-1}, English(), true)), PdfException);
    EXPECT_THROW(
        (void)AwaitInTest(PdfOcrRunner::RunAsync(nullptr, m_program, m_models, OcrRunRequest({0}, English(), true))),
        quorin::core::ArgumentNullException);
}

// The script reads the picture's height from bytes 22 and 23, high byte first, where a PNG header
// keeps the lower half of it.
TEST_F(PdfOcrRunnerTest, AFailedPageLetsTheOthersFinishThenFailsWithTheFirstFailure)
{
    // Pages 2 and 4 (their pictures are 3 and 5 pixels high at 72 dpi) fail; the others succeed.
    m_program = vellix::testing::WriteFakeTesseract(m_dir.filePath(QStringLiteral("failing")), QStringLiteral(R"(
echo "$1" >> "$FAKE_TESSERACT_LOG"
height=$(od -An -tu1 -j22 -N2 "$1" | awk '{ print $1 * 256 + $2 }')
if [ "$height" = 3 ] || [ "$height" = 5 ]; then echo "bad page $height" >&2; exit 1; fi
printf x > "$2.pdf")"));
    std::vector<PdfPageSize> sizes;
    for (int page = 0; page < 6; ++page) {
        // Page index n is n + 1 points high, so at 72 dpi the height tells the script which page
        // it has.
        sizes.push_back(PdfPageSize {1, double(page + 1)});
    }
    const auto document = std::make_shared<ScriptedDocument>(sizes);
    try {
        (void)Run(document, OcrRunRequest({0, 1, 2, 3, 4, 5}, English(), true), {}, {}, 2);
        ADD_FAILURE() << "no error";
    } catch (const PdfException &error) {
        // The first 3 is the page number counted from one, the second the height the script wrote
        // to its error output. The failure at height 5 is not the one reported.
        EXPECT_EQ(error.Message(), QStringLiteral("Tesseract could not read page 3: bad page 3"));
    }
    // All six scripts started, so the failure of page index 2 did not hold back the pages after
    // it.
    EXPECT_EQ(Log().size(), 6);
}

// Each script logs its shell's process id and then sleeps, so both places stay taken until the
// stop. StopWhen waits for two log lines, which proves that both processes run before the cancel;
// its timer fires while Run waits on the event loop.
TEST_F(PdfOcrRunnerTest, CancellingStopsEveryPage)
{
    m_program = vellix::testing::WriteFakeTesseract(m_dir.filePath(QStringLiteral("slow")), QStringLiteral(R"(
echo "$$" >> "$FAKE_TESSERACT_LOG"
sleep 600)"));
    const auto document = Letters(6);
    std::stop_source stop;
    // Declared after stop, so the timer that refers to it is destroyed first.
    const auto stopper = vellix::testing::StopWhen(stop, [this] { return Log().size() >= 2; });
    EXPECT_THROW((void)Run(document, OcrRunRequest({0, 1, 2, 3, 4, 5}, English(), true), {}, stop.get_token(), 2),
        quorin::core::OperationCanceledException);
    const QStringList started = Log();
    EXPECT_EQ(started.size(), 2) << "pages waiting for their turn must not start";
    for (const QString &pid : started) {
        // The logged ids must belong to processes that have ended; otherwise a cancelled run would
        // leave them sleeping for ten minutes.
        EXPECT_TRUE(vellix::testing::ProcessEnds(pid.toLongLong()));
    }
    // An upper bound: pages still waiting when the stop came must not have been rendered either.
    EXPECT_LE(document->Rendered.size(), 2u);
}

} // namespace
