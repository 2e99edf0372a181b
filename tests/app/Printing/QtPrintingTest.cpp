#include "app/Printing/QtPrinting.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/Printing/PrintSystem.h"
#include "app/Printing/PrinterPropertiesSheet.h"
#include "app/Printing/QtPrinterBackend.h"

#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "tests/app/kit/PrintServer.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

using lumivelle::printing::PageRenderer;
using lumivelle::printing::PrinterSettings;
using lumivelle::printing::PrintRequest;
using lumivelle::printing::PrintScale;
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

    [[nodiscard]] PageRenderer Renderer() const
    {
        return [document = m_document](int page, int width, int height, int turns, std::stop_token stop) {
            return document->RenderAsync(page, width, height, turns, stop);
        };
    }

    [[nodiscard]] QString Output(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Prints the pages to a file and answers the progress reports in order.
    std::vector<int> PrintToFile(PrintRequest request, const QString &file, std::stop_source *stop = nullptr)
    {
        std::vector<int> reports;
        AwaitInTest(QtPrinting::PrintAsync(
            std::move(request), QStringLiteral("libtasn1.pdf"), m_document->PageSizes(), Renderer(),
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

    QString m_manual;
    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> m_document;
};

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

TEST_F(QtPrintingTest, CancellingBetweenPagesAbortsTheJobAndLeavesNoFile)
{
    const QString file = Output("cancelled.pdf");
    std::stop_source stop;

    EXPECT_THROW(
        PrintToFile(PrintRequest {QString(), Paper(QPageSize::Letter), {0, 1, 2, 3, 4}, PrintScale::Fit}, file, &stop),
        quorin::core::OperationCanceledException);

    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QtPrintingTest, ARenderFailurePassesThroughAndLeavesNoFile)
{
    const QString file = Output("failed.pdf");
    int renders = 0;
    const PageRenderer failing = [&, inner = Renderer()](int page, int width, int height, int turns,
                                     std::stop_token stop) -> QCoro::Task<QByteArray> {
        if (++renders == 2) {
            throw quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::InvalidFormat,
                QStringLiteral("The file is not a valid PDF or is damaged."));
        }
        return inner(page, width, height, turns, stop);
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
        QStringLiteral("libtasn1.pdf"), m_document->PageSizes(), 1, Renderer());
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
