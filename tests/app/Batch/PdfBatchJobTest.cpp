/*
 * Runs whole PDF batches through the job queue and a separate worker process, and judges them by
 * the job's end state, its summary, its log and the files left on disk. Most tests build a payload
 * with Batch() and hand it to Expect(), which enqueues it, waits for the end and keeps the job's
 * id, so that Log(m_lastId) can be read afterwards. Tests that must step in during a run hook the
 * worker's start or the job's updates. The log opens with a start line, so the lines of the files
 * begin at index 1. qpdf and identify check results from outside the application.
 */
#include "app/Batch/PdfBatchJob.h"

#include "app/Batch/PdfBatchJson.h"
#include "app/Batch/PdfBatchSecrets.h"
#include "tests/app/Batch/BatchJobFixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include <mutex>

// What a batch does with existing results, odd plans, failures, and its job's progress, pause and cancel.

namespace lumivelle::batch {
namespace {

using quorin::jobs::JobSnapshot;
using quorin::jobs::JobState;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

// Lets tests compare whole files by content. A file that cannot be opened fails the test here and
// gives the hash of no bytes, so a missing file is never taken for an equal one unnoticed.
QByteArray HashOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates the file or empties an existing one; its folder must already exist, because QFile
// creates none. The file is closed when the helper returns, so a batch started next sees the full
// content. A failed ASSERT leaves only this helper, not the calling test.
void WriteText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Joins the lines with line breaks, so that a list can be compared with one literal and a mismatch
// prints in readable form.
std::string Text(const QStringList &lines)
{
    return vellix::testing::Joined(lines);
}

std::string Text(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("<none>")).toStdString();
}

class PdfBatchJobTest : public vellix::testing::BatchJobFixture
{
protected:
    // Two real PDFs of two pages in a folder of their own, named a.pdf, b.pdf, ….
    QStringList Named(const QStringList &names)
    {
        // The names take the real PDFs in turn and start again when these run out: with three PDFs
        // the fourth name gets the first one again. QFile::copy never overwrites, so a name given
        // twice fails the expectation below.
        const QStringList real = RealPdfs();
        const QString folder = Folder(QStringLiteral("named"));
        QStringList paths;
        for (qsizetype i = 0; i < names.size(); ++i) {
            paths.push_back(QDir(folder).filePath(names[i]));
            EXPECT_TRUE(QFile::copy(real[i % real.size()], paths.back()));
        }
        return paths;
    }

    // Runs the batch and checks how it ended and its summary.
    JobSnapshot Expect(const PdfBatchPayload &payload, JobState state, const char *summary)
    {
        // The id goes into a member before the run, so the log can be printed with a failure below
        // and read by the test after the return.
        m_lastId = m_queue->Enqueue(PdfBatchJob::Define(payload, QStringLiteral("Batch")));
        const JobSnapshot end = RunToEnd(m_lastId);
        EXPECT_EQ(end.State, state) << Text(end.Error) << "\n" << Text(Log(m_lastId));
        EXPECT_EQ(Text(end.StatusMessage), summary);
        return end;
    }

    // Set by Expect() alone. Tests that enqueue a job themselves hold its id in a local variable
    // and must not read the log through this one.
    QUuid m_lastId;
};

TEST_F(PdfBatchJobTest, AThreeStepWorkflowCompressesStampsAndProtectsEachFile)
{
    const QStringList inputs = RealPdfs().mid(0, 3);
    const QString output = Folder(QStringLiteral("out"));
    PdfBatchPayload compress;
    compress.Action = PdfBatchAction::Compress;
    compress.Level = 2;
    PdfBatchPayload stamp;
    stamp.Action = PdfBatchAction::PageNumbers;
    stamp.Text = QStringLiteral("Leaf {n}/{total} of {file}");
    PdfBatchPayload protect;
    protect.Action = PdfBatchAction::Protect;
    // Once Steps is filled, the payload's own action and text no longer count: the watermark "NOT
    // USED" must not show up in the results. The folder, suffix, policy and passwords still come
    // from this outer payload.
    PdfBatchPayload payload = Batch(PdfBatchAction::Watermark, inputs, output, QStringLiteral("-done"));
    payload.Text = QStringLiteral("NOT USED");
    payload.Steps = std::vector {compress, stamp, protect};
    // The arguments are the password that opens the inputs, the new open password and the new
    // permissions password. The payload carries only the key under which they are kept, not the
    // passwords.
    payload.SecretKey = PdfBatchSecrets::Keep({}, QStringLiteral("wf-open"), QStringLiteral("wf-perm"));

    Expect(payload, JobState::Completed, "3 done, 0 skipped, 0 failed");

    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QString result = QDir(output).filePath(QFileInfo(input).completeBaseName() + QStringLiteral("-done.pdf"));
        // With this option qpdf exits with 0 when the file needs a password that was not given,
        // and with another code when it needs none. So 0 proves that the last step protected the
        // file.
        EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), result}).ExitCode, 0);
        EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=wf-open"), result})
                      .ExitCode,
            0);
        const QString text = vellix::testing::PdfText(result, QStringLiteral("wf-open"));
        // The stamp of the second step names the input, not the temporary file it read.
        EXPECT_TRUE(text.contains(QStringLiteral("Leaf 2/2 of ") + QFileInfo(input).fileName())) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("NOT USED")));
    }
    // One entry for each input shows that the results of the first two steps were not left in the
    // output folder.
    EXPECT_EQ(Entries(output).size(), 3) << Text(Entries(output));
}

