/*
 * Checks how qpdf's messages and exit codes become a verdict on a PDF's structure. The tests
 * without a fixture feed literal text, codes and arguments to pure helpers, so they touch no file.
 * The fixture tests then run the whole path on disk: a clean two-page PDF is written, damaged or
 * encrypted, judged by CheckStructure and, where that makes sense, rebuilt by Repair. The fixture
 * keeps the clean bytes in memory and each test works on its own copy, so no damage carries over.
 */
#include "engine/PdfException.h"
#include "engine/security/PdfSecurity.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;

TEST(PdfSecurityStructureTest, CondensesQpdfsReport)
{
    const QString path = QStringLiteral("/home/Ann/Reports/q3.pdf");
    QString manyWarnings;
    // Each line has its own number, so dropping repeated lines cannot shorten this list; only the
    // limit can.
    for (int i = 0; i < 300; ++i) {
        manyWarnings += QStringLiteral("WARNING: object %1 0: bad\n").arg(i);
    }
    QStringList firstTwoHundred;
    // The expectation is built from MaxProblems, so it fits the 300 lines above only while that
    // constant is no larger than 300. The lines kept are the first ones, in their original order.
    for (int i = 0; i < PdfSecurity::MaxProblems; ++i) {
        firstTwoHundred << QStringLiteral("WARNING: object %1 0: bad").arg(i);
    }
    struct Case {
        const char *Name;
        QString Messages;
        QStringList Expected;
    };
    const Case cases[] = {
        {"ClosingRemarksOfACleanFileAreDropped",
            QStringLiteral(
                "checking q3.pdf\nPDF Version: 1.7\nFile is not encrypted\nNo syntax or stream encoding errors "
                "found; the file may still contain\nerrors that qpdf cannot detect\n"),
            {}},
        {"RepeatedWarningListedOnceTrimmed",
            QStringLiteral("  WARNING: xref not found  \n\nWARNING: xref not found\nwarning: second\n"),
            {QStringLiteral("WARNING: xref not found"), QStringLiteral("warning: second")}},
        {"PathInOtherLetterCaseBecomesTheName", QStringLiteral("WARNING: /HOME/ann/reports/Q3.PDF: file is damaged"),
            {QStringLiteral("WARNING: q3.pdf: file is damaged")}},
        {"ErrorInAnotherSenseIsKept", QStringLiteral("object 7: ErrorCorrection level unknown"),
            {QStringLiteral("object 7: ErrorCorrection level unknown")}},
        {"SummaryAfterWarningsIsNotAProblem",
            QStringLiteral("WARNING: q3.pdf: file is damaged\nWARNING: q3.pdf: Attempting to reconstruct cross-reference "
                           "table\nqpdf: operation succeeded with warnings\n"),
            {QStringLiteral("WARNING: q3.pdf: file is damaged"),
                QStringLiteral("WARNING: q3.pdf: Attempting to reconstruct cross-reference table")}},
        {"AtMostTwoHundredLines", manyWarnings, firstTwoHundred},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The lists are compared exactly, so order, trimming and omissions all count. In the
        // second case four lines, one blank, give two entries: the spaces go before repeats are
        // compared, and lower-case "warning" counts too. In the third, the replacement is "q3.pdf"
        // as spelled in path, not "Q3.PDF" from the message.
        EXPECT_EQ(PdfSecurity::StructureProblems(c.Messages, path), c.Expected);
    }
}

TEST(PdfSecurityStructureTest, StatusFollowsExitCodeAndFindings)
{
    const QStringList none;
    const QStringList one {QStringLiteral("object 7: error")};
    EXPECT_EQ(PdfSecurity::StructureStatus(0, none), PdfStructureStatus::Sound);
    // Findings alone are enough to lose the Sound verdict, even when qpdf exits with 0.
    EXPECT_EQ(PdfSecurity::StructureStatus(0, one), PdfStructureStatus::Repairable);
    // qpdf exits with 3 for warnings and 2 for errors. A 3 means Repairable even if no line was
    // picked out, while a 2 means Damaged whatever was listed.
    EXPECT_EQ(PdfSecurity::StructureStatus(3, none), PdfStructureStatus::Repairable);
    EXPECT_EQ(PdfSecurity::StructureStatus(2, one), PdfStructureStatus::Damaged);
}

TEST(PdfSecurityStructureTest, CommandLinesPlaceThePasswordAsQpdfExpects)
{
    // The list is a full argument vector, so the program name comes first. The password belongs to
    // the input file and stands before it.
    EXPECT_EQ(PdfSecurity::CheckArguments(QStringLiteral("a.pdf"), QStringLiteral("pw")),
        (QStringList {QStringLiteral("qpdf"), QStringLiteral("--check"), QStringLiteral("--password=pw"),
            QStringLiteral("a.pdf")}));
    // Without a password the option is left out altogether instead of being passed with an empty
    // value.
    EXPECT_EQ(PdfSecurity::CheckArguments(QStringLiteral("a.pdf"), {}),
        (QStringList {QStringLiteral("qpdf"), QStringLiteral("--check"), QStringLiteral("a.pdf")}));
    EXPECT_EQ(PdfSecurity::RepairArguments(QStringLiteral("a.pdf"), QStringLiteral("pw"), QStringLiteral("b.pdf")),
        (QStringList {QStringLiteral("qpdf"), QStringLiteral("--password=pw"), QStringLiteral("a.pdf"),
            QStringLiteral("--object-streams=generate"), QStringLiteral("--"), QStringLiteral("b.pdf")}));
}

