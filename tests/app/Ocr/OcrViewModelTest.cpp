// The OCR dialog's model over a real settings file, the real Tesseract search and language folders, and a
// scripted recognition that reports progress and waits to be stopped.

#include "app/Ocr/OcrViewModel.h"

#include "app/Ocr/OcrLanguageOption.h"
#include "app/Ocr/OcrStore.h"
#include "engine/PdfException.h"
#include "engine/ocr/TesseractOcr.h"
#include "platform/core/Errors.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

using lumivelle::OcrLanguageOption;
using lumivelle::OcrSettings;
using lumivelle::OcrStore;
using lumivelle::OcrViewModel;
using quorin::pdfengine::ocr::OcrPageResult;
using quorin::pdfengine::ocr::OcrRunRequest;
using quorin::pdfengine::ocr::OcrRunResult;
using quorin::pdfengine::ocr::PdfOcrRunner::Progress;
using vellix::testing::AwaitInTest;
using vellix::testing::RunUntil;
namespace TesseractOcr = quorin::pdfengine::ocr::TesseractOcr;

namespace {

// Fixture that gives each test its own temporary folder, store and scripted dialogs. Make builds a
// model whose runner is a lambda over the members below: it records its request, then reads
// m_hold, m_failure and m_result while it runs. A test can therefore change these between runs, or
// release a held run, without building a new model.
class OcrViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes on with
    // paths into a folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Language files in the store's own model folder; their content does not matter until a run.
    void Install(const QStringList &codes) const
    {
        QDir().mkpath(m_store.ModelFolder());
        for (const QString &code : codes) {
            // Opening for writing creates the file, and it closes empty at the end of the loop
            // step. A code that was installed before is simply created again, so a test may call
            // Install twice with overlapping lists.
            QFile file(QDir(m_store.ModelFolder()).filePath(code + TesseractOcr::LanguageSuffix));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // Blocks until the save has finished, so a model made right afterwards starts from these
    // settings.
    void Save(const OcrSettings &settings) const { AwaitInTest(m_store.SaveAsync(settings)); }

    // Replaces the fixture's model, so a reference from an earlier call must not be used again.
    // The current page is one-based: Make(5, 4) stands on the page with index 3.
    OcrViewModel &Make(int pageCount = 5, int currentPage = 1)
    {
        // Stands in for the real recognition. The parameters are taken by value so that they live
        // in the coroutine frame across the sleep below; the fixture itself is reached through
        // this and has to outlive the run.
        m_model = std::make_unique<OcrViewModel>(m_store, m_dialogs, pageCount, currentPage,
            [this](OcrRunRequest request, QString program, QString, Progress progress,
                std::stop_token stop) -> QCoro::Task<OcrRunResult> {
                m_requests.push_back(request);
                m_programs.push_back(program);
                // Reported before the first wait, so a test that sees Progress() above zero knows
                // that the run has started and has reached its hold. It counts pages: 4 of 10
                // shows as 0.4.
                progress(4);
                // Looks at both flags every 5 ms. The awaited sleep hands control back to the
                // event loop, which lets the test press commands while the run is held.
                while (m_hold && !stop.stop_requested()) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                }
                // Checked before m_failure, so a stopped run ends as a cancel even when a failure
                // is scripted too.
                if (stop.stop_requested()) {
                    throw quorin::core::OperationCanceledException();
                }
                if (m_failure) {
                    throw quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::Unknown, *m_failure);
                }
                // A copy: QCoro moves from a returned lvalue.
                OcrRunResult result = m_result;
                co_return result;
            });
        return *m_model;
    }

    // Keeps the order of the options, because the tests compare the order as well as the contents.
    static QStringList Codes(const std::vector<OcrLanguageOption *> &options)
    {
        QStringList codes;
        for (const OcrLanguageOption *option : options) {
            codes.append(option->Code());
        }
        return codes;
    }

