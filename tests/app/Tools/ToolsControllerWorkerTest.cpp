// The document tools over a real worker process on real files, each result checked with qpdf or
// poppler: protect, unprotect, compress at every level, remove hidden information, repair a damaged copy
// and page images. The opened file is never a target.

#include "app/Editing/EditingController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/ToolDialogs/CompressViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/ToolDialogs/ProtectViewModel.h"
#include "app/Tools/ToolsController.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/FileHasher.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::tooldialogs::CompressViewModel;
using lumivelle::tooldialogs::ExportImagesViewModel;
using lumivelle::tooldialogs::ProtectViewModel;
using quorin::core::filesystem::FileHasher::Sha256File;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// The tests judge by qpdf's exit code: 0 means no complaint, 3 means warnings only and 2 means
// errors.
ProgramResult Qpdf(const QStringList &arguments)
{
    return RunProgram(QStringLiteral("qpdf"), arguments);
}

// Runs the tools without any dialog window: a presenter passes each dialog's model to
// m_answerDialog, which fills it in and presses its buttons as a person would. File, password and
// confirm prompts are answered from the queues of the scripted dialog service, so a test fills
// those before it starts a tool.
class ToolsControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        // Waiting for the answer keeps the tool waiting too, as an open dialog does, so an answer
        // can run a whole trial first. Without an answer the dialog ends at once with nothing
        // chosen.
        m_reader->Tools()->SetToolDialogPresenter([this](QObject *model) -> QCoro::Task<> {
            ++m_dialogsShown;
            if (m_answerDialog) {
                co_await m_answerDialog(model);
            }
        });
        QCoreApplication::processEvents();
    }

    // Opens path in a tab. The password is queued before the file is opened, because the prompt
    // comes up during the opening. A failure prints the error notices and returns null, so callers
    // still have to assert the tab.
    PdfTabViewModel *Open(const QString &path, std::optional<QString> password = std::nullopt)
    {
        if (password) {
            m_dialogs->PasswordAnswers.push_back(password);
        }
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        EXPECT_NE(tab, nullptr) << Notices(true).join(u'\n').toStdString();
        return tab;
    }

    QString Manual() { return vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf")); }

    // Each notice as "title | message", in the order in which the shell lists them. The tests read
    // the latest one from the front.
    [[nodiscard]] QStringList Notices(bool errorsOnly = false) const
    {
        QStringList notices;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (!errorsOnly || item->IsError()) {
                notices.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notices;
    }

    // The files left in the application's temporary folder.
    [[nodiscard]] QStringList TemporaryFiles() const
    {
        QStringList files;
        // Looks into subfolders too, so a file left in a folder made for a single trial is found
        // as well.
        QDirIterator it(m_app->Context->Temp().Root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }

    // Prepares the answer to a protect dialog: fill sets the fields, then the command behind the
    // Protect button runs. The answer stays in place after use, so one call serves several runs of
    // the tool.
    void AnswerProtect(std::function<void(ProtectViewModel &)> fill)
    {
        m_answerDialog = [fill](QObject *model) -> QCoro::Task<> {
            auto *protect = qobject_cast<ProtectViewModel *>(model);
            EXPECT_NE(protect, nullptr);
            fill(*protect);
            protect->ProtectCommand()->Execute();
            // Nothing is awaited here. The co_return is what makes the lambda the coroutine that
            // m_answerDialog requires.
            co_return;
        };
    }

    std::function<QCoro::Task<>(QObject *model)> m_answerDialog;
    // Lets a test prove that a dialog came up at all, where an empty result alone would look the
    // same.
    int m_dialogsShown = 0;
};

// The passwords and limits go in through the dialog's model, and qpdf reads them back from the
// written file. The second half proves that the opened file, its working copy and the tab are left
// as they were.
TEST_F(ToolsControllerWorkerTest, ProtectWritesAnAes256CopyWithTheChosenPermissionsAndLeavesTheTab)
{
    const QString manual = Manual();
    const QString before = Sha256File(manual);
    PdfTabViewModel *tab = Open(manual);
    ASSERT_NE(tab, nullptr);
    const QString working = tab->WorkingPath();
    // The open password begins with a dash and contains a space, so it would be misread wherever
    // it was taken for an option or split into words.
    AnswerProtect([](ProtectViewModel &model) {
        model.SetOpenPassword(QStringLiteral("-user pass"));
        model.SetOpenConfirm(QStringLiteral("-user pass"));
        model.SetPermissionsPassword(QStringLiteral("owner"));
        model.SetPermissionsConfirm(QStringLiteral("owner"));
        model.SetPrintIndex(1);
        model.SetAllowCopy(false);
    });
    const QString target = m_dir.filePath(QStringLiteral("protected.pdf"));
    m_dialogs->SaveFileAnswers.push_back(target);

    AwaitInTest(m_reader->Tools()->ProtectDocumentAsync());

    ASSERT_TRUE(QFileInfo::exists(target)) << Notices().join(u'\n').toStdString();
    // The suggested name comes from the opened file, manual.pdf, and not from the name that is
    // chosen in the end.
    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("manual-protected.pdf")});
    // Asked with the permissions password, as qpdf cannot read the encrypted file without one.
    // Revision 6 together with AESv3 is how PDF marks 256-bit AES.
    const ProgramResult shown = Qpdf({QStringLiteral("--show-encryption"), QStringLiteral("--password=owner"), target});
    EXPECT_EQ(shown.ExitCode, 0) << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("R = 6"))) << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("file encryption method: AESv3")));
    // Print choice 1 is the middle way: low resolution stays allowed and high resolution does not.
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("print low resolution: allowed")));
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("print high resolution: not allowed")));
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("extract for any purpose: not allowed")));
    // Editing was not limited above, so it has to stay allowed: one limit must not bring another
    // with it.
    EXPECT_TRUE(shown.Output.contains(QStringLiteral("modify anything: allowed")));
    EXPECT_EQ(Qpdf({QStringLiteral("--show-npages"), QStringLiteral("--password=-user pass"), target}).ExitCode, 0);
    // The counterpart of the line before: without a password the copy must not open.
    EXPECT_NE(Qpdf({QStringLiteral("--show-npages"), target}).ExitCode, 0);

    EXPECT_EQ(Sha256File(manual), before);
    EXPECT_EQ(m_reader->SelectedDocument(), tab);
    EXPECT_EQ(tab->WorkingPath(), working);
    // The tab still shows the unprotected document and has not moved over to the new copy.
    EXPECT_FALSE(tab->Document().Info().IsEncrypted);
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u'\n').toStdString();
    EXPECT_TRUE(Notices(true).isEmpty()) << Notices(true).join(u'\n').toStdString();
    EXPECT_TRUE(Notices().first().startsWith(QStringLiteral("Protected copy saved: protected.pdf")));
}

