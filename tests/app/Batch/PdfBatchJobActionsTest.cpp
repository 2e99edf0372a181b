/*
 * Runs a batch of five PDFs through the job queue for each row of a table and inspects the results
 * with qpdf, pdfinfo, identify and text extraction. A row names the action, the kind of input, the
 * settings and a check for one result. The single test builds the inputs, lets the row fill in the
 * payload, runs the job to its end and compares state, message and log before it looks at each
 * output. Passwords are not put in the payload: a row stores them in PdfBatchSecrets and passes on
 * the key, and the test ends by asserting that they are gone.
 */
#include "app/Batch/PdfBatchJob.h"

#include "app/Batch/PdfBatchSecrets.h"
#include "tests/app/Batch/BatchJobFixture.h"
#include "tests/support/ScannedPdf.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

// Each action over a batch of five real files, through real workers, checked with independent tools.

namespace lumivelle::batch {
namespace {

using quorin::jobs::JobState;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

// Used both to draw a scan and to place it on its page, so the two agree. At 150 dots per inch a
// page of 612 by 792 points is 1275 by 1650 pixels.
constexpr int scanDpi = 150;

// Selects the five files that InputsOf prepares for a row.
enum class Inputs { Real, Encrypted, Scanned, WithForm };

// Rows are filled in by position, so the order of the fields matters. Setup may be left empty when
// the action has no settings; Check is called for every input and has to be set.
struct ActionCase {
    const char *Name;
    PdfBatchAction Action;
    Inputs Kind;
    // Sets the action's settings (and keeps the batch's passwords).
    std::function<void(PdfBatchPayload &)> Setup;
    // Checks one result (a PDF, or the folder of pictures) made from input.
    std::function<void(const QString &input, const QString &result)> Check;
    // Passed to qpdf when it checks each resulting PDF; Protect is the one row that sets it.
    const char *OpenPassword = ""; // what opens the results
};

// Records a failure when the program does not exit with 0, yet still returns the output, so the
// caller's own checks run too. Where another exit code is the expected answer, the checks call
// RunProgram directly.
ProgramResult Checked(const QString &program, const QStringList &arguments)
{
    const ProgramResult result = RunProgram(program, arguments);
    EXPECT_EQ(result.ExitCode, 0) << program.toStdString() << ": " << result.Output.toStdString();
    return result;
}

void ExpectText(const QString &pdf, const QString &expected)
{
    const QString text = vellix::testing::PdfText(pdf);
    EXPECT_TRUE(text.contains(expected)) << pdf.toStdString() << " lacks " << expected.toStdString() << " in "
                                         << text.left(400).toStdString();
}

// The rotation pdfinfo reports for each page.
QList<int> Rotations(const QString &pdf)
{
    // Given a page range, pdfinfo prints one rotation line per page, with the page number in it.
    // Without the range the numbered lines that the pattern looks for would not appear.
    const QString info = Checked(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99"), pdf})
                             .Output;
    QList<int> turns;
    const QRegularExpression rotation(QStringLiteral(R"(Page\s+\d+ rot:\s+(\d+))"));
    for (auto match = rotation.globalMatch(info); match.hasNext();) {
        turns.push_back(match.next().captured(1).toInt());
    }
    return turns;
}

// Checks that every page of result is turned by degrees more than the same page of input.
void ExpectTurned(const QString &input, const QString &result, int degrees)
{
    QList<int> expected;
    for (const int turn : Rotations(input)) {
        // Wraps at a full turn: a page already at 270 that is turned by 90 is expected at 0. As
        // whole lists are compared, a lost or added page fails as well.
        expected.push_back((turn + degrees) % 360);
    }
    EXPECT_EQ(Rotations(result), expected);
}

// Returns the key for the payload. The order is the password that opens the input, then the open
// and permissions passwords.
QString Keep(const QString &input, const QString &open, const QString &permissions)
{
    return PdfBatchSecrets::Keep(input, open, permissions);
}

const ActionCase actionCases[] = {
    {"Compress", PdfBatchAction::Compress, Inputs::Real, [](PdfBatchPayload &p) { p.Level = 3; },
        [](const QString &, const QString &result) {
            EXPECT_EQ(Checked(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), result}).Output.trimmed(),
                QStringLiteral("2"));
        }},
    {"Protect", PdfBatchAction::Protect, Inputs::Real,
        [](PdfBatchPayload &p) {
            // Together with AllowCopy this has to come out as low resolution printing only and no
            // extraction, which the check reads back from qpdf.
            p.PrintIndex = 1;
            p.AllowCopy = false;
            p.SecretKey = Keep({}, QStringLiteral("open-7Qx"), QStringLiteral("perm-7Qx"));
        },
        [](const QString &, const QString &result) {
            // For this option qpdf exits with 0 when a password is needed to open the file, so a
            // result that carried only a permissions password would fail here.
            EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), result}).ExitCode, 0);
            const QString shown = Checked(QStringLiteral("qpdf"),
                {QStringLiteral("--show-encryption"), QStringLiteral("--password=open-7Qx"), result})
                                      .Output;
            // Revision 6 is the AES-256 encryption of PDF 2.0; an older scheme would show a lower
            // number.
            EXPECT_TRUE(shown.contains(QStringLiteral("R = 6"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("print low resolution: allowed"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("print high resolution: not allowed"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("extract for any purpose: not allowed"))) << shown.toStdString();
        },
        "open-7Qx"},
    {"RemovePassword", PdfBatchAction::RemovePassword, Inputs::Encrypted,
        [](PdfBatchPayload &p) { p.SecretKey = Keep({}, {}, QStringLiteral("owner")); },
        [](const QString &, const QString &result) {
            // Exit code 2 is qpdf's answer for a file that is not encrypted, hence RunProgram and
            // not Checked.
            EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--is-encrypted"), result}).ExitCode, 2);
        }},
    {"PageNumbers", PdfBatchAction::PageNumbers, Inputs::Real,
        [](PdfBatchPayload &p) {
            p.Text = QStringLiteral("Sheet {n} of {total} from {file}");
            p.Position = 5;
        },
        [](const QString &input, const QString &result) {
            // Looks at the second page, where all three placeholders are filled in: for a.pdf the
            // text is "Sheet 2 of 2 from a.pdf", with the ending kept.
            ExpectText(result, QStringLiteral("Sheet 2 of 2 from ") + QFileInfo(input).fileName());
        }},
    {"Watermark", PdfBatchAction::Watermark, Inputs::Real,
        [](PdfBatchPayload &p) {
            p.Text = QStringLiteral("DRAFTCOPY");
            p.Position = 3;
            p.FontSize = 48;
            p.Opacity = 0.35;
            p.Color = 0xC00000;
        },
        [](const QString &, const QString &result) { ExpectText(result, QStringLiteral("DRAFTCOPY")); }},
    {"RotateRight", PdfBatchAction::RotateRight, Inputs::Real, {},
        [](const QString &input, const QString &result) { ExpectTurned(input, result, 90); }},
    {"RotateLeft", PdfBatchAction::RotateLeft, Inputs::Real, {},
        [](const QString &input, const QString &result) { ExpectTurned(input, result, 270); }},
    {"Flatten", PdfBatchAction::Flatten, Inputs::WithForm, {},
        [](const QString &input, const QString &result) {
            const QString info = Checked(QStringLiteral("pdfinfo"), {result}).Output;
            EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Form:\s+none)")))) << info.toStdString();
            // Confirms that this input did have a form, since a result without one proves nothing
            // if there was none to flatten.
            if (input.contains(QLatin1String("every-field-type"))) {
                const QString before = Checked(QStringLiteral("pdfinfo"), {input}).Output;
                EXPECT_FALSE(before.contains(QRegularExpression(QStringLiteral(R"(Form:\s+none)"))));
            }
        }},
    {"PageImages", PdfBatchAction::ExportImages, Inputs::Real,
        [](PdfBatchPayload &p) {
            p.ImageFormat = 0;
            p.Dpi = 72;
        },
        [](const QString &input, const QString &folder) {
            const QString stem = QFileInfo(input).completeBaseName();
            // The whole listing is compared, so a missing page and a stray extra file both fail. A
            // two-page a.pdf gives a-page-1.png and a-page-2.png.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
                (QStringList {stem + QStringLiteral("-page-1.png"), stem + QStringLiteral("-page-2.png")}));
            for (const QString &picture : QDir(folder).entryList(QDir::Files)) {
                // The listing proves only the names; identify reports the format of the picture
                // itself.
                const QString format = Checked(QStringLiteral("identify"),
                    {QStringLiteral("-format"), QStringLiteral("%m"), QDir(folder).filePath(picture)})
                                           .Output.trimmed();
                EXPECT_EQ(format, QStringLiteral("PNG"));
            }
        }},
    {"Ocr", PdfBatchAction::Ocr, Inputs::Scanned, {},
        [](const QString &input, const QString &result) {
            // The scan must have no text beforehand, so any word found in the result was added by
            // the job. For balloon.pdf that word is BALLOON.
            EXPECT_TRUE(vellix::testing::PdfText(input).isEmpty());
            ExpectText(result, QFileInfo(input).completeBaseName().toUpper());
        }},
};