TEST_F(PdfBatchJobTest, AnExistingResultIsSkippedRenamedOrReplacedOnlyOnceTheNewOneIsComplete)
{
    // One policy with the summary it must give and the folder's content afterwards. The names
    // stand in sorted order: "a-s (1).pdf" comes before "a-s.pdf" because a space sorts before a
    // dot.
    struct Case {
        const char *Name;
        PdfBatchExisting Existing;
        const char *Summary;
        QStringList Results; // after the second run
    };
    const Case cases[] = {
        {"Skip", PdfBatchExisting::Skip, "0 done, 1 skipped, 0 failed", {QStringLiteral("a-s.pdf")}},
        {"Rename", PdfBatchExisting::Rename, "1 done, 0 skipped, 0 failed",
            {QStringLiteral("a-s (1).pdf"), QStringLiteral("a-s (2).pdf"), QStringLiteral("a-s.pdf")}},
        {"Replace", PdfBatchExisting::Replace, "1 done, 0 skipped, 0 failed", {QStringLiteral("a-s.pdf")}},
    };
    const QStringList inputs = Named({QStringLiteral("a.pdf")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder, so the results of one policy cannot count as existing
        // files for the next.
        const QString output = Folder(QStringLiteral("existing-") + QString::fromLatin1(c.Name));
        const QString first = QDir(output).filePath(QStringLiteral("a-s.pdf"));
        WriteText(first, "an earlier result");
        // With "a-s.pdf" and "a-s (1).pdf" both taken, Rename has to count on to "a-s (2).pdf";
        // trying only the first number would not be enough.
        if (c.Existing == PdfBatchExisting::Rename) {
            WriteText(QDir(output).filePath(QStringLiteral("a-s (1).pdf")), "another earlier result");
        }
        Expect(Batch(PdfBatchAction::RotateRight, inputs, output, QStringLiteral("-s"), c.Existing), JobState::Completed,
            c.Summary);
        EXPECT_EQ(Text(Entries(output)), Text(c.Results));
        const bool replaced = c.Existing == PdfBatchExisting::Replace;
        // The left side is true when the earlier file is untouched. That must hold for Skip and
        // Rename and fail for Replace, so one comparison covers the three cases.
        EXPECT_EQ(HashOf(first) == QCryptographicHash::hash("an earlier result", QCryptographicHash::Sha256), !replaced);
        // The log names the input, not the result: under Rename the line is still "Done: a.pdf",
        // although "a-s (2).pdf" was written.
        const QString expectedLine = c.Existing == PdfBatchExisting::Skip ? QStringLiteral("Skipped (output exists): a.pdf")
                                                                           : QStringLiteral("Done: a.pdf");
        // Index 0 is the start line. value() gives an empty string when the line is absent, so a
        // short log fails the comparison instead of stopping the program.
        EXPECT_EQ(Log(m_lastId).value(1).toStdString(), expectedLine.toStdString());
    }
}

TEST_F(PdfBatchJobTest, FilesOfOneNameFromTwoFoldersMeetThePolicyAndNamesDifferingInCaseAreTwoFiles)
{
    // The copies below take one real PDF for each input, so at least three are needed here.
    // "same.pdf" and "Same.pdf" go into one folder, which works only on a file system that tells
    // upper from lower case.
    const QStringList real = RealPdfs();
    const QString one = Folder(QStringLiteral("one"));
    const QString two = Folder(QStringLiteral("two"));
    const QStringList inputs {QDir(one).filePath(QStringLiteral("same.pdf")), QDir(two).filePath(QStringLiteral("same.pdf")),
        QDir(two).filePath(QStringLiteral("Same.pdf"))};
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(QFile::copy(real[i], inputs[i]));
    }
    struct Case {
        const char *Name;
        PdfBatchExisting Existing;
        const char *Summary;
        QStringList Results;
    };
    // The policy also applies to results the same batch has just written. The first input gives
    // "same.pdf" and the second meets it: Skip leaves it out (2 done, 1 skipped), Rename writes
    // "same (1).pdf", and Replace overwrites it, so 3 done leave only two files. "Same.pdf" is a
    // different name and meets nothing. Capitals sort first in the lists.
    const Case cases[] = {
        {"Skip", PdfBatchExisting::Skip, "2 done, 1 skipped, 0 failed", {QStringLiteral("Same.pdf"), QStringLiteral("same.pdf")}},
        {"Rename", PdfBatchExisting::Rename, "3 done, 0 skipped, 0 failed",
            {QStringLiteral("Same.pdf"), QStringLiteral("same (1).pdf"), QStringLiteral("same.pdf")}},
        {"Replace", PdfBatchExisting::Replace, "3 done, 0 skipped, 0 failed",
            {QStringLiteral("Same.pdf"), QStringLiteral("same.pdf")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString output = Folder(QStringLiteral("twice-") + QString::fromLatin1(c.Name));
        // The empty suffix lets each result keep its input's name, which is what makes the two
        // equal names collide.
        Expect(Batch(PdfBatchAction::Compress, inputs, output, QString(), c.Existing), JobState::Completed, c.Summary);
        EXPECT_EQ(Text(Entries(output)), Text(c.Results));
    }
}

TEST_F(PdfBatchJobTest, AResultNeverReplacesItsSourceOrAnotherInputOfTheBatch)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("a-x.pdf")});
    const QString folder = QFileInfo(inputs[0]).path();
    // Taken before the run, to show afterwards that the input whose name the first result would
    // have had is still the same file.
    const QByteArray before = HashOf(inputs[1]);

    // "a.pdf" would become "a-x.pdf", which is the next input; "a-x.pdf" becomes "a-x-x.pdf".
    Expect(Batch(PdfBatchAction::RotateLeft, inputs, folder, QStringLiteral("-x"), PdfBatchExisting::Replace),
        JobState::Completed, "1 done, 0 skipped, 1 failed");
    // The refusal holds even under Replace, and it stops only the file concerned: the second input
    // is still processed, so the job completes with one failure.
    EXPECT_EQ(Text(Log(m_lastId).mid(1, 2)),
        "Failed: a.pdf: The output would replace another file of this batch: choose another folder or name.\n"
        "Done: a-x.pdf");
    EXPECT_EQ(HashOf(inputs[1]), before);
    EXPECT_EQ(Text(Entries(folder)), "a-x-x.pdf\na-x.pdf\na.pdf");

    // With no suffix every result would be its own source; pictures go into folders beside them instead.
    Expect(Batch(PdfBatchAction::Flatten, inputs, folder, QString(), PdfBatchExisting::Replace), JobState::Failed,
        "0 done, 0 skipped, 2 failed");
    EXPECT_EQ(Text(Log(m_lastId).value(1)),
        "Failed: a.pdf: The output would replace the source: choose another folder or name.");
    // The job as a whole fails only because no file was done. The run above, with one done and one
    // failed, ended as Completed.
    EXPECT_EQ(Text(m_queue->Get(m_lastId)->Error), "No file could be processed (2 failed; see the job's log).");
    PdfBatchPayload pictures = Batch(PdfBatchAction::ExportImages, inputs, folder, QString());
    // A page is measured in points of 1/72 inch, so at 36 dpi a page 612 points wide becomes a
    // picture of 306 pixels. That keeps the rendering short.
    pictures.Dpi = 36;
    Expect(pictures, JobState::Completed, "2 done, 0 skipped, 0 failed");
    // Without a suffix the folder is named after the input alone, "a" for "a.pdf", so it cannot
    // clash with the source beside it. It holds one picture for each of the two pages.
    EXPECT_EQ(Text(QDir(QDir(folder).filePath(QStringLiteral("a"))).entryList(QDir::Files)), "a-page-1.png\na-page-2.png");
}