    // Gives null for a code that is not listed; a caller that dereferences the result at once must
    // ask for a code it knows to be there.
    static OcrLanguageOption *Option(const OcrViewModel &model, const QString &code)
    {
        for (OcrLanguageOption *option : model.Languages()) {
            if (option->Code() == code) {
                return option;
            }
        }
        return nullptr;
    }

    // A folder that holds an executable named like Tesseract.
    [[nodiscard]] QString FakeTesseractFolder() const
    {
        const QString folder = m_dir.filePath(QStringLiteral("tools"));
        QDir().mkpath(folder);
        QFile program(folder + QStringLiteral("/tesseract"));
        // EXPECT instead of ASSERT, since the fatal form can be used only in functions that return
        // void.
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        // A newly created file has no execute permission, so it is added here to make the script
        // count as a program.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    // The path repeats the folder given to m_store, so both have to change together. The tests use
    // it to show that an action has not saved anything.
    [[nodiscard]] bool SettingsFileExists() const
    {
        return QFileInfo::exists(m_dir.filePath(QStringLiteral("ocr/ocr.json")));
    }

    QTemporaryDir m_dir;
    // Must stay below m_dir: members are initialized in the order of their declaration, and this
    // one asks m_dir for its path.
    OcrStore m_store {m_dir.filePath(QStringLiteral("ocr")), std::make_shared<vellix::testing::CapturingLogger>()};
    vellix::testing::ScriptedDialogService m_dialogs;
    std::unique_ptr<OcrViewModel> m_model;
    std::vector<OcrRunRequest> m_requests;
    QStringList m_programs;
    // While true, a run does not return by itself; it ends when a test clears the flag or asks it
    // to stop.
    bool m_hold = false;
    // When set, the run throws a PdfException with this text. It is read once the hold is over.
    std::optional<QString> m_failure;
    OcrRunResult m_result;
};

TEST_F(OcrViewModelTest, FindsTesseractAndTicksTheSavedLanguagesThatAreInstalled)
{
    Install({QStringLiteral("deu"), QStringLiteral("fra")});
    OcrSettings saved;
    // No file is installed for "xxx", so it must fall out of the selection although it was saved.
    saved.Languages = QStringList {QStringLiteral("fra"), QStringLiteral("xxx")};
    Save(saved);

    OcrViewModel &model = Make();
    EXPECT_EQ(model.Executable(), TesseractOcr::Locate());
    ASSERT_TRUE(model.IsFound());
    EXPECT_EQ(model.EngineText(), QStringLiteral("Tesseract: ") + QFileInfo(*model.Executable()).path());
    EXPECT_EQ(model.SelectedLanguages(), QStringList {QStringLiteral("fra")}) << "a language not installed is dropped";
    // Selected first, then by name: English, French | German.
    const QStringList codes = Codes(model.Languages());
    // Compares the first entry alone, because the rest of the list depends on the languages
    // installed on the machine.
    EXPECT_EQ(codes.mid(0, 1), QStringList {QStringLiteral("fra")});
    // Shows that names decide the order and not codes: by code, "deu" would come before "eng".
    EXPECT_LT(codes.indexOf(QStringLiteral("eng")), codes.indexOf(QStringLiteral("deu")));
    EXPECT_TRUE(model.Problem().isEmpty());
    EXPECT_TRUE(model.RecognizeCommand()->CanExecute());

    // Unticking the last one is a problem at once; the list keeps its order until it is rebuilt, and a
    // rebuild with nothing ticked ticks the default (English for an English interface).
    QSignalSpy problem(&model, &OcrViewModel::ProblemChanged);
    Option(model, QStringLiteral("fra"))->SetIsSelected(false);
    // Unticking one language announces the problem exactly once.
    EXPECT_EQ(problem.count(), 1);
    EXPECT_EQ(model.Problem(), QStringLiteral("Choose the languages of the text."));
    EXPECT_FALSE(model.RecognizeCommand()->CanExecute());
    EXPECT_EQ(Codes(model.Languages()), codes);
    model.CheckAgainCommand()->Execute();
    EXPECT_EQ(model.SelectedLanguages(), QStringList {QStringLiteral("eng")});
    EXPECT_TRUE(model.Error().isEmpty());
}

TEST_F(OcrViewModelTest, AFindBoxShowsForManyLanguagesAndTheFilterKeepsTheTickedOnes)
{
    // Counts the languages the machine brings itself, so that the test can add just enough to
    // reach the limit. The sum needs the codes below to be new ones: a code the machine already
    // has would not raise the total.
    const int system = int(TesseractOcr::AvailableLanguages(TesseractOcr::Locate(), QString()).size());
    const QStringList more {QStringLiteral("ara"), QStringLiteral("ces"), QStringLiteral("dan"), QStringLiteral("deu"),
        QStringLiteral("ell"), QStringLiteral("fin"), QStringLiteral("fra"), QStringLiteral("hun"),
        QStringLiteral("ita"), QStringLiteral("nld"), QStringLiteral("pol"), QStringLiteral("por"),
        QStringLiteral("spa")};
    // Brings the total to exactly ManyLanguages, which does not yet count as many; the one further
    // file installed next does.
    Install(more.mid(0, OcrViewModel::ManyLanguages - system));
    EXPECT_FALSE(Make().HasManyLanguages());
    Install(more.mid(0, OcrViewModel::ManyLanguages + 1 - system));
    OcrViewModel &model = Make();
    ASSERT_TRUE(model.HasManyLanguages());

    // The filter ignores case and outer spaces, so "  GER " finds German. English does not match,
    // but stays visible because it is ticked.
    model.SetLanguageFilter(QStringLiteral("  GER "));
    EXPECT_EQ(Codes(model.VisibleLanguages()), (QStringList {QStringLiteral("eng"), QStringLiteral("deu")}));
    model.SetLanguageFilter(QStringLiteral("de"));
    EXPECT_EQ(Codes(model.VisibleLanguages()), (QStringList {QStringLiteral("eng"), QStringLiteral("deu")}))
        << "the code matches too";
    model.SetLanguageFilter(QString());
    EXPECT_EQ(model.VisibleLanguages().size(), model.Languages().size());
}

TEST_F(OcrViewModelTest, PagesAndProblemsFollowTheScope)
{
    // Range holds one-based page numbers as a user types them; Pages holds the expected zero-based
    // indexes.
    struct Case {
        const char *Name;
        int Scope;
        const char *Range;
        std::vector<int> Pages;
        const char *Problem;
    };
    // Scope 0 takes every page and ignores the typed range, 1 takes the current page, 2 the range:
    // "2-3" becomes {1, 2}. An empty range, or one such as "4-9" that runs past page 5, makes
    // Pages fall back to the whole document, while Problem keeps the command from running with it.
    const Case cases[] = {
        {"Every", 0, "2-3", {0, 1, 2, 3, 4}, ""},
        {"Current", 1, "", {3}, ""},
        {"Range", 2, "2-3", {1, 2}, ""},
        {"EmptyRange", 2, "", {0, 1, 2, 3, 4}, "Enter pages like 1-3, 5, 8- (between 1 and 5)."},
        {"PastTheEnd", 2, "4-9", {0, 1, 2, 3, 4}, "Enter pages like 1-3, 5, 8- (between 1 and 5)."},
    };
    // One model goes through all cases, so each case also shows that the scope and range set
    // before it leave nothing behind.
    OcrViewModel &model = Make(5, 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        model.SetScopeIndex(c.Scope);
        model.SetRangeText(QString::fromLatin1(c.Range));
        EXPECT_EQ(model.Pages(), c.Pages);
        EXPECT_EQ(model.Problem(), QString::fromLatin1(c.Problem));
        EXPECT_EQ(model.RecognizeCommand()->CanExecute(), QString::fromLatin1(c.Problem).isEmpty());
    }
}

TEST_F(OcrViewModelTest, TheSavedResolutionPicksTheAccuracyAndRecognizeSavesTheChoices)
{
    struct Case {
        const char *Name;
        int Saved;
        int Index;
    };
    // The indexes 0, 1 and 2 belong to 200, 300 and 400. A saved value that is not among them,
    // such as 250, selects index 1, like 300.
    const Case cases[] = {{"Fast", 200, 0}, {"Standard", 300, 1}, {"NotOffered", 250, 1}, {"SmallPrint", 400, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OcrSettings saved;
        saved.Dpi = c.Saved;
        Save(saved);
        // Needs a new model for each case, since the saved resolution is taken up when a model is
        // made.
        EXPECT_EQ(Make().ResolutionIndex(), c.Index);
    }

    OcrViewModel &model = Make(3);
    model.SetResolutionIndex(2);
    model.SetIncludePagesWithText(true);
    // Awaits the run itself instead of executing the command, so the request and the saved
    // settings are complete when the next line runs.
    AwaitInTest(model.RecognizeAsync());
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests.front(),
        OcrRunRequest({0, 1, 2}, quorin::pdfengine::ocr::OcrOptions({QStringLiteral("eng")}, 400, 3), true));
    EXPECT_EQ(m_programs, QStringList {*model.Executable()});
    // Reads the settings back from the store, which shows that recognizing saved them and did not
    // just use them.
    const OcrSettings stored = m_store.Load();
    EXPECT_EQ(stored.Dpi, 400);
    EXPECT_EQ(stored.Languages, QStringList {QStringLiteral("eng")});
}

TEST_F(OcrViewModelTest, ARunShowsProgressAndClosesWithItsResult)
{
    m_result.Pages.push_back(OcrPageResult {0, QByteArray("layer"), QStringLiteral("Hello"), 91, 1});
    m_hold = true;
    OcrViewModel &model = Make(10);
    QSignalSpy closed(&model, &OcrViewModel::closeRequested);
    model.RecognizeCommand()->Execute();
    // Execute only starts the run, so the event loop has to turn until the runner has reported.
    // Waiting for progress rather than for IsRunning makes sure that the values checked below have
    // arrived.
    ASSERT_TRUE(RunUntil([&] { return model.Progress() > 0; }));
    EXPECT_TRUE(model.IsRunning());
    EXPECT_FALSE(model.ShowOptions());
    EXPECT_FALSE(model.RecognizeCommand()->CanExecute());
    EXPECT_DOUBLE_EQ(model.Progress(), 0.4);
    EXPECT_EQ(model.ProgressText(), QStringLiteral("Recognizing text… 4 of 10 pages"));

    // The runner notices this at its next look, at most a few milliseconds later, and returns
    // m_result.
    m_hold = false;
    ASSERT_TRUE(RunUntil([&] { return !model.IsRunning(); }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(model.Result(), m_result);
    EXPECT_TRUE(model.Error().isEmpty());
}

TEST_F(OcrViewModelTest, CancelStopsARunAndKeepsTheWindowThenClosesIt)
{
    // Stays true for the whole test, so nothing but the stop request can end the run.
    m_hold = true;
    OcrViewModel &model = Make();
    QSignalSpy closed(&model, &OcrViewModel::closeRequested);
    model.RecognizeCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return model.Progress() > 0; }));
    // During a run, Cancel asks for a stop. The runner answers with OperationCanceledException,
    // which the model turns into a plain return to the options, with no result, no error and no
    // close request.
    model.CancelCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return !model.IsRunning(); }));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(model.Result().has_value());
    EXPECT_TRUE(model.Error().isEmpty()) << "a cancel is not a failure";
    EXPECT_TRUE(model.ShowOptions());

    // With no run going, the same command asks the window to close.
    model.CancelCommand()->Execute();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(model.Result().has_value());
}

