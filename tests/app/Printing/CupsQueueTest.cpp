#include "app/Printing/PrintDialogViewModel.h"
#include "app/Printing/QtPrinterBackend.h"
#include "app/Printing/QtPrinting.h"

#include "app/Printing/PrinterPropertiesSheet.h"
#include "platform/core/RunOnPool.h"
#include "tests/app/kit/PrintServer.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::printing::PrintDialogViewModel;
using lumivelle::printing::PrintRequest;
using lumivelle::printing::PrintScale;
using lumivelle::printing::QtPrinterBackend;
using quorin::pdfengine::PdfPageSize;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

const QString queue = QStringLiteral("VellixTest");

// A private CUPS server of this test alone: its configuration, spool and logs in a temporary folder,
// listening on a socket there and on a free loopback port (clients read a queue's driver description only
// over the network), with one raw queue whose device discards what it prints. It keeps
// every job's file, so the test can look at what reached the queue. Where the server cannot run (CUPS
// missing, no permission to start it), the test is skipped and says why.
class CupsQueueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString server = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (server.isEmpty()) {
            GTEST_SKIP() << "cupsd is not installed";
        }
        for (const char *folder : {"spool", "tmp", "state", "cache", "log"}) {
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
        }
        const QString socket = m_dir.filePath(QStringLiteral("cups.sock"));
        QTcpServer probe; // a port free right now, handed on to the server
        if (!probe.listen(QHostAddress::LocalHost)) {
            GTEST_SKIP() << "no loopback port is free";
        }
        const QString address = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        Write(QStringLiteral("cupsd.conf"),
            QStringLiteral("LogLevel warn\nListen %1\nListen %2\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                           "PreserveJobFiles Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(socket, address));
        Write(QStringLiteral("cups-files.conf"),
            QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nStateDir %1/state\n"
                           "CacheDir %1/cache\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                           "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                .arg(m_dir.path()));
        m_server.setProgram(server);
        m_server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("cupsd.conf")),
            QStringLiteral("-s"), m_dir.filePath(QStringLiteral("cups-files.conf"))});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start();
        if (!m_server.waitForStarted()
            || !vellix::testing::RunUntil([&] { return QFileInfo::exists(socket); }, 15000)) {
            GTEST_SKIP() << "cupsd could not start here: " << m_server.readAll().toStdString();
        }
        // libcups, lp, lpoptions and lpadmin all find the server through this variable.
        qputenv("CUPS_SERVER", address.toLocal8Bit());
        vellix::testing::ForgetPrintServer();
        const ProgramResult added = RunProgram(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file:///dev/null"), QStringLiteral("-m"), QStringLiteral("raw")});
        if (added.ExitCode != 0) {
            GTEST_SKIP() << "the private CUPS server refused a queue: " << added.Output.toStdString();
        }
    }

    void TearDown() override
    {
        qunsetenv("CUPS_SERVER");
        vellix::testing::ForgetPrintServer();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }

    void Write(const QString &name, const QString &text) const
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The files of the jobs the server keeps, full paths.
    [[nodiscard]] QStringList KeptJobFiles() const
    {
        const QDir spool(m_dir.filePath(QStringLiteral("spool")));
        QStringList files;
        for (const QString &name : spool.entryList({QStringLiteral("d*")}, QDir::Files)) {
            files.append(spool.filePath(name));
        }
        return files;
    }

    // The completed jobs of the queue, one line each.
    [[nodiscard]] static QStringList CompletedJobs()
    {
        const ProgramResult listed = RunProgram(
            QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue});
        return listed.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(queue + QLatin1Char('-'));
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

QCoro::Task<QByteArray> GreyPage(int, int width, int height, int, std::stop_token)
{
    co_return QByteArray(qsizetype(width) * height * 4, char(0x80));
}

// Every page of a job grey, handed over in order.
QCoro::Task<> GreyPages(
    std::vector<quorin::pdfengine::worker::PdfPageRender> pages, lumivelle::printing::PageTake take, std::stop_token)
{
    for (std::size_t index = 0; index < pages.size(); ++index) {
        QImage page(pages[index].Width, pages[index].Height, QImage::Format_ARGB32_Premultiplied);
        page.fill(0x80808080u); // every byte 0x80, as the dialog's grey page
        co_await take(index, std::move(page), {});
    }
}