TEST_F(PdfBatchJobTest, PicturesMeetTheExistingPolicyAndRenameTakesAFreeFolder)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf")});
    struct Case {
        const char *Name;
        PdfBatchExisting Existing;
        const char *Summary;
        // Null when the policy writes no pictures; the checks of the new pictures are then left
        // out.
        const char *Folder; // where the new pictures are
    };
    const Case cases[] = {
        {"Skip", PdfBatchExisting::Skip, "0 done, 1 skipped, 0 failed", nullptr},
        {"Rename", PdfBatchExisting::Rename, "1 done, 0 skipped, 0 failed", "a-p (2)"},
        {"Replace", PdfBatchExisting::Replace, "1 done, 0 skipped, 0 failed", "a-p"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString output = Folder(QStringLiteral("pictures-") + QString::fromLatin1(c.Name));
        const QString earlier = Folder(QStringLiteral("pictures-%1/a-p").arg(QString::fromLatin1(c.Name)));
        // This is the name the first new picture will have, so its content tells whether the
        // earlier picture was kept or replaced.
        WriteText(QDir(earlier).filePath(QStringLiteral("a-page-1.png")), "earlier picture");
        // A numbered folder that holds files is taken too; an empty one is free.
        WriteText(QDir(Folder(QStringLiteral("pictures-%1/a-p (1)").arg(QString::fromLatin1(c.Name))))
                      .filePath(QStringLiteral("keep.txt")),
            "kept");
        (void)Folder(QStringLiteral("pictures-%1/a-p (2)").arg(QString::fromLatin1(c.Name)));
        PdfBatchPayload payload = Batch(PdfBatchAction::ExportImages, inputs, output, QStringLiteral("-p"), c.Existing);
        payload.Dpi = 36;
        Expect(payload, JobState::Completed, c.Summary);

        const bool replaced = c.Existing == PdfBatchExisting::Replace;
        // True while the earlier picture is unchanged, which must be so for Skip and Rename but
        // not for Replace.
        EXPECT_EQ(HashOf(QDir(earlier).filePath(QStringLiteral("a-page-1.png")))
                == QCryptographicHash::hash("earlier picture", QCryptographicHash::Sha256),
            !replaced);
        // Checked for every policy: the folder with the foreign file gets no pictures and loses
        // nothing.
        EXPECT_EQ(Text(QDir(QDir(output).filePath(QStringLiteral("a-p (1)"))).entryList(QDir::Files)), "keep.txt");
        if (c.Folder != nullptr) {
            const QString written = QDir(output).filePath(QString::fromLatin1(c.Folder));
            // Under Rename "a-p" and "a-p (1)" hold files, so the pictures go to the empty "a-p
            // (2)". Under Replace they go to "a-p" itself, which then holds just the two new ones.
            EXPECT_EQ(Text(QDir(written).entryList(QDir::Files)), "a-page-1.png\na-page-2.png");
            // identify reads the picture's content, so this checks the real format and not merely
            // the file's extension.
            const ProgramResult format = RunProgram(QStringLiteral("identify"),
                {QStringLiteral("-format"), QStringLiteral("%m"), QDir(written).filePath(QStringLiteral("a-page-2.png"))});
            EXPECT_EQ(format.Output.trimmed().toStdString(), "PNG");
        }
    }
}

