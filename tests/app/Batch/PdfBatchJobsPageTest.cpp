/*
 * Runs a batch through the application's module and checks how the Jobs page shows it. SetUp
 * installs the worker starter, then builds the module, the context and the shell on top of each
 * other, and finds the page among the shell's pages. The test enqueues the job on the context's
 * queue, not through the page, so the row, its progress and its log must reach the page by way of
 * the context. TearDown takes the parts down in reverse and restores the default starter.
 */
#include "app/Batch/PdfBatchJob.h"

#include "app/PdfModule.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/app/Batch/BatchJobFixture.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/Pages/JobItemViewModel.h"
#include "ui/Pages/JobsPageViewModel.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/ShellViewModel.h"

#include <gtest/gtest.h>

// The application's batch jobs on the shell's Jobs page.

namespace lumivelle::batch {
namespace {

using quorin::jobs::JobState;
using quorin::ui::pages::JobItemViewModel;
using quorin::ui::pages::JobsPageViewModel;

class PdfBatchJobsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The starter is set on the class, not on an object, so it holds for the whole process. It
        // is set before the module and context are created.
        PdfModule::SetWorkerStarter(
            quorin::pdfengine::worker::PdfWorkerStarters::Process(vellix::testing::WorkerProgram()));
        m_module = std::make_shared<PdfModule>();
        m_context = quorin::ui::hosting::QuorinContext::Create(
            m_module, m_dir.filePath(QStringLiteral("data")), quorin::ui::hosting::InstanceRole::Secondary);
        quorin::ui::shell::FooterPageFactory footer = vellix::testing::TestFooterPages();
        // Puts the real Jobs page in place of the one in the test's footer; the other footer pages
        // stay as they are.
        footer.Jobs = [](quorin::ui::hosting::QuorinContext &context) {
            return std::make_unique<JobsPageViewModel>(context);
        };
        m_shell = std::make_unique<quorin::ui::shell::ShellViewModel>(*m_context, footer);
        // The shell creates the page through the factory and owns it, so the test has to look it
        // up by its type.
        for (quorin::ui::shell::PageViewModel *page : m_shell->AllPages()) {
            if (auto *jobs = qobject_cast<JobsPageViewModel *>(page)) {
                m_jobs = jobs;
            }
        }
        ASSERT_NE(m_jobs, nullptr);
    }

    void TearDown() override
    {
        // The shell goes first because its pages work on the context, which must still be alive
        // while they are destroyed.
        m_shell.reset();
        m_context->Dispose();
        PdfModule::SetWorkerStarter(PdfModule::DefaultWorkerStarter());
    }

    // Declared first and so destroyed last: the context keeps its data in this folder.
    QTemporaryDir m_dir;
    std::shared_ptr<PdfModule> m_module;
    std::unique_ptr<quorin::ui::hosting::QuorinContext> m_context;
    std::unique_ptr<quorin::ui::shell::ShellViewModel> m_shell;
    // Borrowed from the shell, and invalid once the shell is reset.
    JobsPageViewModel *m_jobs = nullptr;
};

TEST_F(PdfBatchJobsPageTest, ABatchJobAppearsWithItsProgressSummaryAndLog)
{
    QStringList inputs;
    for (const char *relative : {"bzip2/manual.pdf", "libtasn1-doc/libtasn1.pdf"}) {
        inputs.push_back(vellix::testing::WorkerRealPdf(m_dir, QString::fromLatin1(relative)));
    }
    const QString output = m_dir.filePath(QStringLiteral("results"));
    EXPECT_TRUE(m_jobs->IsEmpty());

    const QUuid id = m_context->Jobs()->Enqueue(PdfBatchJob::Define(
        PdfBatchPayload(PdfBatchAction::RotateRight, inputs, output, QStringLiteral("-turned"), PdfBatchExisting::Skip),
        QStringLiteral("Turn two manuals")));

    // The count is tested first, so At(0) is not asked for a row before the job has appeared. Two
    // minutes leave time for the worker to start and turn both documents.
    ASSERT_TRUE(vellix::testing::RunUntil([&] {
        return m_jobs->Jobs()->Count() == 1 && m_jobs->Jobs()->At(0)->Snapshot().State == JobState::Completed;
    }, 120000));
    JobItemViewModel *row = m_jobs->Jobs()->At(0);
    EXPECT_EQ(row->Snapshot().Id, id);
    EXPECT_FALSE(m_jobs->IsEmpty());
    EXPECT_EQ(row->Title().toStdString(), "Turn two manuals");
    EXPECT_EQ(row->DetailText().toStdString(), "2 done, 0 skipped, 0 failed");
    EXPECT_EQ(row->ProgressPercent(), 100.0);
    EXPECT_EQ(row->StateText().toStdString(), "Completed");

    // The log is shown for the selected row, and its lines may arrive later, hence the wait for
    // all four: start, two files, end.
    m_jobs->SetSelectedJob(row);
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_jobs->LogLines().size() == 4; }, 30000))
        << m_jobs->LogLines().join(QLatin1Char('\n')).toStdString();
    QStringList texts;
    for (const QString &line : m_jobs->LogLines()) {
        // Drops the first word of the line, which differs from run to run, and keeps the text
        // after it.
        texts.push_back(line.section(QLatin1Char(' '), 1));
    }
    EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(),
        "Started attempt 1.\nDone: manual.pdf\nDone: libtasn1.pdf\nFinished: Completed");
    EXPECT_EQ(QDir(output).entryList(QDir::Files).size(), 2);
}

} // namespace
} // namespace lumivelle::batch