// Both paths that belong to the open tab are tried with two tools, one that learns its target from
// the save dialog and one that is given it by the caller.
TEST_F(ToolsControllerWorkerTest, ToolsRefuseTheOpenedFileAndTheWorkingCopyAsTargets)
{
    const QString manual = Manual();
    const QString before = Sha256File(manual);
    PdfTabViewModel *tab = Open(manual);
    ASSERT_NE(tab, nullptr);
    AnswerProtect([](ProtectViewModel &model) {
        model.SetPermissionsPassword(QStringLiteral("owner"));
        model.SetPermissionsConfirm(QStringLiteral("owner"));
    });
    for (const QString &target : {manual, tab->WorkingPath()}) {
        m_dialogs->SaveFileAnswers.push_back(target);
        AwaitInTest(m_reader->Tools()->ProtectDocumentAsync());
        // Repair gets the target directly and asks for no file, so a single queued answer is
        // enough for each round.
        EXPECT_FALSE(AwaitInTest(m_reader->Tools()->RepairAsync(tab, target)));
    }
    EXPECT_EQ(Sha256File(manual), before);
    // The protect tool would have encrypted its target, so a working copy that is still
    // unencrypted was not written by it.
    EXPECT_EQ(Qpdf({QStringLiteral("--show-encryption"), tab->WorkingPath()}).Output.trimmed(),
        QStringLiteral("File is not encrypted"));
    // Two targets times two tools make four refusals, each with its own notice.
    EXPECT_EQ(Notices().filter(QStringLiteral("never overwritten")).size(), 4) << Notices().join(u'\n').toStdString();
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

// Three documents in turn: encrypted without limits, encrypted with limits, and not encrypted at
// all. The number of prompts matters as much as the results, since it shows what the tool asked
// for and what it left alone.
TEST_F(ToolsControllerWorkerTest, UnprotectAsksForThePermissionsPasswordOnlyWhenTheDocumentHasLimits)
{
    const QString manual = Manual();
    const QString full = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    const QString limited = m_dir.filePath(QStringLiteral("limited.pdf"));
    // qpdf takes the open password, the permissions password and the key length in this order,
    // then the limits up to the double dash. Here "secret" opens the file and "owner" lifts its
    // limits.
    ASSERT_EQ(Qpdf({QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                       QStringLiteral("256"), QStringLiteral("--print=none"), QStringLiteral("--modify=none"),
                       QStringLiteral("--"), manual, limited})
                  .ExitCode,
        0);

    // Full permissions: the password the tab was opened with is enough, and nobody is asked.
    ASSERT_NE(Open(full, QStringLiteral("secret")), nullptr);
    const QString fullTarget = m_dir.filePath(QStringLiteral("full-open.pdf"));
    // Only a file answer is queued and no password. The tool has to manage with the one the tab
    // was opened with.
    m_dialogs->SaveFileAnswers.push_back(fullTarget);
    AwaitInTest(m_reader->Tools()->RemoveProtectionAsync());
    EXPECT_EQ(Qpdf({QStringLiteral("--show-encryption"), fullTarget}).Output.trimmed(),
        QStringLiteral("File is not encrypted"))
        << Notices().join(u'\n').toStdString();
    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("encrypted-manual-unprotected.pdf")});

    // Limits: an empty answer stops; a wrong password, or the open password, is refused before the target
    // is asked for; the right one works.
    ASSERT_NE(Open(limited, QStringLiteral("secret")), nullptr);
    // The first password went to opening the tab, so this empty one answers the tool's own prompt.
    m_dialogs->PasswordAnswers.push_back(QString());
    AwaitInTest(m_reader->Tools()->RemoveProtectionAsync());
    // "nope" fits nothing. "secret" does open the file but does not lift its limits, so the tool
    // has to tell the two passwords apart.
    for (const QString &wrong : {QStringLiteral("nope"), QStringLiteral("secret")}) {
        SCOPED_TRACE(wrong.toStdString());
        const std::size_t asked = m_dialogs->Asked.size();
        m_dialogs->PasswordAnswers.push_back(wrong);
        AwaitInTest(m_reader->Tools()->RemoveProtectionAsync());
        // One more prompt is the password. A save dialog shown too early would make it two.
        EXPECT_EQ(m_dialogs->Asked.size(), asked + 1) << "the password prompt only";
        ASSERT_FALSE(Notices(true).isEmpty());
        EXPECT_EQ(Notices(true).front(), QStringLiteral("Remove the password | That is not the permissions password "
                                                        "of limited.pdf. Nothing was saved."));
    }
    const QString limitedTarget = m_dir.filePath(QStringLiteral("limited-open.pdf"));
    // Both answers are queued, as this time the tool goes on from the password prompt to the save
    // dialog.
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("owner"));
    m_dialogs->SaveFileAnswers.push_back(limitedTarget);
    AwaitInTest(m_reader->Tools()->RemoveProtectionAsync());
    EXPECT_EQ(Qpdf({QStringLiteral("--show-encryption"), limitedTarget}).Output.trimmed(),
        QStringLiteral("File is not encrypted"));
    EXPECT_EQ(Qpdf({QStringLiteral("--check"), limitedTarget}).ExitCode, 0);
    // The save dialog was the last thing asked, so the password prompt is the one before it.
    EXPECT_EQ(m_dialogs->Asked.at(m_dialogs->Asked.size() - 2).Message,
        QStringLiteral("limited.pdf limits changes. Enter its permissions password to remove the protection."));

    // A document without a password only says so.
    ASSERT_NE(Open(manual), nullptr);
    // The count must not change: without a password there is nothing to remove, and neither a
    // password nor a target is asked for.
    const std::size_t asked = m_dialogs->Asked.size();
    AwaitInTest(m_reader->Tools()->RemoveProtectionAsync());
    EXPECT_EQ(m_dialogs->Asked.size(), asked);
    EXPECT_EQ(Notices().first().toStdString(), "Not protected | This document has no password.");
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