TEST_F(PdfBatchJobTest, PicturesAfterAnEarlierStepShowItsResultAndLeaveNoPdf)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf")});
    const QString output = Folder(QStringLiteral("turned-pictures"));
    PdfBatchPayload rotate;
    rotate.Action = PdfBatchAction::RotateRight;
    PdfBatchPayload pictures;
    pictures.Action = PdfBatchAction::ExportImages;
    // This value selects JPEG, as the ".jpg" names and the format reported by identify confirm
    // below.
    pictures.ImageFormat = 1;
    pictures.Dpi = 36;
    PdfBatchPayload payload = Batch(PdfBatchAction::Compress, inputs, output, QStringLiteral("-img"));
    // The two steps replace the Compress action given above. The pictures must be made from the
    // turned PDF, not from the input.
    payload.Steps = std::vector {rotate, pictures};
    Expect(payload, JobState::Completed, "1 done, 0 skipped, 0 failed");

    // The picture folder is the only entry, so the PDF passed from the first step to the second
    // was not left beside it.
    EXPECT_EQ(Text(Entries(output)), "a-img");
    const QString folder = QDir(output).filePath(QStringLiteral("a-img"));
    EXPECT_EQ(Text(QDir(folder).entryList(QDir::Files)), "a-page-1.jpg\na-page-2.jpg");
    // The turned page is wider than it is high.
    const ProgramResult size = RunProgram(QStringLiteral("identify"),
        {QStringLiteral("-format"), QStringLiteral("%m %w %h"), QDir(folder).filePath(QStringLiteral("a-page-1.jpg"))});
    const QStringList parts = size.Output.trimmed().split(QLatin1Char(' '));
    // Ends the test here if identify gave something else, because the checks below index the
    // parts.
    ASSERT_EQ(parts.size(), 3) << size.Output.toStdString();
    EXPECT_EQ(parts[0].toStdString(), "JPEG");
    EXPECT_GT(parts[1].toInt(), parts[2].toInt());
}