class PdfBatchJobActionsTest : public vellix::testing::BatchJobFixture, public ::testing::WithParamInterface<ActionCase>
{
protected:
    QStringList InputsOf(Inputs kind) const
    {
        switch (kind) {
        case Inputs::Real:
            return RealPdfs();
        case Inputs::Encrypted:
            return Encrypted(RealPdfs());
        case Inputs::Scanned:
            return Scanned();
        case Inputs::WithForm: {
            // Four ordinary files and one with form fields keep the batch at five. QFile::copy
            // neither creates the folder nor replaces a file, so inputs must exist and must not
            // hold that name yet.
            QStringList inputs = RealPdfs().mid(0, 4);
            inputs.push_back(m_dir.filePath(QStringLiteral("inputs/every-field-type.pdf")));
            EXPECT_TRUE(QFile::copy(vellix::testing::FixturePath(QStringLiteral("forms/every-field-type.pdf")),
                inputs.back()));
            return inputs;
        }
        }
        // Reached only for a value outside the enum; the empty list then fails the test's check
        // for five inputs.
        return {};
    }

    QStringList Encrypted(const QStringList &plain) const
    {
        const QString folder = Folder(QStringLiteral("locked"));
        QStringList locked;
        for (const QString &input : plain) {
            // The copy keeps its file name, so the expected log lines and output names are worked
            // out as for plain inputs.
            locked.push_back(QDir(folder).filePath(QFileInfo(input).fileName()));
            // After --encrypt come the user password, the owner password and the key length; the
            // lone -- ends these options, and the input and output paths follow.
            Checked(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                                                QStringLiteral("256"), QStringLiteral("--"), input, locked.back()});
        }
        return locked;
    }

    // Five pages that hold only a picture of a word each, named after the word.
    QStringList Scanned() const
    {
        const QString folder = Folder(QStringLiteral("scans"));
        QStringList scans;
        for (const char *word : {"balloon", "harbour", "candle", "meadow", "timber"}) {
            const QSizeF letter(612, 792);
            QImage scan = vellix::testing::BlankScan(letter, scanDpi);
            // Drawn in capitals while the file name stays in small letters, which is why the Ocr
            // row turns the name into capitals before it searches.
            vellix::testing::DrawScannedLines(scan, {QString::fromLatin1(word).toUpper()}, scanDpi);
            scans.push_back(QDir(folder).filePath(QString::fromLatin1(word) + QStringLiteral(".pdf")));
            vellix::testing::WriteScannedPdf(scans.back(), scan, letter, scanDpi);
        }
        return scans;
    }
};