// Each level goes through the whole tool: a real trial, the save, a check by qpdf and a look for
// left-over files. Looping up to LevelCount takes in a level that is added later.
TEST_F(ToolsControllerWorkerTest, CompressSavesASoundCopyAtEveryLevelAndLeavesNoTrialFiles)
{
    const QString manual = Manual();
    ASSERT_NE(Open(manual), nullptr);
    for (int level = 0; level < CompressViewModel::LevelCount; ++level) {
        SCOPED_TRACE(level);
        // Copied out of the dialog, since the tool owns the model and it cannot be counted on
        // after the run. The lambda holds a reference to this string, so the run has to end within
        // the same turn of the loop.
        QString resultText;
        m_answerDialog = [level, &resultText](QObject *model) -> QCoro::Task<> {
            auto *compress = qobject_cast<CompressViewModel *>(model);
            EXPECT_NE(compress, nullptr);
            compress->SetLevelIndex(level);
            // The save command is run only after the trial has ended, as it needs a result to
            // save.
            co_await compress->TryAsync();
            EXPECT_FALSE(compress->HasProblem()) << compress->Problem().toStdString();
            resultText = compress->ResultText();
            compress->SaveCommand()->Execute();
        };
        const QString target = m_dir.filePath(QStringLiteral("compressed-%1.pdf").arg(level));
        m_dialogs->SaveFileAnswers.push_back(target);

        AwaitInTest(m_reader->Tools()->CompressAsync());

        ASSERT_TRUE(QFileInfo::exists(target)) << Notices().join(u'\n').toStdString();
        const ProgramResult check = Qpdf({QStringLiteral("--check"), target});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        const qint64 size = QFileInfo(target).size();
        // The size shown in the dialog has to be the size of the file that was saved, so both go
        // through the same formatting.
        EXPECT_TRUE(resultText.startsWith(CompressViewModel::Size(size))) << resultText.toStdString();
        EXPECT_EQ(Notices().first().toStdString(),
            QStringLiteral("Compressed copy saved: compressed-%1.pdf | %2").arg(level).arg(resultText).toStdString());
        // Checked in every turn of the loop, so a trial file left behind is reported with its
        // level.
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u'\n').toStdString();
    }
    // The suggested name does not depend on the level: it is built from the opened file only.
    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("manual-compressed.pdf")});
}