TEST_F(PdfBatchJobTest, AResultNameTakenAfterTheCheckIsNeverOverwritten)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf")});
    const QString output = Folder(QStringLiteral("race"));
    const QString result = QDir(output).filePath(QStringLiteral("a-r.pdf"));
    // The worker starts after the result's name was found free: another program takes the name then.
    m_onWorkerStarted = [result] { WriteText(result, "written meanwhile"); };
    // Rename would have picked "a-r (1).pdf" had the name been taken at the check. Taken later,
    // the name makes the file fail, and the other program's content stays.
    Expect(Batch(PdfBatchAction::RotateRight, inputs, output, QStringLiteral("-r"), PdfBatchExisting::Rename),
        JobState::Failed, "0 done, 0 skipped, 1 failed");
    EXPECT_EQ(Text(Log(m_lastId).value(1)), "Failed: a.pdf: The file already exists: " + result.toStdString());
    EXPECT_EQ(HashOf(result), QCryptographicHash::hash("written meanwhile", QCryptographicHash::Sha256));
    // Only the other program's file is there: the finished but unplaced result was not left behind
    // under some other name.
    EXPECT_EQ(Text(Entries(output)), "a-r.pdf");
}

TEST_F(PdfBatchJobTest, AnOutputFolderThatIsEmptyOrRelativeIsRefused)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf")});
    for (const char *folder : {"", "relative/out"}) {
        SCOPED_TRACE(folder);
        const QUuid id = m_queue->Enqueue(
            PdfBatchJob::Define(Batch(PdfBatchAction::Compress, inputs, QString::fromLatin1(folder)), QStringLiteral("B")));
        const JobSnapshot end = RunToEnd(id);
        EXPECT_EQ(end.State, JobState::Failed);
        EXPECT_EQ(Text(end.Error), "The batch needs an output folder given as a full path.");
    }
    // A relative path would be resolved against the current directory, so this shows that the
    // refusal came before any folder was created there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
    // Built without Batch() so that the folder can be absent altogether. An absent folder must be
    // refused with the same message as an empty one.
    const QUuid id = m_queue->Enqueue(
        PdfBatchJob::Define(PdfBatchPayload(PdfBatchAction::Compress, inputs, std::nullopt, QString(), PdfBatchExisting::Skip),
            QStringLiteral("B")));
    EXPECT_EQ(Text(RunToEnd(id).Error), "The batch needs an output folder given as a full path.");
}

TEST_F(PdfBatchJobTest, AFinalStepBeforeTheEndFailsEachFileAndLeavesNoTemporaryFile)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    const QString output = Folder(QStringLiteral("final"));
    PdfBatchPayload first;
    first.Action = PdfBatchAction::Compress;
    PdfBatchPayload protect;
    protect.Action = PdfBatchAction::Protect;
    PdfBatchPayload last;
    last.Action = PdfBatchAction::RotateRight;
    PdfBatchPayload payload = Batch(PdfBatchAction::Compress, inputs, output);
    // Protect stands second of three steps, although it must come last. The order is refused for
    // each file, with a line in the log, and not once for the whole batch.
    payload.Steps = std::vector {first, protect, last};
    payload.SecretKey = PdfBatchSecrets::Keep({}, QStringLiteral("o"), QStringLiteral("p"));

    const JobSnapshot end = Expect(payload, JobState::Failed, "0 done, 0 skipped, 2 failed");
    EXPECT_EQ(Text(end.Error), "No file could be processed (2 failed; see the job's log).");
    EXPECT_EQ(Text(Log(m_lastId).value(1)), "Failed: a.pdf: Saving pictures and adding a password must be the last step.");
    EXPECT_TRUE(Entries(output).isEmpty()) << Text(Entries(output));
    // A failed batch keeps its passwords for a retry.
    EXPECT_TRUE(PdfBatchSecrets::Get(payload.SecretKey));
    // The failed job left them in place, and the store is shared by the whole process, so the test
    // has to remove them itself.
    PdfBatchSecrets::Forget(payload.SecretKey);
}

TEST_F(PdfBatchJobTest, PerFileFailuresAreLoggedAndTheBatchCompletesWhenOneFileIsDone)
{
    const QStringList real = Named({QStringLiteral("good.pdf"), QStringLiteral("locked.pdf")});
    const QString locked = real[1];
    // Encrypts the copy in place with "right" as both user and owner password and a 256-bit key.
    // The password kept for the batch below is "wrong".
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("right"), QStringLiteral("right"),
                                                     QStringLiteral("256"), QStringLiteral("--"), QStringLiteral("--replace-input"), locked})
                  .ExitCode,
        0);
    const QString notPdf = QDir(QFileInfo(locked).path()).filePath(QStringLiteral("notes.pdf"));
    WriteText(notPdf, "plain words, not a PDF");
    const QString missing = QDir(QFileInfo(locked).path()).filePath(QStringLiteral("gone.pdf"));
    // The inputs run in this order, so their log lines are at index 1 to 4: one good file, then
    // three that fail for different reasons.
    PdfBatchPayload payload = Batch(PdfBatchAction::Compress, {real[0], locked, notPdf, missing},
        Folder(QStringLiteral("mixed")));
    // The one input password is kept for the whole batch. "good.pdf" needs none and must not fail
    // because of it.
    payload.SecretKey = PdfBatchSecrets::Keep(QStringLiteral("wrong"), {}, {});

    Expect(payload, JobState::Completed, "1 done, 0 skipped, 3 failed");
    const QStringList log = Log(m_lastId);
    EXPECT_EQ(Text(log.value(1)), "Done: good.pdf");
    EXPECT_EQ(Text(log.value(2)), "Failed: locked.pdf: The document is password protected, or the password is wrong.");
    // Only the start of the line is compared; the reason that follows is left open.
    EXPECT_TRUE(log.value(3).startsWith(QStringLiteral("Failed: notes.pdf: "))) << Text(log);
    EXPECT_EQ(Text(log.value(4)), "Failed: gone.pdf: The file no longer exists.");
    // A batch that completes drops its passwords, even though three of its files failed. Only a
    // job that ends as Failed keeps them for a retry.
    EXPECT_EQ(PdfBatchSecrets::Get(payload.SecretKey), std::nullopt);
}

