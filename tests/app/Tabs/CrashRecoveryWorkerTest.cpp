// Unsaved changes survive a crash. A run of the application changes a real document over a real worker
// process (the last page deleted, then the first page turned) and is killed with SIGKILL, while it waits or
// while its Save As dialog is open; the next start offers the changes back and restores them as a modified
// tab whose undo and redo step through them, checked with qpdf and pdfinfo; or it keeps them for a later
// decision, or discards them. A run that is still alive keeps its files, and one that ends normally leaves
// nothing behind.

#include "app/Editing/EditingController.h"
#include "app/Reader/EditHistory.h"
#include "platform/core/filesystem/FileHasher.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/app/kit/RestartFixture.h"
#include "tests/app/kit/UnsavedWorkRun.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::core::filesystem::FileHasher::Sha256File;
using quorin::ui::services::DialogChoice;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

int PageCount(const QString &path)
{
    const auto pages = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
    EXPECT_EQ(pages.ExitCode, 0) << pages.Output.toStdString();
    return pages.Output.trimmed().toInt();
}

// The rotation pdfinfo reports for the first page, in degrees.
int FirstPageRotation(const QString &path)
{
    const auto info = RunProgram(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path});
    EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
    static const QRegularExpression rotation(QStringLiteral(R"(Page\s+1 rot:\s+(\d+))"));
    const QRegularExpressionMatch found = rotation.match(info.Output);
    EXPECT_TRUE(found.hasMatch()) << info.Output.toStdString();
    return found.captured(1).toInt();
}

// The entries of a folder (hidden ones too, or only those matching filters) as one line.
std::string Entries(const QString &folder, const QStringList &filters = {})
{
    return QDir(folder)
        .entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(u' ')
        .toStdString();
}

// A run's working copies and records; its version history links other files in and out meanwhile.
std::string Work(const QString &folder)
{
    return Entries(folder, {QStringLiteral("*.pdf"), QStringLiteral("*.json")});
}

class CrashRecoveryWorkerTest : public vellix::testing::RestartFixture
{
protected:
    CrashRecoveryWorkerTest()
        : RestartFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(vellix::testing::WorkerProgram()))
    { }

    void SetUp() override
    {
        RestartFixture::SetUp();
        m_pdf = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        m_pages = PageCount(m_pdf);
        m_rotation = FirstPageRotation(m_pdf);
        m_hash = Sha256File(m_pdf);
        ASSERT_GT(m_pages, 2);
    }

    // What the tab shows: its page count and first-page rotation, read from its file by qpdf and pdfinfo.
    void ExpectShows(const QString &label, int pages, int turnedBy)
    {
        SCOPED_TRACE(label.toStdString());
        const PdfTabViewModel *tab = m_reader->SelectedDocument();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), tab->WorkingPath()}).ExitCode, 0);
        EXPECT_EQ(tab->PageCount(), pages);
        EXPECT_EQ(PageCount(tab->WorkingPath()), pages);
        EXPECT_EQ(FirstPageRotation(tab->WorkingPath()), (m_rotation + turnedBy) % 360);
    }

    QString m_pdf;
    int m_pages = 0;
    int m_rotation = 0;
    QString m_hash;
    vellix::testing::UnsavedWorkRun m_run;
};

class CrashRecoveryWhileTest : public CrashRecoveryWorkerTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(CrashRecoveryWhileTest, TheNextStartOffersTheChangesBackAndRestoresThemWithUndoAndRedo)
{
    ASSERT_NO_FATAL_FAILURE(m_run.Start(DataRoot(), m_pdf, QString::fromLatin1(GetParam())));
    ASSERT_TRUE(m_run.WaitUntilReady());
    ASSERT_NO_FATAL_FAILURE(m_run.Kill());
    const QStringList crashed = RunFolders();
    ASSERT_EQ(crashed.size(), 1);
    EXPECT_EQ(QDir(crashed[0]).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2) << "both working copies";

    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1));

    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_dialogs->Asked[0].Title, QStringLiteral("Restore unsaved changes"));
    EXPECT_TRUE(m_dialogs->Asked[0].Message.contains(QStringLiteral("\"manual.pdf\"")));
    EXPECT_EQ(m_dialogs->Asked[0].Texts.value(1), QStringLiteral("Discard changes"));
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Path(), m_pdf);
    EXPECT_TRUE(tab->IsModified());
    EXPECT_EQ(tab->History().Count(), 3);
    EXPECT_EQ(tab->History().Index(), 2);
    // The changes now belong to this run: the crashed run's folder is gone, its files live on here.
    EXPECT_TRUE(quorin::core::filesystem::PathGuard::IsInside(m_app->Context->WorkFolder().Path(), tab->WorkingPath()));
    EXPECT_FALSE(QFileInfo::exists(crashed[0]));
    ExpectShows(QStringLiteral("restored"), m_pages - 1, 90);

    AwaitInTest(m_reader->Editing()->StepAsync(true));
    ExpectShows(QStringLiteral("one undo"), m_pages - 1, 0);
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), m_pdf);
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified());
    ExpectShows(QStringLiteral("two undos"), m_pages, 0);
    AwaitInTest(m_reader->Editing()->StepAsync(false));
    AwaitInTest(m_reader->Editing()->StepAsync(false));
    ExpectShows(QStringLiteral("two redos"), m_pages - 1, 90);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(Sha256File(m_pdf), m_hash);

    // This run ends normally: nothing is left for the next one.
    End();
    EXPECT_EQ(Entries(Recovery()), "");
}

INSTANTIATE_TEST_SUITE_P(KilledRuns, CrashRecoveryWhileTest, ::testing::Values("edit", "save-as"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        return std::string(info.param) == "edit" ? std::string("Editing") : std::string("SavingAs");
    });

TEST_F(CrashRecoveryWorkerTest, ALiveRunsWorkIsNotTouchedDecideLaterKeepsItAndDiscardDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(m_run.Start(DataRoot(), m_pdf, QStringLiteral("edit")));
    ASSERT_TRUE(m_run.WaitUntilReady());
    const QStringList live = RunFolders();
    ASSERT_EQ(live.size(), 1);
    const std::string liveFiles = Work(live[0]);

    // A second instance while the first still runs: nothing offered, nothing touched.
    ASSERT_NO_FATAL_FAILURE(Start({}, 1));
    EXPECT_TRUE(m_dialogs->Asked.empty());
    EXPECT_EQ(Work(live[0]), liveFiles);
    End();
    ASSERT_NO_FATAL_FAILURE(m_run.Kill());

    // Decided later: the document opens as it was saved, the changes stay for the next start.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Cancel}, 1));
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified());
    EXPECT_EQ(Work(live[0]), liveFiles);
    End();
    EXPECT_EQ(RunFolders(), live);

    // Discarded: the changes are gone for good, the user's file as it was.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Secondary}, 1));
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified());
    EXPECT_FALSE(QFileInfo::exists(live[0]));
    End();
    EXPECT_EQ(Entries(Recovery()), "");
    EXPECT_EQ(Sha256File(m_pdf), m_hash);
}

TEST_F(CrashRecoveryWorkerTest, ARunThatEndsNormallyLeavesNothingToOffer)
{
    ASSERT_NO_FATAL_FAILURE(m_run.Start(DataRoot(), m_pdf, QStringLiteral("quit")));
    ASSERT_TRUE(m_run.EndsNormally());
    EXPECT_EQ(Entries(Recovery()), "");
}

} // namespace
