/*
 * Runs qpdf jobs inside the process and checks the result code together with the collected
 * messages, for quiet, warning and failing jobs and for two jobs at once. The files live in a
 * temporary directory that each test gets anew. A last test feeds the message collector directly
 * to check its size limits.
 */
#include "engine/native/Qpdf.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <future>

#include <gtest/gtest.h>

using namespace quorin::pdfengine::native;
using vellix::testing::RunProgram;

namespace {

// A one-page PDF whose cross-reference offsets are all wrong: qpdf repairs it and warns.
const char *const BrokenXref = "%PDF-1.4\n"
                               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                               "xref\n0 4\n0000000000 65535 f \n0000000999 00000 n \n0000000999 00000 n \n"
                               "0000000999 00000 n \ntrailer << /Size 4 /Root 1 0 R >>\nstartxref\n9999\n%%EOF\n";

class QpdfTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString Path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(QpdfTest, RunsAJobAndCollectsNothingWhenQpdfIsQuiet)
{
    // The arguments follow argv, so the program name comes first. The separate qpdf program then
    // checks the file that the job wrote.
    const QpdfResult result = Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--empty"), Path("empty.pdf")});
    EXPECT_EQ(result.Code, Qpdf::Success);
    EXPECT_EQ(result.Messages, QString());
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), Path("empty.pdf")}).ExitCode, 0);
}

TEST_F(QpdfTest, ReturnsTheInitialisersCodeForRejectedArguments)
{
    // The option is refused while the arguments are read, before any job runs, and this must still
    // yield a code and a message.
    const QpdfResult result = Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--no-such-option")});
    EXPECT_EQ(result.Code, Qpdf::Errors);
    EXPECT_TRUE(result.Messages.contains(QStringLiteral("no-such-option"))) << result.Messages.toStdString();
}

TEST_F(QpdfTest, ReportsWarningsAndPasswordFailures)
{
    QFile broken(Path("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(BrokenXref);
    broken.close();
    // A warning is not a failure: the output is written all the same, and the next step encrypts
    // it.
    const QpdfResult repaired = Qpdf::Run({QStringLiteral("qpdf"), Path("broken.pdf"), Path("repaired.pdf")});
    EXPECT_EQ(repaired.Code, Qpdf::Warnings);
    EXPECT_FALSE(repaired.Messages.isEmpty());

    // User password, owner password and key length follow --encrypt, and "--" ends that group. The
    // job must succeed, or the wrong password below would be tried on a missing file; hence
    // ASSERT.
    ASSERT_EQ(
        Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                      QStringLiteral("256"), QStringLiteral("--"), Path("repaired.pdf"), Path("locked.pdf")})
            .Code,
        Qpdf::Success);
    const QpdfResult wrong
        = Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--password=nope"), Path("locked.pdf"), Path("out.pdf")});
    EXPECT_EQ(wrong.Code, Qpdf::Errors);
    EXPECT_TRUE(wrong.Messages.contains(QStringLiteral("invalid password"), Qt::CaseInsensitive));
}

TEST_F(QpdfTest, JobsFromTwoThreadsBothComplete)
{
    // The async policy forces a thread of its own; the default could run the job lazily inside
    // get() and nothing would overlap. Each job writes its own file.
    auto first = std::async(std::launch::async, [this] {
        return Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--empty"), Path("a.pdf")}).Code;
    });
    auto second = std::async(std::launch::async, [this] {
        return Qpdf::Run({QStringLiteral("qpdf"), QStringLiteral("--empty"), Path("b.pdf")}).Code;
    });
    EXPECT_EQ(first.get(), Qpdf::Success);
    EXPECT_EQ(second.get(), Qpdf::Success);
}

TEST(QpdfOutputTest, CapsEachPieceAndTheTotal)
{
    struct Case {
        const char *Name;
        qsizetype Already;
        qsizetype Piece;
        qsizetype Expected;
    };
    // A piece is cut to PieceBytes, but the total is checked only before appending. One character
    // below the limit, a whole piece still fits, so the text can reach MessageLimit - 1 +
    // PieceBytes; at the limit nothing more is taken.
    const Case cases[] = {
        {"PieceCut", 0, 20000, Qpdf::PieceBytes},
        {"SmallPieceWhole", 10, 5, 15},
        {"JustBelowLimitTakesAWholePiece", Qpdf::MessageLimit - 1, 20000, Qpdf::MessageLimit - 1 + Qpdf::PieceBytes},
        {"AtLimitDropsThePiece", Qpdf::MessageLimit, 10, Qpdf::MessageLimit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Plain ASCII keeps one byte equal to one character, so byte and character counts can be
        // compared.
        QString collected(c.Already, QLatin1Char('a'));
        const QByteArray piece(c.Piece, 'b');
        Qpdf::AppendPiece(collected, piece.constData(), static_cast<size_t>(piece.size()));
        EXPECT_EQ(collected.size(), c.Expected);
    }
}