TEST_F(PdfBatchJobTest, TheEnginesRefusalsOfPasswordStepsReachTheLogWordForWord)
{
    const QStringList plain = Named({QStringLiteral("plain.pdf"), QStringLiteral("locked.pdf")});
    // The two passwords differ here: "opens" only opens the file, while "owns" controls its
    // permissions. The last case needs that difference, since it tries to remove the protection
    // with the first.
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("opens"), QStringLiteral("owns"),
                                                     QStringLiteral("256"), QStringLiteral("--print=none"), QStringLiteral("--"),
                                                     QStringLiteral("--replace-input"), plain[1]})
                  .ExitCode,
        0);
    struct Case {
        const char *Name;
        PdfBatchAction Action;
        QString Input;
        // The fields are in the order Input, Open, Permissions, so {{}, "o", {}} sets only the new
        // open password.
        PdfBatchPasswords Passwords;
        // False asks for a restriction, which needs a permissions password; true asks for none.
        bool AllowCopy;
        const char *Message;
    };
    const Case cases[] = {
        {"ProtectWithoutPasswords", PdfBatchAction::Protect, plain[0], {}, true,
            "Enter a password to open the document or one to change its permissions."},
        {"RestrictingWithoutPermissionsPassword", PdfBatchAction::Protect, plain[0], {{}, QStringLiteral("o"), {}}, false,
            "Restricting permissions needs a permissions password (else anyone who can open the file could lift them)."},
        {"RemovingWhatIsNotThere", PdfBatchAction::RemovePassword, plain[0], {}, true, "This document is not protected."},
        {"RemovingWithTheOpenPassword", PdfBatchAction::RemovePassword, plain[1], {QStringLiteral("opens"), {}, {}}, true,
            "This password only opens the document: enter the permissions password to remove the protection."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfBatchPayload payload = Batch(c.Action, {c.Input}, Folder(QStringLiteral("refused-") + QString::fromLatin1(c.Name)));
        payload.AllowCopy = c.AllowCopy;
        // Cases without a password leave the payload without a key, so the step runs as if nothing
        // had been entered.
        if (c.Passwords != PdfBatchPasswords {}) {
            payload.SecretKey = PdfBatchSecrets::Keep(c.Passwords.Input, c.Passwords.Open, c.Passwords.Permissions);
        }
        Expect(payload, JobState::Failed, "0 done, 0 skipped, 1 failed");
        EXPECT_EQ(Text(Log(m_lastId).value(1)),
            "Failed: " + QFileInfo(c.Input).fileName().toStdString() + ": " + c.Message);
        EXPECT_TRUE(Entries(*payload.OutputFolder).isEmpty()) << Text(Entries(*payload.OutputFolder));
        // These jobs end as Failed and so keep their passwords, which would otherwise stay in the
        // store after the test.
        PdfBatchSecrets::Forget(payload.SecretKey);
    }
}