TEST_P(PdfBatchJobActionsTest, ProcessesFiveFilesIntoCheckedResults)
{
    const ActionCase &c = GetParam();
    const QStringList inputs = InputsOf(c.Kind);
    ASSERT_EQ(inputs.size(), 5);
    const QString output = m_dir.filePath(QStringLiteral("results/new")); // created by the job
    PdfBatchPayload payload = Batch(c.Action, inputs, output);
    // Calling an empty std::function would throw, and the rotate, flatten and Ocr rows have none.
    if (c.Setup) {
        c.Setup(payload);
    }

    const QUuid id = m_queue->Enqueue(PdfBatchJob::Define(payload, QStringLiteral("Five files")));
    const quorin::jobs::JobSnapshot end = RunToEnd(id);

    EXPECT_EQ(end.State, JobState::Completed) << vellix::testing::Joined(Log(id));
    EXPECT_EQ(end.StatusMessage.value_or(QString()).toStdString(), "5 done, 0 skipped, 0 failed");
    // The log is compared as a whole, so the files must be reported in input order, with nothing
    // skipped and no extra line.
    QStringList expectedLog {QStringLiteral("Started attempt 1.")};
    for (const QString &input : inputs) {
        expectedLog.push_back(QStringLiteral("Done: ") + QFileInfo(input).fileName());
    }
    expectedLog.push_back(QStringLiteral("Finished: Completed"));
    EXPECT_EQ(vellix::testing::Joined(Log(id)), vellix::testing::Joined(expectedLog));
    // No output may keep a .partial name once the job has ended.
    EXPECT_FALSE(Entries(output).join(QLatin1Char(' ')).contains(QLatin1String(".partial")));
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        // For a.pdf the result is a-out.pdf, or a folder a-out when the action exports pictures; a
        // folder has no PDF for qpdf to check, so that case goes straight to the row's own check.
        const QString name = QFileInfo(input).completeBaseName() + QStringLiteral("-out");
        if (c.Action == PdfBatchAction::ExportImages) {
            c.Check(input, QDir(output).filePath(name));
            continue;
        }
        const QString result = QDir(output).filePath(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFileInfo::exists(result));
        // Besides errors, mere warnings make qpdf exit with a code other than 0, so Checked fails
        // for those too.
        Checked(QStringLiteral("qpdf"),
            {QStringLiteral("--check"), QStringLiteral("--password=") + QString::fromLatin1(c.OpenPassword), result});
        c.Check(input, result);
    }
    // A batch that ends normally forgets its passwords.
    EXPECT_EQ(PdfBatchSecrets::Get(payload.SecretKey), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Actions, PdfBatchJobActionsTest, ::testing::ValuesIn(actionCases),
    [](const ::testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.Name); });

} // namespace
} // namespace lumivelle::batch
