#include "app/Printing/QtPrinting.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/Printing/PrintSystem.h"
#include "app/Printing/PrinterPropertiesSheet.h"
#include "app/Printing/QtPrinterBackend.h"

#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PageSpanFanOut.h"
#include "engine/worker/PdfWorkerPool.h"
#include "platform/core/Errors.h"
#include "tests/app/kit/PrintServer.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <coroutine>
#include <stop_token>

using lumivelle::printing::PageRenderer;
using lumivelle::printing::PagesRenderer;
using lumivelle::printing::PageTake;
using lumivelle::printing::PrinterSettings;
using lumivelle::printing::PrintRequest;
using lumivelle::printing::PrintScale;
using quorin::pdfengine::PdfSearchPages;
using quorin::pdfengine::worker::IPdfWorkerClient;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PageSpanFanOut;
using quorin::pdfengine::worker::PdfPageRender;
using quorin::pdfengine::worker::PdfWorkerPool;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
namespace QtPrinting = lumivelle::printing::QtPrinting;

namespace {

PrinterSettings Paper(QPageSize::PageSizeId id)
{
    PrinterSettings settings;
    settings.PaperSize = QPageSize(id);
    return settings;
}

// Prints pages of the 36-page libtasn1 manual (a real PDF of another producer) through a real worker
// into PDF files, and checks them with poppler's tools.
class QtPrintingTest : public vellix::testing::WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        m_manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
        m_document = AwaitInTest(m_client->OpenAsync(m_manual, std::nullopt, {}));
    }

    // One page at a time, as the print dialog's preview asks.
    [[nodiscard]] PageRenderer PreviewRenderer() const
    {
        return [document = m_document](int page, int width, int height, int turns, std::stop_token stop) {
            return document->RenderAsync(page, width, height, turns, stop);
        };
    }

    // The pages of the manual on workers, by default on its own worker alone.
    [[nodiscard]] PagesRenderer Renderer() const { return Renderer(m_client, m_document); }
    [[nodiscard]] static PagesRenderer Renderer(
        std::shared_ptr<IPdfWorkerClient> workers, std::shared_ptr<IRemotePdfDocument> document)
    {
        return [workers, document](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
            return workers->RenderPagesAsync(document, std::move(pages), std::move(take), std::move(stop));
        };
    }

    [[nodiscard]] QString Output(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Prints the pages to a file and answers the progress reports in order.
    std::vector<int> PrintToFile(PrintRequest request, const QString &file, std::stop_source *stop = nullptr,
        std::optional<PagesRenderer> renderer = std::nullopt)
    {
        std::vector<int> reports;
        AwaitInTest(QtPrinting::PrintAsync(
            std::move(request), QStringLiteral("libtasn1.pdf"), m_document->PageSizes(),
            renderer ? *renderer : Renderer(),
            [&](int sent) {
                reports.push_back(sent);
                if (stop && sent == 2) {
                    stop->request_stop();
                }
            },
            stop ? stop->get_token() : std::stop_token {}, file));
        return reports;
    }

    [[nodiscard]] static QString Info(const QString &file)
    {
        const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {file});
        EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
        return info.Output;
    }

    // How far one page of two PDFs differ when poppler renders both grey and they are averaged over
    // blocks of 4 x 4 pixels (a raster copy of text differs from the vector original at the glyphs'
    // edges only): the mean absolute difference of the blocks, 0 to 255. The same page stays below 4;
    // two pages of the manual differ by more than 6.
    [[nodiscard]] double Difference(const QString &a, int pageA, const QString &b, int pageB) const
    {
        const QImage first = Render(a, pageA, QStringLiteral("a"));
        const QImage second = Render(b, pageB, QStringLiteral("b"));
        EXPECT_EQ(first.size(), second.size());
        if (first.size() != second.size() || first.isNull()) {
            return 255;
        }
        double total = 0;
        for (int y = 0; y < first.height(); ++y) {
            const uchar *rowA = first.constScanLine(y);
            const uchar *rowB = second.constScanLine(y);
            for (int x = 0; x < first.width(); ++x) {
                total += std::abs(rowA[x] - rowB[x]);
            }
        }
        return total / (static_cast<double>(first.width()) * first.height());
    }

    [[nodiscard]] QImage Render(const QString &file, int page, const QString &stem) const
    {
        const QString prefix = m_dir.filePath(stem);
        const ProgramResult result = RunProgram(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("24"), QStringLiteral("-gray"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), file, prefix});
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        const QImage full = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
        return full.scaled(full.width() / 4, full.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The manual open in a pool of workers of this build, which renders a long job's pages on several of
    // them at once; counts the workers started.
    [[nodiscard]] std::shared_ptr<IRemotePdfDocument> OpenInPool()
    {
        m_pool = PdfWorkerPool::Create([start = Starter(), started = m_poolStarts] {
            ++*started;
            return start();
        });
        return AwaitInTest(m_pool->OpenAsync(m_manual));
    }

    void TearDown() override
    {
        if (m_pool) {
            AwaitInTest(m_pool->DisposeAsync());
        }
        WorkerProcessTest::TearDown();
    }

    // Each page of a PDF as poppler renders it, grey, at a few dots per inch.
    [[nodiscard]] std::vector<QByteArray> Sheets(const QString &file, const QString &stem) const
    {
        const QString prefix = m_dir.filePath(stem);
        const ProgramResult result = RunProgram(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-gray"), file, prefix});
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        std::vector<QByteArray> sheets;
        for (int page = 1;; ++page) {
            QFile sheet(prefix + QStringLiteral("-%1.pgm").arg(page, 2, 10, QLatin1Char('0')));
            if (!sheet.open(QIODevice::ReadOnly)) {
                return sheets;
            }
            sheets.push_back(sheet.readAll());
        }
    }

    QString m_manual;
    std::shared_ptr<IRemotePdfDocument> m_document;
    std::shared_ptr<PdfWorkerPool> m_pool;
    std::shared_ptr<std::atomic<int>> m_poolStarts = std::make_shared<std::atomic<int>>(0);
};

// Resumes the awaiting coroutine at a later turn of the event loop.
struct LaterTurn {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

// What a scrambled render saw: the pages in the order they were handed over, and the page images alive
// at once.
struct Scramble {
    std::vector<std::size_t> Arrivals;
    std::atomic<int> Live = 0;
    int Peak = 0;
};

// The flat grey each page of a scrambled render is painted, a level of its own.
int Grey(std::size_t index)
{
    return 30 + 8 * static_cast<int>(index);
}

// A page image of one flat grey whose life seen counts (the printing may let it go on any thread).
QImage FlatPage(const PdfPageRender &page, int grey, const std::shared_ptr<Scramble> &seen)
{
    struct Pixels {
        Pixels(std::size_t count, QRgb colour, std::shared_ptr<Scramble> counter)
            : Bgra(count, colour)
            , Seen(std::move(counter))
        {
            Seen->Peak = std::max(Seen->Peak, ++Seen->Live);
        }
        Pixels(const Pixels &) = delete;
        Pixels &operator=(const Pixels &) = delete;
        ~Pixels() { --Seen->Live; }

        std::vector<QRgb> Bgra;
        std::shared_ptr<Scramble> Seen;
    };
    auto pixels
        = std::make_unique<Pixels>(static_cast<std::size_t>(page.Width) * page.Height, qRgb(grey, grey, grey), seen);
    uchar *bits = reinterpret_cast<uchar *>(pixels->Bgra.data());
    const QImage image(
        bits, page.Width, page.Height, page.Width * 4, QImage::Format_ARGB32_Premultiplied,
        [](void *owner) { delete static_cast<Pixels *>(owner); }, pixels.get());
    pixels.release(); // the image owns it now
    return image;
}

// Three renders at once over the document's own worker and two of pool's (the workers open the file, the
// pages come from the test): once every worker has a page, each paints its page over one to three turns
// of the event loop (far faster than drawing the page), so that pages finish out of order; the fan-out hands them
// over in order, with as many pages ahead as a render of the pool keeps.
PagesRenderer ScrambledRenderer(
    std::shared_ptr<PdfWorkerPool> pool, std::shared_ptr<IRemotePdfDocument> document, std::shared_ptr<Scramble> seen)
{
    return [pool, document, seen](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
        constexpr int workers = 3;
        PageSpanFanOut::Plan plan {pool, document->Path(), std::nullopt, static_cast<int>(pages.size()), document,
            workers, 1, workers + PdfWorkerPool::RenderPagesAhead};
        const auto joined = std::make_shared<int>(0);
        PageSpanFanOut::SpanWork<QImage> paint
            = [pages, seen, joined](std::shared_ptr<IRemotePdfDocument>, PdfSearchPages span,
                  std::stop_token spanStop) -> QCoro::Task<QImage> {
            const auto index = static_cast<std::size_t>(span.First);
            ++*joined;
            while (*joined < workers && !spanStop.stop_requested()) {
                co_await LaterTurn {}; // the first pages wait until every worker has one
            }
            for (int turn = 0; turn < 3 - static_cast<int>(index % 3); ++turn) {
                co_await LaterTurn {};
            }
            seen->Arrivals.push_back(index);
            co_return FlatPage(pages[index], Grey(index), seen);
        };
        PageSpanFanOut::SpanDone<QImage> hand
            = [take](PdfSearchPages span, QImage image, std::stop_token failed) -> QCoro::Task<bool> {
            co_await take(static_cast<std::size_t>(span.First), std::move(image), std::move(failed));
            co_return true;
        };
        return PageSpanFanOut::RunAsync(std::move(plan), std::move(paint), std::move(hand), std::move(stop));
    };
}

TEST_F(QtPrintingTest, PrintsTheWholeManualToAFileThatRendersLikeTheSource)
{
    PrintRequest request {QString(), Paper(QPageSize::Letter), {}, PrintScale::Fit};
    for (int i = 0; i < 36; ++i) {
        request.Pages.push_back(i);
    }
    const QString file = Output("printed.pdf");

    const std::vector<int> reports = PrintToFile(std::move(request), file);

    ASSERT_EQ(reports.size(), 36u);
    EXPECT_EQ(reports.front(), 1);
    EXPECT_EQ(reports.back(), 36);
    const QString info = Info(file);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+36\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
    for (const int page : {1, 5, 36}) {
        SCOPED_TRACE(page);
        EXPECT_LT(Difference(m_manual, page, file, page), 4.0);
    }
}

// The program reaches printing through its printing module, loaded at the first use: the module's path
// prints the same pages, and its printer backend answers.
TEST_F(QtPrintingTest, TheProgramsPrintingModuleLoadsOnFirstUseAndPrints)
{
    const auto mapped = [] { return vellix::testing::MapsLibrary(0, QStringLiteral("vellix-printing.so")); };
    const std::shared_ptr<const lumivelle::printing::IPrinterBackend> backend
        = lumivelle::printing::PrintSystemLoader::Backend();
    EXPECT_FALSE(mapped()); // a backend alone loads nothing
    EXPECT_NO_THROW(static_cast<void>(backend->ListPrinters()));
    EXPECT_TRUE(mapped());

    const QString file = Output("module.pdf");
    AwaitInTest(lumivelle::printing::PrintSystemLoader::Get().PrintAsync(
        PrintRequest {QString(), Paper(QPageSize::Letter), {4, 0}, PrintScale::Fit}, QStringLiteral("libtasn1.pdf"),
        m_document->PageSizes(), Renderer(), [](int) {}, {}, file));
    const QString info = Info(file);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_LT(Difference(m_manual, 5, file, 1), 4.0);
}

TEST_F(QtPrintingTest, PrintsTheChosenPagesInTheirOrderAndARepeatedPageAgain)
{
    const QString file = Output("chosen.pdf");

    PrintToFile(PrintRequest {QString(), Paper(QPageSize::Letter), {4, 0, 0}, PrintScale::Fit}, file);

    EXPECT_TRUE(Info(file).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    EXPECT_LT(Difference(m_manual, 5, file, 1), 4.0);
    EXPECT_LT(Difference(m_manual, 1, file, 2), 4.0);
    EXPECT_LT(Difference(m_manual, 1, file, 3), 4.0);
    EXPECT_GT(Difference(m_manual, 5, file, 2), 5.0); // the comparison tells pages apart
}

TEST_F(QtPrintingTest, PrintsOnTheChosenPaper)
{
    const QString file = Output("a4.pdf");

    PrintToFile(PrintRequest {QString(), Paper(QPageSize::A4), {0}, PrintScale::ActualSize}, file);

    const QString info = Info(file);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
}

// A stop after the second page ends the job, also while later pages wait on several workers for their turn.
TEST_F(QtPrintingTest, CancellingBetweenPagesAbortsTheJobAndLeavesNoFile)
{
    const std::shared_ptr<IRemotePdfDocument> pooled = OpenInPool();
    struct Case {
        const char *Name;
        PagesRenderer Render;
        int Pages;
    };
    const Case cases[] = {
        {"on the document's worker", Renderer(), 5},
        {"on several workers", Renderer(m_pool, pooled), 36},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        const QString file = Output("cancelled.pdf");
        PrintRequest request {QString(), Paper(QPageSize::Letter), {}, PrintScale::Fit};
        for (int page = 0; page < item.Pages; ++page) {
            request.Pages.push_back(page);
        }
        std::stop_source stop;

        EXPECT_THROW(
            PrintToFile(std::move(request), file, &stop, item.Render), quorin::core::OperationCanceledException);

        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_EQ(AwaitInTest(pooled->RenderAsync(0, 60, 80, 0)).size(), 60 * 80 * 4); // its worker goes on
    AwaitInTest(pooled->DisposeAsync());
}

// The whole manual with its pages rendered on several workers at once prints as it does on the document's
// own worker alone: poppler shows every sheet the same, to the pixel.
TEST_F(QtPrintingTest, PagesRenderedOnSeveralWorkersPrintAsOnOne)
{
    const std::shared_ptr<IRemotePdfDocument> pooled = OpenInPool();
    PrinterSettings settings = Paper(QPageSize::Letter);
    settings.Resolution = 150;
    PrintRequest request {QString(), settings, {}, PrintScale::Fit};
    for (int page = 0; page < 36; ++page) {
        request.Pages.push_back(page);
    }
    const QString one = Output("one.pdf");
    const QString several = Output("several.pdf");

    PrintToFile(request, one);
    const std::vector<int> reports = PrintToFile(request, several, nullptr, Renderer(m_pool, pooled));

    ASSERT_EQ(reports.size(), 36u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i], static_cast<int>(i + 1));
    }
    // The document's worker and one for each helper this machine's cores allow (the spare is the first).
    EXPECT_GE(m_poolStarts->load(), 1 + PdfWorkerPool::RenderHelpersFor(36, QThread::idealThreadCount()));
    const std::vector<QByteArray> expected = Sheets(one, QStringLiteral("one"));
    const std::vector<QByteArray> printed = Sheets(several, QStringLiteral("several"));
    ASSERT_EQ(expected.size(), 36u);
    ASSERT_EQ(printed.size(), 36u);
    for (std::size_t sheet = 0; sheet < printed.size(); ++sheet) {
        EXPECT_TRUE(printed[sheet] == expected[sheet]) << "sheet " << sheet + 1;
    }
    AwaitInTest(pooled->DisposeAsync());
}

// Pages that finish out of order on renders that run at once are drawn in the request's order, and only a
// few rendered pages are held at once while they wait for their turn.
TEST_F(QtPrintingTest, PagesThatFinishOutOfOrderAreDrawnInOrderWithFewHeldAtOnce)
{
    constexpr std::size_t pageCount = 24;
    PrinterSettings settings = Paper(QPageSize::Letter);
    settings.Resolution = 100; // pages that take a while to draw
    PrintRequest request {QString(), settings, {}, PrintScale::Fit};
    for (std::size_t page = 0; page < pageCount; ++page) {
        request.Pages.push_back(static_cast<int>(page));
    }
    const std::shared_ptr<IRemotePdfDocument> pooled = OpenInPool();
    const auto seen = std::make_shared<Scramble>();
    const QString file = Output("scrambled.pdf");

    const std::vector<int> reports
        = PrintToFile(std::move(request), file, nullptr, ScrambledRenderer(m_pool, pooled, seen));

    EXPECT_EQ(reports.size(), pageCount);
    ASSERT_EQ(seen->Arrivals.size(), pageCount);
    EXPECT_FALSE(std::is_sorted(seen->Arrivals.begin(), seen->Arrivals.end()));
    // The one being drawn and those waiting for their turn or rendered ahead.
    EXPECT_LE(seen->Peak, 3 + static_cast<int>(PdfWorkerPool::RenderPagesAhead));
    EXPECT_EQ(seen->Live.load(), 0);
    const std::vector<QByteArray> sheets = Sheets(file, QStringLiteral("scrambled"));
    ASSERT_EQ(sheets.size(), pageCount);
    for (std::size_t sheet = 0; sheet < pageCount; ++sheet) {
        SCOPED_TRACE(sheet);
        QImage shown;
        ASSERT_TRUE(shown.loadFromData(sheets[sheet], "PGM"));
        const int centre = qGray(shown.pixel(shown.width() / 2, shown.height() / 2));
        EXPECT_NEAR(centre, Grey(sheet), 3);
    }
    AwaitInTest(pooled->DisposeAsync());
}

// A renderer that hands a page over out of order, or leaves one out, gives the printer a page it cannot
// get: the job fails and leaves no file.
TEST_F(QtPrintingTest, APageOutOfOrderOrMissingIsAPrinterError)
{
    struct Case {
        const char *Name;
        std::vector<std::size_t> Handed;
    };
    const Case cases[] = {{"out of order", {1, 0}}, {"missing", {0}}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        const QString file = Output("missing.pdf");
        const PagesRenderer wrong
            = [&item](std::vector<PdfPageRender> pages, PageTake take, std::stop_token) -> QCoro::Task<> {
            const auto seen = std::make_shared<Scramble>();
            for (const std::size_t index : item.Handed) {
                co_await take(index, FlatPage(pages[index], Grey(index), seen), {});
            }
        };
        try {
            PrintToFile(
                PrintRequest {QString(), Paper(QPageSize::Letter), {0, 1}, PrintScale::Fit}, file, nullptr, wrong);
            ADD_FAILURE() << "the job printed";
        } catch (const quorin::core::IOException &failure) {
            EXPECT_EQ(failure.Message(), QStringLiteral("The page could not be sent to the printer."));
        }
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(QtPrintingTest, ARenderFailurePassesThroughAndLeavesNoFile)
{
    const QString file = Output("failed.pdf");
    int renders = 0;
    const PagesRenderer failing
        = [&, inner = Renderer()](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
              return inner(
                  std::move(pages),
                  [&, take](std::size_t index, QImage image, std::stop_token failed) -> QCoro::Task<> {
                      if (++renders == 2) {
                          throw quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::InvalidFormat,
                              QStringLiteral("The file is not a valid PDF or is damaged."));
                      }
                      return take(index, std::move(image), std::move(failed));
                  },
                  std::move(stop));
          };

    try {
        AwaitInTest(
            QtPrinting::PrintAsync(PrintRequest {QString(), Paper(QPageSize::Letter), {0, 1, 2}, PrintScale::Fit},
                QStringLiteral("x"), m_document->PageSizes(), failing, {}, {}, file));
        ADD_FAILURE() << "the render failure was swallowed";
    } catch (const quorin::pdfengine::PdfException &failure) {
        EXPECT_EQ(failure.Message(), QStringLiteral("The file is not a valid PDF or is damaged."));
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QtPrintingTest, AnEmptyRequestPrintsNothing)
{
    const QString file = Output("empty.pdf");

    const std::vector<int> reports = PrintToFile(PrintRequest {QString(), std::nullopt, {}, PrintScale::Fit}, file);

    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(QFile::exists(file)); // no blank sheet comes out
}

TEST_F(QtPrintingTest, APageOutsideTheDocumentIsRefusedBeforeAnythingRenders)
{
    const QString file = Output("outside.pdf");
    int renders = 0;
    const PagesRenderer counting = [&](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
        ++renders;
        return Renderer()(std::move(pages), std::move(take), std::move(stop));
    };

    for (const int page : {-1, 36}) {
        SCOPED_TRACE(page);
        EXPECT_THROW(
            PrintToFile(PrintRequest {QString(), std::nullopt, {0, page}, PrintScale::Fit}, file, nullptr, counting),
            quorin::core::ArgumentOutOfRangeException);
    }

    EXPECT_EQ(renders, 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QtPrintingTest, AnUnknownQueueIsReportedAsUnreachable)
{
    try {
        PrintToFile(
            PrintRequest {QStringLiteral("no-such-queue"), std::nullopt, {0}, PrintScale::Fit}, Output("x.pdf"));
        ADD_FAILURE() << "an unknown queue printed";
    } catch (const quorin::core::IOException &failure) {
        EXPECT_EQ(failure.Message(), QStringLiteral("The printer \"no-such-queue\" cannot be reached."));
    }
}

TEST(QtPrintingSubmitTest, PassesTheSettingsAsOptionsAndTheFileAfterTheEndOfOptions)
{
    PrinterSettings settings;
    settings.Copies = 3;
    settings.Collate = false;
    settings.Color = false;
    settings.Duplex = lumivelle::printing::PrintDuplex::ShortEdge;

    const QStringList arguments = QtPrinting::SubmitArguments(
        QStringLiteral("Office"), settings, QStringLiteral("-n 9 report.pdf"), QStringLiteral("/tmp/spool/job.pdf"));

    EXPECT_EQ(arguments,
        QStringList({"-d", "Office", "-t", "-n 9 report.pdf", "-n", "3", "-o", "collate=false", "-o",
            "sides=two-sided-short-edge", "-o", "print-color-mode=monochrome", "-o", "media=A4", "--",
            "/tmp/spool/job.pdf"}));
    // The properties sheet's choices: the paper the spool is laid out on, the tray and the resolution.
    settings.PaperSize = QPageSize(QPageSize::Legal);
    settings.Source = QStringLiteral("Tray2");
    settings.Resolution = 600;
    EXPECT_EQ(QtPrinting::SubmitArguments(QStringLiteral("Office"), settings, QStringLiteral("a"), QStringLiteral("/f"))
                  .mid(12, 7),
        QStringList({"-o", "media=Legal", "-o", "InputSlot=Tray2", "-o", "Resolution=600dpi", "--"}));
    EXPECT_EQ(
        QtPrinting::SubmitArguments(QStringLiteral("Office"), std::nullopt, QStringLiteral("a"), QStringLiteral("/f")),
        QStringList({"-d", "Office", "-t", "a", "--", "/f"}));
}

// Without any printer queue (the print system's server is not there), the dialog offers the PDF printer:
// its properties sheet chooses the paper, and Print writes the pages to the file the user chose.
TEST_F(QtPrintingTest, WithoutAnyQueueTheDialogSavesThePagesAsPdf)
{
    vellix::testing::AddStringTables();
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-print-server.sock")).toLocal8Bit());
    vellix::testing::ForgetPrintServer();
    const auto restore = qScopeGuard([server] {
        qputenv("CUPS_SERVER", server);
        vellix::testing::ForgetPrintServer();
    });
    const QString file = Output("Saved as PDF.pdf");
    lumivelle::printing::PrintDialogViewModel dialog(std::make_shared<lumivelle::printing::QtPrinterBackend>(),
        QStringLiteral("libtasn1.pdf"), m_document->PageSizes(), 1, PreviewRenderer());
    dialog.SetFileChooser([file](QString) -> QCoro::Task<std::optional<QString>> { co_return file; });
    dialog.load();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    ASSERT_EQ(dialog.Printers(), QStringList({"Save as PDF"}));
    EXPECT_FALSE(dialog.HasProblem()) << dialog.Problem().toStdString();
    EXPECT_FALSE(dialog.PreviewImage().isNull()); // a preview, not a blank sheet

    lumivelle::printing::PrinterPropertiesSheet &sheet = *dialog.PropertiesSheet();
    dialog.PrinterPropertiesCommand()->Execute();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return sheet.IsOpen(); }));
    const qsizetype legal = sheet.PaperSizeNames().indexOf(QPageSize(QPageSize::Legal).name());
    ASSERT_GE(legal, 0) << sheet.PaperSizeNames().join(QStringLiteral(", ")).toStdString();
    sheet.SetPaperIndex(static_cast<int>(legal));
    sheet.AcceptCommand()->Execute();
    dialog.SetPagesIndex(2);
    dialog.SetRangeText(QStringLiteral("2-4"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    dialog.PrintCommand()->Execute();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.Result().has_value(); }));
    const lumivelle::printing::PrintJob job = *dialog.Result();
    EXPECT_EQ(job.OutputFile, file);

    AwaitInTest(QtPrinting::PrintAsync(PrintRequest {job.Printer, job.Settings, job.Pages, job.Scale, job.OutputFile},
        QStringLiteral("libtasn1.pdf"), m_document->PageSizes(), Renderer(), {}, {}));

    const QString info = Info(file);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 1008 pts"))) << info.toStdString(); // US Legal
    // Each sheet carries its page's print, not a blank: some of it is dark, as text is.
    for (const int page : {1, 3}) {
        SCOPED_TRACE(page);
        const QString prefix = m_dir.filePath(QStringLiteral("sheet%1").arg(page));
        const ProgramResult shown = RunProgram(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), file, prefix});
        ASSERT_EQ(shown.ExitCode, 0) << shown.Output.toStdString();
        const QImage sheet = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
        qint64 dark = 0;
        for (int y = 0; y < sheet.height(); ++y) {
            const uchar *row = sheet.constScanLine(y);
            dark += std::count_if(row, row + sheet.width(), [](uchar grey) { return grey < 160; });
        }
        EXPECT_GT(dark, static_cast<qint64>(sheet.width()) * sheet.height() / 200);
    }
}

} // namespace