TEST_F(PdfBatchJobTest, ABatchWithoutInputsCompletesAndABadPayloadFailsTheJob)
{
    // Nothing done is a failure only when some file failed. An empty list has no failures, so the
    // job completes with zeros.
    Expect(Batch(PdfBatchAction::Compress, {}, Folder(QStringLiteral("none"))), JobState::Completed,
        "0 done, 0 skipped, 0 failed");
    struct Case {
        const char *Name;
        const char *Payload;
        // Null where the text comes from the JSON parser; then only the words "parse error" are
        // looked for.
        const char *Error;
    };
    // "Inputs" is a string where a list belongs. The last payload has a well-formed key under
    // which nothing is kept in this process, as happens to a stored job after a restart.
    const Case cases[] = {
        {"Null", "null", "Invalid batch."},
        {"NotJson", "{\"Action\":", nullptr},
        {"WrongType", R"({"Inputs":"a.pdf"})", "The batch member \"Inputs\" has the wrong type."},
        {"LostPasswords", R"({"OutputFolder":"/tmp","SecretKey":"0123456789abcdef0123456789abcdef"})",
            "The passwords of this batch are not kept after the app closes. Start the batch again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The definition is put together by hand, since PdfBatchJob::Define takes a payload object
        // and could not carry these broken texts.
        const QUuid id = m_queue->Enqueue(quorin::jobs::JobDefinition(
            QString::fromLatin1(PdfBatchJob::JobKind), QStringLiteral("Bad"), QString::fromUtf8(c.Payload)));
        const JobSnapshot end = RunToEnd(id);
        EXPECT_EQ(end.State, JobState::Failed);
        if (c.Error != nullptr) {
            EXPECT_EQ(Text(end.Error), c.Error);
        } else {
            EXPECT_TRUE(end.Error.value_or(QString()).contains(QLatin1String("parse error"))) << Text(end.Error);
        }
    }
}

TEST_F(PdfBatchJobTest, AWorkerThatStopsFailsOnlyItsFileAndTheNextFileGetsANewOne)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    // Several updates can carry the same file name. Without this flag a later one could also kill
    // the new worker started for "c.pdf", and two files would fail.
    std::once_flag once;
    OnEachUpdate([this, &once](const JobSnapshot &snapshot) {
        // The status message holds the name of the file at work, so this picks the moment when the
        // worker is busy with the second file. SIGKILL cannot be caught, so the worker ends
        // without an answer.
        if (snapshot.StatusMessage == QStringLiteral("b.pdf")) {
            std::call_once(once, [this] { ::kill(static_cast<pid_t>(LatestWorker()), SIGKILL); });
        }
    });
    Expect(Batch(PdfBatchAction::Flatten, inputs, Folder(QStringLiteral("crash"))), JobState::Completed,
        "2 done, 0 skipped, 1 failed");
    EXPECT_EQ(Text(Log(m_lastId).mid(1, 3)),
        "Done: a.pdf\nFailed: b.pdf: The PDF worker stopped unexpectedly.\nDone: c.pdf");
    // The first worker served "a.pdf" and "b.pdf", the second "c.pdf": a worker is kept from file
    // to file and replaced only after it stopped.
    EXPECT_EQ(WorkersStarted(), 2);
    // The handler refers to the local flag, so it must be removed before the test returns.
    OnEachUpdate({});
}

TEST_F(PdfBatchJobTest, AWorkerThatCannotStartFailsEachFileInTurn)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    // This handler gets a worker program that does not exist, so the test needs a queue of its
    // own. The queue shares the fixture's store, through which the job's log is read below.
    const auto handler = std::make_shared<PdfBatchJob>(quorin::pdfengine::worker::PdfWorkerStarters::Process(
        m_dir.filePath(QStringLiteral("no-such-worker"))));
    const auto queue = quorin::jobs::JobQueue::Create({handler}, m_store);
    const QUuid id = queue->Enqueue(
        PdfBatchJob::Define(Batch(PdfBatchAction::Compress, inputs, Folder(QStringLiteral("unstarted"))), QStringLiteral("U")));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return queue->Get(id)->IsFinished(); }));
    EXPECT_EQ(Text(queue->Get(id)->Error), "No file could be processed (2 failed; see the job's log).");
    // Each file tries to start a worker again and fails with the starter's reason.
    const QStringList log = Log(id);
    // Split at ": ", "Failed: a.pdf: reason" has the fields "Failed", "a.pdf" and the rest. Taking
    // everything from field 2 on keeps a reason whole even if it contains ": " itself.
    const QString reason = log.value(1).section(QStringLiteral(": "), 2);
    EXPECT_TRUE(reason.contains(QLatin1String("no-such-worker"))) << Text(log);
    EXPECT_EQ(Text(log.mid(1, 2)), Text({QStringLiteral("Failed: a.pdf: ") + reason, QStringLiteral("Failed: b.pdf: ") + reason}));
    // Waits until the local queue has shut down, so none of its work outlives the objects of this
    // test.
    vellix::testing::AwaitInTest(queue->DisposeAsync());
}

