/*
 * Checks how the results of a PDF inspection are turned into the texts and flags that a view
 * shows. A fixed report feeds the facts, accessibility checks and notes, while the structure check
 * is an asynchronous callback whose answer each test picks. That callback also looks back at the
 * model while it runs, so the busy state can be verified from inside the operation.
 */
#include "app/Inspection/InspectViewModel.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"

#include <gtest/gtest.h>

using lumivelle::conversion::InspectViewModel;
using quorin::pdfengine::PdfCheck;
using quorin::pdfengine::PdfCheckStatus;
using quorin::pdfengine::PdfInspection;
using quorin::pdfengine::PdfStructureCheck;
using quorin::pdfengine::PdfStructureStatus;
using vellix::testing::AwaitInTest;

namespace {

class InspectViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    [[nodiscard]] static PdfInspection Report()
    {
        PdfInspection report;
        // More pages than ScannedPages, which is what gives the note about the first 2000 pages
        // something to say.
        report.Pages = 2500;
        report.ScannedPages = 2000;
        report.Words = 1234567;
        report.FileSize = 3 * 1024 * 1024;
        report.JavaScripts = 1;
        // One check for each status, so the summary, the warning flag and the fail flag can be
        // told apart. The third value is the detail that a message may include, such as en-GB.
        report.Accessibility = {{QStringLiteral("language"), PdfCheckStatus::Pass, QStringLiteral("en-GB")},
            {QStringLiteral("text"), PdfCheckStatus::Warning, QStringLiteral("4")},
            {QStringLiteral("tagged"), PdfCheckStatus::Fail, QString()}};
        return report;
    }

    [[nodiscard]] std::unique_ptr<InspectViewModel> Model(std::optional<PdfStructureCheck> check)
    {
        // Makes callbacks that finish at once without doing anything, for the operations these
        // tests do not run.
        const auto nothing = [] { return []() -> QCoro::Task<> { co_return; }; };
        return std::make_unique<InspectViewModel>(
            QStringLiteral("report.pdf"), Report(), nothing(), nothing(),
            [this, check]() -> QCoro::Task<std::optional<PdfStructureCheck>> {
                // Evaluated while the check is under way: the model must report that it is working
                // and refuse both other commands.
                m_workingDuringCheck = m_model->IsWorking() && !m_model->RepairCommand()->CanExecute()
                    && !m_model->ExtractImagesCommand()->CanExecute();
                co_return check;
            },
            nothing());
    }

    std::unique_ptr<InspectViewModel> m_model;
    // Starts as false, so a check that does not call the callback fails the test as well.
    bool m_workingDuringCheck = false;
};

TEST_F(InspectViewModelTest, SizesFollowTheirUnits)
{
    // Zero and negative sizes show a dash. Kilobytes are cut down to whole numbers with a minimum
    // of 1: 2047 / 1024 gives 1 and 1048575 / 1024 gives 1023. From 1048576 bytes on there is one
    // decimal, with halves going to the even digit: 1.25 reads 1.2 and 1.75 reads 1.8. There is no
    // larger unit, so 2 GB reads 2048.0 MB. The qint64 keeps that product from overflowing an int.
    const std::pair<qint64, const char *> cases[]
        = {{0, "\u2014"}, {-5, "\u2014"}, {1, "1 KB"}, {2047, "1 KB"}, {1048575, "1023 KB"}, {1048576, "1.0 MB"},
            {1310720, "1.2 MB"}, {1835008, "1.8 MB"}, {qint64(2) * 1024 * 1024 * 1024, "2048.0 MB"}};
    for (const auto &[bytes, text] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(InspectViewModel::Size(bytes), QString::fromUtf8(text));
    }
}

TEST_F(InspectViewModelTest, FactsChecksAndNotesReadAsSentences)
{
    m_model = Model(std::nullopt);
    ASSERT_EQ(m_model->Facts().size(), 12U);
    EXPECT_EQ(m_model->Facts()[0].Label, QStringLiteral("Pages"));
    EXPECT_EQ(m_model->Facts()[1].Value, QStringLiteral("1,234,567"));
    EXPECT_EQ(m_model->Facts()[2].Value, QStringLiteral("3.0 MB"));
    EXPECT_EQ(m_model->Facts()[3].Value, QStringLiteral("\u2014"));
    // A warning does not count as passed, so one pass, one warning and one failure make 1 of 3.
    EXPECT_EQ(m_model->ChecksSummary(), QStringLiteral("1 of 3 passed"));
    EXPECT_EQ(m_model->Checks()[0].Message, QStringLiteral("Set to en-GB: text is read with the right voice."));
    EXPECT_TRUE(m_model->Checks()[1].IsWarning);
    EXPECT_TRUE(m_model->Checks()[2].IsFail);
    EXPECT_EQ(m_model->ScannedNote(), QStringLiteral("Fonts and pictures were counted on the first 2000 pages."));
    EXPECT_EQ(
        m_model->Scripts(), QStringLiteral("1 JavaScript action (never run by Vellix; Remove hidden info deletes it)"));
    EXPECT_EQ(m_model->PdfA(), QStringLiteral("Not a PDF/A file"));
    EXPECT_FALSE(m_model->HasImages());
}

TEST_F(InspectViewModelTest, AStructureCheckShowsItsVerdictAndAFailedOneKeepsTheLast)
{
    PdfStructureCheck damaged {PdfStructureStatus::Damaged, {}};
    // Seven problems, more than the text lists: the heading counts 7, but the lines stop after the
    // fifth.
    for (int i = 1; i <= 7; ++i) {
        damaged.Problems.append(QStringLiteral("problem %1").arg(i));
    }
    m_model = Model(damaged);
    AwaitInTest(m_model->CheckStructureAsync());
    EXPECT_TRUE(m_workingDuringCheck);
    // The busy state has to end with the check, or the commands would stay disabled.
    EXPECT_FALSE(m_model->IsWorking());
    EXPECT_TRUE(m_model->RepairCommand()->CanExecute());
    EXPECT_TRUE(m_model->CanRepair());
    EXPECT_FALSE(m_model->StructureSound());
    EXPECT_EQ(m_model->StructureText(),
        QStringLiteral("7 serious problems (a repair may save part of it):\r\nproblem 1\r\nproblem 2\r\nproblem 3\r\n"
                       "problem 4\r\nproblem 5"));

    // With an empty problem list the heading still ends in its line break, and the count reads 0.
    m_model = Model(PdfStructureCheck {PdfStructureStatus::Repairable, {}});
    AwaitInTest(m_model->CheckStructureAsync());
    EXPECT_EQ(m_model->StructureText(), QStringLiteral("0 problems that can be repaired:\r\n"));
    m_model = Model(PdfStructureCheck {PdfStructureStatus::Sound, {}});
    AwaitInTest(m_model->CheckStructureAsync());
    EXPECT_EQ(m_model->StructureText(), QStringLiteral("No problems found."));
    EXPECT_FALSE(m_model->CanRepair());
    // A callback without an answer gives no verdict, and this newly built model has no earlier one
    // to show.
    m_model = Model(std::nullopt);
    AwaitInTest(m_model->CheckStructureAsync());
    EXPECT_FALSE(m_model->HasStructure());
}

} // namespace