TEST_F(OcrViewModelTest, AFailedRunSaysWhyAndLetsTheUserTryAgain)
{
    m_failure = QStringLiteral("Tesseract could not be started.");
    OcrViewModel &model = Make();
    QSignalSpy closed(&model, &OcrViewModel::closeRequested);
    // The exception does not leave RecognizeAsync: the model catches it and shows its text as
    // Error.
    AwaitInTest(model.RecognizeAsync());
    EXPECT_EQ(model.Error(), *m_failure);
    EXPECT_TRUE(model.HasError());
    EXPECT_FALSE(model.Result().has_value());
    EXPECT_EQ(closed.count(), 0);
    // An error from a run is not a Problem, so it does not block the command.
    EXPECT_TRUE(model.RecognizeCommand()->CanExecute());

    // The runner reads m_failure anew on each run, so the same model now succeeds; starting again
    // also clears the old error.
    m_failure.reset();
    AwaitInTest(model.RecognizeAsync());
    EXPECT_TRUE(model.Error().isEmpty());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OcrViewModelTest, AFolderWithoutTesseractIsRefusedAndNotSaved)
{
    OcrViewModel &model = Make();
    const std::optional<QString> before = model.Executable();
    ASSERT_TRUE(before.has_value()) << "Tesseract is found in its usual place";

    // The search would find the usual Tesseract from any folder; the chosen folder itself must hold one.
    m_dialogs.OpenFolderAnswers.push_back(m_dir.filePath(QStringLiteral("ocr")));
    // The answer has to be queued before this call, which opens the folder picker and takes it.
    AwaitInTest(model.ChooseTesseractAsync());
    EXPECT_EQ(model.Error(), QStringLiteral("That folder has no tesseract program."));
    EXPECT_FALSE(SettingsFileExists());
    EXPECT_EQ(model.Executable(), before);

    const QString folder = FakeTesseractFolder();
    m_dialogs.OpenFolderAnswers.push_back(folder);
    AwaitInTest(model.ChooseTesseractAsync());
    EXPECT_TRUE(model.Error().isEmpty());
    EXPECT_EQ(model.Executable(), folder + QStringLiteral("/tesseract"));
    // The setting holds the chosen folder, while Executable names the program inside it.
    EXPECT_EQ(m_store.Load().TesseractPath, folder);

    // A cancelled picker changes nothing.
    m_dialogs.OpenFolderAnswers.push_back(std::nullopt);
    AwaitInTest(model.ChooseTesseractAsync());
    EXPECT_EQ(m_store.Load().TesseractPath, folder);
}