TEST_F(PdfBatchJobTest, ReportsEachFileAsItStartsAndTheSummaryAtTheEnd)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf"),
        QStringLiteral("d.pdf")});
    // Guards the list below, since updates may arrive on another thread than the test's own.
    std::mutex gate;
    QStringList seen;
    OnEachUpdate([&](const JobSnapshot &snapshot) {
        const std::scoped_lock lock(gate);
        const QString entry = QStringLiteral("%1 %2").arg(snapshot.Progress).arg(snapshot.StatusMessage.value_or(QString()));
        // Equal neighbours are dropped, because a job can send several updates with the same
        // progress and message. States other than Running are left out.
        if (snapshot.State == JobState::Running && (seen.isEmpty() || seen.back() != entry)) {
            seen.push_back(entry);
        }
    });
    Expect(Batch(PdfBatchAction::RotateRight, inputs, Folder(QStringLiteral("progress"))), JobState::Completed,
        "4 done, 0 skipped, 0 failed");
    // Removed before the checks, because the handler refers to the local mutex and list.
    OnEachUpdate({});
    const std::scoped_lock lock(gate);
    // Progress is the number of finished files divided by all files, reported when the next one
    // starts: "b.pdf" begins at 1/4 = 0.25. Entries before the first file are cut off. The summary
    // arrives with progress 1 while the job is still running.
    EXPECT_EQ(Text(seen.mid(seen.indexOf(QStringLiteral("0 a.pdf")))),
        "0 a.pdf\n0.25 b.pdf\n0.5 c.pdf\n0.75 d.pdf\n1 4 done, 0 skipped, 0 failed");
}

TEST_F(PdfBatchJobTest, PausesBetweenFilesThenResumesAndCancelsWithoutLeavingPartFiles)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    const QString output = Folder(QStringLiteral("paused"));
    const QUuid id
        = m_queue->Enqueue(PdfBatchJob::Define(Batch(PdfBatchAction::Compress, inputs, output), QStringLiteral("P")));
    // Asked while the first file is at work (its worker starts): it takes effect once that file is done.
    m_onWorkerStarted = [this, id] { EXPECT_TRUE(m_queue->Pause(id)); };
    // Waits for the state as well as for the second log line, the one for "a.pdf", because both
    // are checked next.
    ASSERT_TRUE(vellix::testing::RunUntil([&] {
        return m_queue->Get(id)->State == JobState::Paused && m_store->GetLog(id).size() >= 2;
    }));
    // A stored line starts with a word of its own before the text; section() drops everything up
    // to the first space.
    EXPECT_EQ(Text(m_store->GetLog(id).value(1).section(QLatin1Char(' '), 1)), "Done: a.pdf");
    EXPECT_EQ(Text(Entries(output)), "a-out.pdf");
    // The message still names the last file that was started, which shows that "b.pdf" had not
    // begun when the job paused.
    EXPECT_EQ(Text(m_queue->Get(id)->StatusMessage), "a.pdf");

    // Cancelling right after resuming leaves open whether "b.pdf" gets finished first. The checks
    // below therefore accept either outcome, but demand that log and folder agree.
    EXPECT_TRUE(m_queue->Resume(id));
    EXPECT_TRUE(m_queue->Cancel(id));
    const JobSnapshot end = RunToEnd(id);
    EXPECT_EQ(end.State, JobState::Cancelled);
    // The file at work when the cancellation came leaves nothing behind, not even a line.
    const QStringList results = Entries(output);
    QStringList expectedLog {QStringLiteral("Started attempt 1.")};
    for (const QString &result : results) {
        // "-out.pdf" has 8 characters, so "b-out.pdf" is cut to "b" and gives the line "Done:
        // b.pdf" for its input.
        expectedLog.push_back(QStringLiteral("Done: ") + result.chopped(8) + QStringLiteral(".pdf"));
    }
    expectedLog.push_back(QStringLiteral("Finished: Cancelled"));
    EXPECT_EQ(Text(Log(id)), Text(expectedLog));
    EXPECT_TRUE(results == QStringList {QStringLiteral("a-out.pdf")}
        || results == (QStringList {QStringLiteral("a-out.pdf"), QStringLiteral("b-out.pdf")}))
        << Text(results);
}

TEST_F(PdfBatchJobTest, CancellingWhileAFileIsAtWorkEndsTheJobWithoutItsResult)
{
    const QStringList inputs = Named({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    const QString output = Folder(QStringLiteral("cancelled"));
    PdfBatchPayload rotate;
    rotate.Action = PdfBatchAction::RotateRight;
    PdfBatchPayload payload = Batch(PdfBatchAction::Compress, inputs, output);
    // Three steps for each file, so that work is still to be done when the cancellation arrives at
    // the worker's start.
    payload.Steps = std::vector {rotate, rotate, rotate};
    const QUuid id = m_queue->Enqueue(PdfBatchJob::Define(payload, QStringLiteral("C")));
    m_onWorkerStarted = [this, id] { EXPECT_TRUE(m_queue->Cancel(id)); };
    const JobSnapshot end = RunToEnd(id);
    EXPECT_EQ(end.State, JobState::Cancelled);
    // A cancelled file is neither done nor failed: "a.pdf" gets no line, and "b.pdf" is not
    // started.
    EXPECT_EQ(Text(Log(id)), "Started attempt 1.\nFinished: Cancelled");
    EXPECT_TRUE(Entries(output).isEmpty()) << Text(Entries(output));
}

} // namespace
} // namespace lumivelle::batch