// The other way out of the dialog: a trial that succeeded is thrown away on Cancel, and the
// temporary folder has to be empty afterwards.
TEST_F(ToolsControllerWorkerTest, ClosingTheCompressDialogWithoutSavingDeletesTheTrial)
{
    ASSERT_NE(Open(Manual()), nullptr);
    m_answerDialog = [](QObject *model) -> QCoro::Task<> {
        auto *compress = qobject_cast<CompressViewModel *>(model);
        co_await compress->TryAsync();
        EXPECT_TRUE(compress->HasResult());
        // The trial file is there at this moment. Without this check, the empty folder at the end
        // would not prove that anything had been deleted.
        EXPECT_TRUE(QFileInfo::exists(*compress->ResultPath()));
        compress->CancelCommand()->Execute();
    };
    AwaitInTest(m_reader->Tools()->CompressAsync());
    EXPECT_EQ(m_dialogsShown, 1);
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u'\n').toStdString();
}

// Builds a file with a script, an attachment and metadata, removes them all in the open tab and
// lets qpdf look for what is left. An undo at the end has to bring the script back.
TEST_F(ToolsControllerWorkerTest, RemovingHiddenInformationIsAnUndoableChangeThatQpdfConfirms)
{
    const QString source = m_dir.filePath(QStringLiteral("hidden.pdf"));
    const QString note = m_dir.filePath(QStringLiteral("note.txt"));
    QFile noteFile(note);
    ASSERT_TRUE(noteFile.open(QIODevice::WriteOnly));
    noteFile.write("attached");
    noteFile.close();
    const ProgramResult made = Qpdf({vellix::testing::FixturePath(QStringLiteral("writing/javascript-open-action.pdf")),
        QStringLiteral("--add-attachment"), note, QStringLiteral("--"), source});
    // qpdf also writes its output when it ends with 3, which stands for warnings only, so the file
    // can be used in both cases.
    ASSERT_TRUE(made.ExitCode == 0 || made.ExitCode == 3) << made.Output.toStdString();
    // Dumps the file's objects as JSON. That also shows names inside compressed object streams,
    // which a search through the raw bytes would miss.
    const auto json = [](const QString &path) {
        return Qpdf({QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path}).Output;
    };
    // Each name has to be in the source first, or its absence later would prove nothing.
    for (const char *name : {"/JavaScript", "/EmbeddedFiles", "/Metadata"}) {
        ASSERT_TRUE(json(source).contains(QString::fromLatin1(name))) << name;
    }
    PdfTabViewModel *tab = Open(source);
    ASSERT_NE(tab, nullptr);

    // A refused confirmation makes the tool return false. The second answer is queued only
    // afterwards, so each call meets its own.
    m_dialogs->ConfirmAnswers.push_back(false);
    EXPECT_FALSE(AwaitInTest(m_reader->Tools()->RemoveHiddenInfoAsync(tab)));
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Tools()->RemoveHiddenInfoAsync(tab))) << Notices().join(u'\n').toStdString();

    // The working path is read again after the change, as an edit may leave the tab with another
    // working file.
    const QString cleaned = m_reader->SelectedDocument()->WorkingPath();
    const QString dump = json(cleaned);
    for (const char *name : {"/JavaScript", "/EmbeddedFiles", "/Metadata"}) {
        EXPECT_FALSE(dump.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(m_reader->Editing()->CanUndo());
    EXPECT_EQ(Notices().first(),
        QStringLiteral("Hidden information removed | Use Save as to keep the redacted copy; "
                       "your original file is unchanged."));
    // Passing true steps back here: the script that was removed is in the working file again.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    EXPECT_TRUE(json(m_reader->SelectedDocument()->WorkingPath()).contains(QStringLiteral("/JavaScript")));
}

// The damage is made on purpose and is harmless to the content: only the table that says where the
// objects are is wrong. The repaired copy then has to satisfy both poppler and qpdf.
TEST_F(ToolsControllerWorkerTest, RepairWritesACopyThatOpensFromADamagedFile)
{
    // A copy with a classic cross-reference table whose objects all moved: readers must rebuild it.
    const QString classic = m_dir.filePath(QStringLiteral("classic.pdf"));
    // Without object streams qpdf writes the plain table of byte offsets, which the insertion
    // below puts out of step.
    ASSERT_EQ(Qpdf({QStringLiteral("--object-streams=disable"), Manual(), classic}).ExitCode, 0);
    QFile file(classic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Finds the start of the first object's line: from " 0 obj" back to the newline before it,
    // then one further. If the object's number 1 stands at byte 15, its newline is at 14 and the
    // result is 15.
    const qsizetype firstObject = bytes.lastIndexOf('\n', bytes.indexOf(" 0 obj")) + 1;
    // A line that starts with a percent sign is a comment in PDF, so nothing is lost. It is 34
    // bytes long, so every offset in the table now points 34 bytes too early.
    bytes.insert(firstObject, "% padding that moves every object\n");
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.pdf"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // Makes sure that the file really counts as damaged; otherwise the repair would have nothing
    // to prove.
    ASSERT_NE(Qpdf({QStringLiteral("--check"), damaged}).ExitCode, 0);
    PdfTabViewModel *tab = Open(damaged);
    ASSERT_NE(tab, nullptr);

    const QString target = m_dir.filePath(QStringLiteral("repaired.pdf"));
    m_dialogs->SaveFileAnswers.push_back(target);
    // No target is given here, so the tool asks for one and takes the queued answer.
    ASSERT_TRUE(AwaitInTest(m_reader->Tools()->RepairAsync(tab, std::nullopt))) << Notices().join(u'\n').toStdString();

    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("damaged-repaired.pdf")});
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {target});
    EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Pages:"))) << info.Output.toStdString();
    EXPECT_EQ(Qpdf({QStringLiteral("--check"), target}).ExitCode, 0);
    EXPECT_EQ(Notices().first(), QStringLiteral("Saved a repaired copy: repaired.pdf | repaired.pdf"));
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