// googletest builds a new fixture object for each test, so the folder and the clean bytes are
// fresh each time and the folder is deleted with the object.
class PdfSecurityStructureFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes into a
        // folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_clean = TextPdf({TextPage({QStringLiteral("Quarterly report")}), TextPage({QStringLiteral("Appendix")})});
    }

    [[nodiscard]] QString Write(const QString &name, const QByteArray &bytes) const
    {
        return WriteTestFile(m_dir, name, bytes);
    }

    QTemporaryDir m_dir;
    QByteArray m_clean;
};

TEST_F(PdfSecurityStructureFilesTest, CleanFileIsSound)
{
    const PdfStructureCheck check = PdfSecurity::CheckStructure(Write(QStringLiteral("clean.pdf"), m_clean));
    // Comparing the whole struct also demands an empty problem list, not just the right status.
    EXPECT_EQ(check, (PdfStructureCheck {.Status = PdfStructureStatus::Sound, .Problems = {}}));
}

TEST_F(PdfSecurityStructureFilesTest, DamagedCrossReferenceIsRepairableAndRepairGivesASoundFile)
{
    QByteArray shifted = m_clean;
    // The padding is 34 bytes long. Offsets in a PDF's cross-reference data count from the start
    // of the file, so they now point 34 bytes too early for what follows.
    shifted.insert(shifted.indexOf("1 0 obj"), "% padding that moves every object\n");
    // Cut short in the last lines, after the trailer: the cross-reference data is lost.
    const QString truncated
        = Write(QStringLiteral("truncated.pdf"), m_clean.left(m_clean.lastIndexOf("startxref") + 5));
    // In the second file the + 5 leaves just "start" of the last "startxref", so the pointer to
    // the cross-reference data is gone.
    for (const QString &damaged : {Write(QStringLiteral("shifted.pdf"), shifted), truncated}) {
        SCOPED_TRACE(damaged.toStdString());
        const PdfStructureCheck check = PdfSecurity::CheckStructure(damaged);
        EXPECT_EQ(check.Status, PdfStructureStatus::Repairable);
        ASSERT_FALSE(check.Problems.isEmpty());
        for (const QString &problem : check.Problems) {
            // Messages show the file name alone; the folder it lies in must not reach the user.
            EXPECT_FALSE(problem.contains(m_dir.path())) << problem.toStdString();
            EXPECT_FALSE(problem.contains(QStringLiteral("operation succeeded"))) << problem.toStdString();
        }

        // Both rounds use the same target, so the second repair has to replace the file left by
        // the first.
        const QString repaired = m_dir.filePath(QStringLiteral("repaired.pdf"));
        PdfSecurity::Repair(damaged, {}, repaired);
        ExpectQpdfCheckPasses(repaired);
        // Sound also means that the repaired file draws no warnings, which Repairable would still
        // allow.
        EXPECT_EQ(PdfSecurity::CheckStructure(repaired).Status, PdfStructureStatus::Sound);
    }
}

TEST_F(PdfSecurityStructureFilesTest, UnreadableFileIsDamagedAndCannotBeRepaired)
{
    const QString broken = Write(QStringLiteral("broken.pdf"), "%PDF-1.7\nthis is no PDF at all\n");
    EXPECT_EQ(PdfSecurity::CheckStructure(broken).Status, PdfStructureStatus::Damaged);
    EXPECT_THROW(PdfSecurity::Repair(broken, {}, m_dir.filePath(QStringLiteral("out.pdf"))), PdfException);
}

TEST_F(PdfSecurityStructureFilesTest, ProtectedFileNeedsItsPasswordRatherThanBeingDamaged)
{
    const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
    // Encryption is applied to a copy of the clean file, so a failed check can only come from the
    // password.
    PdfSecurity::Protect(Write(QStringLiteral("clean.pdf"), m_clean), {}, locked,
        {.UserPassword = QStringLiteral("open"), .OwnerPassword = QStringLiteral("boss")});

    EXPECT_EQ(PdfSecurity::CheckStructure(locked, QStringLiteral("open")).Status, PdfStructureStatus::Sound);
    // The first round gives no password and the second a wrong one; both must ask for a password
    // instead of reporting damage.
    for (const QString &password : {QString(), QStringLiteral("guess")}) {
        try {
            (void)PdfSecurity::CheckStructure(locked, password);
            // Records the failure without leaving the test, so the other password is still tried.
            ADD_FAILURE() << "checked without the password";
        } catch (const PdfException &failure) {
            EXPECT_EQ(failure.Error(), PdfError::PasswordRequired);
            // The rejected password must not be echoed in the message, which may be shown or
            // logged.
            EXPECT_FALSE(failure.Message().contains(QStringLiteral("guess")));
        }
    }
}