TEST_F(OcrViewModelTest, AddedLanguageFilesAreCopiedAndTickedUntilOneIsRefused)
{
    const QString downloads = m_dir.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    for (const char *name : {"deu.traineddata", "German.traineddata", "fra.traineddata"}) {
        QFile file(QDir(downloads).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("model");
    }
    OcrViewModel &model = Make();
    // The refused file stands between two good ones, which separates what happens before a refusal
    // from what happens after it. "German" is a language's name and not its code.
    m_dialogs.OpenFilesAnswers.push_back({QDir(downloads).filePath(QStringLiteral("deu.traineddata")),
        QDir(downloads).filePath(QStringLiteral("German.traineddata")),
        QDir(downloads).filePath(QStringLiteral("fra.traineddata"))});
    AwaitInTest(model.AddLanguageAsync());

    EXPECT_EQ(model.Error(), QStringLiteral("Choose a Tesseract language file (for example deu.traineddata)."));
    // The file copied before the refusal stays and is ticked next to the default English; nothing
    // is rolled back.
    EXPECT_EQ(model.SelectedLanguages(), (QStringList {QStringLiteral("eng"), QStringLiteral("deu")}));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_store.ModelFolder()).filePath(QStringLiteral("deu.traineddata"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_store.ModelFolder()).filePath(QStringLiteral("fra.traineddata"))))
        << "files after the refused one are not copied";
    EXPECT_FALSE(SettingsFileExists()) << "nothing is saved until a run or a folder choice";
}

} // namespace