// Exports two pages through the real worker and looks at the folder itself, so that the number of
// files, their names and their size in pixels are all checked.
TEST_F(ToolsControllerWorkerTest, PageImagesLandInTheFolderWholeAndTheCountIsReported)
{
    PdfTabViewModel *tab = Open(Manual());
    ASSERT_NE(tab, nullptr);
    m_answerDialog = [](QObject *model) -> QCoro::Task<> {
        auto *images = qobject_cast<ExportImagesViewModel *>(model);
        images->SetScopeIndex(2);
        images->SetRangeText(QStringLiteral("1-2"));
        // Resolution 0 is the one with a pixel for each point of the page, which the width check
        // below relies on.
        images->SetResolutionIndex(0);
        images->ExportCommand()->Execute();
        co_return;
    };
    const QString folder = m_dir.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_dialogs->OpenFolderAnswers.push_back(folder);

    AwaitInTest(m_reader->Tools()->ExportImagesAsync());

    // Hidden files and folders are listed too, so a partly written picture or a working folder
    // left behind would make the count more than two.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString() << Notices().join(u'\n').toStdString();
    for (const QString &name : files) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("manual"))) << name.toStdString();
        const QImage image(QDir(folder).filePath(name));
        // A page 612 points wide has to give a picture of about 612 pixels. Two pixels either way
        // allow for rounding.
        EXPECT_NEAR(image.width(), qRound(tab->Pages().front()->Size().Width), 2) << name.toStdString();
    }
    EXPECT_EQ(Notices().first(), QStringLiteral("Images saved: 2 | %1").arg(folder));
    // The reader must not be left marked as busy after the export has finished.
    EXPECT_EQ(m_reader->IsBusy(), false);
}

} // namespace
