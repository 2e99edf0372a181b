// The reader over a real worker process: real manuals, an AES-256 copy made by qpdf, a damaged file, a
// Word file, and a restart that restores the workspace.

#include "app/Panels/PanelsController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Tabs/TabsController.h"
#include "platform/storage/StateStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <signal.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

class ReaderWorkerTest : public vellix::testing::WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        m_app = std::make_unique<vellix::testing::AppTestContext>();
        m_app->Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents(); // the module's own reader finishes its start
        m_reader = StartReader();
    }

    void TearDown() override
    {
        // The tabs close their documents in the worker before it goes.
        for (const ReaderPageViewModel *reader : {m_next.get(), m_reader.get()}) {
            for (PdfTabViewModel *tab : reader != nullptr ? reader->Tabs() : QList<PdfTabViewModel *>()) {
                AwaitInTest(tab->DisposeAsync());
            }
        }
        m_next.reset();
        m_reader.reset();
        m_app.reset();
        WorkerProcessTest::TearDown();
    }

    // A main reader over the worker process, as at a start, once its restore has finished.
    std::unique_ptr<ReaderPageViewModel> StartReader()
    {
        auto reader = std::make_unique<ReaderPageViewModel>(*m_app->Context, m_client, false);
        QCoreApplication::processEvents();
        return reader;
    }

    [[nodiscard]] QStringList ErrorMessages() const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                messages.append(item->Message());
            }
        }
        return messages;
    }

    [[nodiscard]] QString Docx() const
    {
        const QString path = m_dir.filePath(QStringLiteral("Minutes.docx"));
        const auto made = RunProgram(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
                QStringLiteral("import docx,sys\nd=docx.Document()\nd.add_heading('Minutes',0)\n"
                               "d.add_paragraph('Everyone agreed.')\nd.save(sys.argv[1])"),
                path});
        EXPECT_EQ(made.ExitCode, 0) << made.Output.toStdString();
        return path;
    }

    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    std::unique_ptr<vellix::testing::AppTestContext> m_app;
    std::unique_ptr<ReaderPageViewModel> m_reader;
    std::unique_ptr<ReaderPageViewModel> m_next;
};

TEST_F(ReaderWorkerTest, OpensRealFilesProtectedDamagedAndOfficeAndRestoresTheWorkspace)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    const QString doomed = m_dir.filePath(QStringLiteral("doomed.pdf"));
    ASSERT_TRUE(QFile::copy(manual, doomed));

    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    EXPECT_GT(tab->PageCount(), 10);
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(doomed, std::nullopt, true)), nullptr);

    // Three wrong passwords: the open fails with the password text.
    for (const char *wrong : {"a", "b", "c"}) {
        m_dialogs->PasswordAnswers.push_back(QString::fromLatin1(wrong));
    }
    EXPECT_EQ(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true)), nullptr);
    EXPECT_EQ(ErrorMessages(), QStringList {QStringLiteral("The document is password protected.")});
    // A cancelled prompt ends the open silently; the right password opens it.
    m_dialogs->PasswordAnswers.push_back(std::nullopt);
    EXPECT_EQ(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true)), nullptr);
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("secret"));
    PdfTabViewModel *unlocked = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true));
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(unlocked->PageCount(), tab->PageCount());
    EXPECT_EQ(m_dialogs->Asked.size(), 5U);

    // A damaged file: a clear error, and the tabs, the selection and the session stay as they were.
    const QString damaged = vellix::testing::WriteTestFile(
        m_dir, QStringLiteral("damaged.pdf"), QByteArray("%PDF-1.7\n1 0 obj << /Type /Catalog") + QByteArray(300, 'x'));
    const auto session = m_app->Context->State().GetText(QStringLiteral("pdf.session"));
    const QList<PdfTabViewModel *> before = m_reader->Tabs();
    EXPECT_FALSE(AwaitInTest(m_reader->TabsFeature()->OpenFilesAsync({damaged})));
    EXPECT_EQ(ErrorMessages().size(), 2);
    EXPECT_TRUE(ErrorMessages().contains(QStringLiteral("The file is not a valid PDF or is damaged.")));
    EXPECT_EQ(m_reader->Tabs(), before);
    EXPECT_EQ(m_reader->SelectedDocument(), unlocked);
    EXPECT_EQ(m_app->Context->State().GetText(QStringLiteral("pdf.session")), session);

    // A Word file opens as a new A4 document.
    ASSERT_TRUE(AwaitInTest(m_reader->TabsFeature()->OpenFilesAsync({Docx()})));
    PdfTabViewModel *converted = m_reader->SelectedDocument();
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(converted->IsNew());
    EXPECT_EQ(QFileInfo(converted->Path()).fileName(), QStringLiteral("Minutes.pdf"));
    const auto info = RunProgram(QStringLiteral("pdfinfo"), {converted->Path()});
    EXPECT_TRUE(info.Output.contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << info.Output.toStdString();

    // Restart with "restore workspace" on.
    tab->GoToPage(5);
    tab->SetZoom(1.25);
    m_reader->TabsFeature()->TogglePin(tab);
    m_reader->SetSelectedDocument(tab);
    m_reader->Panels()->SetRibbonTab(4);
    const int pages = tab->PageCount();
    QFile::remove(doomed);
    m_next = StartReader();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_next->Tabs().size() == 2; }));

    const QList<PdfTabViewModel *> restored = m_next->Tabs();
    // The deleted file is skipped and the protected copy is not asked for at start.
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(restored.front()->Path(), manual);
    EXPECT_TRUE(restored.front()->IsPinned());
    EXPECT_EQ(restored.front()->CurrentPage(), 5);
    EXPECT_EQ(restored.front()->PageCount(), pages);
    EXPECT_DOUBLE_EQ(restored.front()->Zoom(), 1.25);
    EXPECT_EQ(restored.back()->Path(), converted->Path());
    EXPECT_EQ(m_next->SelectedDocument(), restored.front());
    EXPECT_EQ(m_next->Panels()->RibbonTab(), 4);
    EXPECT_EQ(m_dialogs->Asked.size(), 5U);
}

TEST_F(ReaderWorkerTest, AReaderTornDownWhileATabClosesInTheWorkerTakesTheTabAlong)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    const QPointer<PdfTabViewModel> closed(tab);
    const pid_t worker = LatestWorker();
    ::kill(worker, SIGSTOP); // the document's close waits in the worker
    auto closing = m_reader->TabsFeature()->CloseAsync(tab);
    EXPECT_TRUE(m_reader->Tabs().isEmpty());
    m_reader.reset();
    EXPECT_TRUE(closed.isNull());
    ::kill(worker, SIGCONT);
    AwaitInTest(std::move(closing)); // the close ends without the tab or the reader
    EXPECT_EQ(::kill(worker, 0), 0);
}

} // namespace