TEST_F(CupsQueueTest, TheDialogListsTheQueueAndAJobReachesIt)
{
    const auto backend = std::make_shared<QtPrinterBackend>();
    PrintDialogViewModel dialog(
        backend, QStringLiteral("Report.pdf"), std::vector<PdfPageSize>(3, PdfPageSize {612, 792}), 1, &GreyPage);
    dialog.load();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    EXPECT_TRUE(dialog.Printers().contains(queue)) << dialog.Printers().join(QStringLiteral(", ")).toStdString();
    dialog.SetSelectedPrinter(queue);
    dialog.SetPagesIndex(2);
    dialog.SetRangeText(QStringLiteral("1-2"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    EXPECT_FALSE(dialog.HasProblem()) << dialog.Problem().toStdString();
    ASSERT_TRUE(dialog.Paper().has_value());
    EXPECT_GT(dialog.Paper()->Dpi, 0);
    dialog.PrintCommand()->Execute();
    ASSERT_TRUE(dialog.Result().has_value());
    const auto job = *dialog.Result();

    AwaitInTest(lumivelle::printing::QtPrinting::PrintAsync(
        PrintRequest {job.Printer, job.Settings, job.Pages, job.Scale, job.OutputFile}, QStringLiteral("Report.pdf"),
        std::vector<PdfPageSize>(3, PdfPageSize {612, 792}), &GreyPages, {}, {}));

    ASSERT_TRUE(vellix::testing::RunUntil([] { return CompletedJobs().size() == 1; }, 20000))
        << CompletedJobs().join(QLatin1Char('\n')).toStdString();
    // The job's file as the server keeps it: the two pages the dialog chose.
    const QStringList kept
        = QDir(m_dir.filePath(QStringLiteral("spool"))).entryList({QStringLiteral("d*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(QStringLiteral(", ")).toStdString();
    const ProgramResult info
        = RunProgram(QStringLiteral("pdfinfo"), {m_dir.filePath(QStringLiteral("spool/")) + kept.first()});
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.Output.toStdString();
}

// A queue with a driver description: its paper sizes, trays and resolutions reach the print dialog's
// properties sheet, and the sheet's choices reach the queue with the job.
TEST_F(CupsQueueTest, TheQueuesDriverOffersItsPapersTraysAndResolutions)
{
    const QString laser = QStringLiteral("Laser");
    const ProgramResult added = RunProgram(QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), laser, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
            QStringLiteral("-P"), vellix::testing::FixturePath(QStringLiteral("printing/two-tray-laser.ppd"))});
    ASSERT_EQ(added.ExitCode, 0) << added.Output.toStdString();
    const auto backend = std::make_shared<QtPrinterBackend>();

    const lumivelle::printing::PrinterOptions options
        = AwaitInTest(quorin::core::RunOnPool([backend, laser] { return backend->Options(laser); }));
    std::vector<QPageSize::PageSizeId> sizes;
    for (const QPageSize &size : options.PaperSizes) {
        sizes.push_back(size.id());
    }
    EXPECT_EQ(sizes, std::vector<QPageSize::PageSizeId>({QPageSize::A4, QPageSize::Letter, QPageSize::A5}));
    std::vector<QString> trays;
    for (const lumivelle::printing::PrinterChoice &tray : options.Sources) {
        trays.push_back(tray.Key);
    }
    EXPECT_EQ(trays, std::vector<QString>({"Auto", "Tray1", "Tray2"}));
    EXPECT_EQ(options.Resolutions, std::vector<int>({300, 600, 1200}));
    // A raw queue has no driver description: nothing to offer, and no failure.
    EXPECT_TRUE(AwaitInTest(quorin::core::RunOnPool([backend] { return backend->Options(queue); })).Sources.empty());

    PrintDialogViewModel dialog(
        backend, QStringLiteral("Report.pdf"), std::vector<PdfPageSize>(2, PdfPageSize {595, 842}), 1, &GreyPage);
    dialog.load();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    dialog.SetSelectedPrinter(laser);
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    ASSERT_TRUE(dialog.Settings().has_value());
    EXPECT_EQ(dialog.Settings()->PaperSize.id(), QPageSize::A4); // the driver's default
    lumivelle::printing::PrinterPropertiesSheet &sheet = *dialog.PropertiesSheet();
    dialog.PrinterPropertiesCommand()->Execute();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return sheet.IsOpen(); }));
    EXPECT_EQ(sheet.PaperSizeNames().size(), 3);
    EXPECT_EQ(sheet.SourceNames(), QStringList({"Printer's default", "Auto", "Tray1", "Tray2"}));
    sheet.SetPaperIndex(1);
    sheet.SetSourceIndex(3);
    sheet.AcceptCommand()->Execute();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return dialog.IsSettled(); }));
    EXPECT_FALSE(dialog.HasProblem()) << dialog.Problem().toStdString();
    // The preview's sheet is now Letter: 612 x 792 points fitted into 400 x 520.
    EXPECT_NEAR(dialog.SheetWidth() / dialog.SheetHeight(), 612.0 / 792.0, 0.01);
    dialog.PrintCommand()->Execute();
    ASSERT_TRUE(dialog.Result().has_value());
    const auto job = *dialog.Result();
    EXPECT_EQ(job.Settings->Source, QStringLiteral("Tray2"));

    AwaitInTest(lumivelle::printing::QtPrinting::PrintAsync(
        PrintRequest {job.Printer, job.Settings, job.Pages, job.Scale, job.OutputFile}, QStringLiteral("Report.pdf"),
        std::vector<PdfPageSize>(2, PdfPageSize {595, 842}), &GreyPages, {}, {}));

    // The document the queue received is laid out on the chosen paper.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return KeptJobFiles().size() == 1; }, 20000));
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {KeptJobFiles().first()});
    EXPECT_TRUE(info.Output.contains(QStringLiteral("(letter)"))) << info.Output.toStdString();
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.Output.toStdString();
}

} // namespace
