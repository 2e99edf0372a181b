/*
 * Checks the file chooser at two levels: the path rules of FileChooserViewModel as plain
 * functions, and whole chooser windows that DialogService opens over a main window. In the window
 * tests, SetUp makes a temporary folder the document folder, Use finds the chooser that a task
 * opened and hands it to a lambda, and the lambda must end the chooser before Use waits for the
 * answer. The document folder is static state, so TearDown resets it. The screenshot tests at the
 * end reuse the same fixture to save pictures instead of checking answers.
 */
#include "ui/services/FileChooserViewModel.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/services/DialogDriver.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/services/ChooserFolders.h"
#include "ui/services/DialogService.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogPart;
using vellix::testing::OpenCodeDialog;
using vellix::testing::OpenFileChooser;
using vellix::testing::QmlHarness;

namespace {

// One row of the table: a text as typed and the path it must give when the chooser stands in
// /srv/docs.
struct ResolveCase {
    const char *Name;
    QString Typed;
    QString Expected; // "~" stands for the home folder
};

TEST(FileChooserViewModelTest, TypedTextsResolveToAbsolutePaths)
{
    // Read from the system, so that the expected paths hold for whichever user runs the tests.
    const QString home = QDir::homePath();
    // A tilde stands for the home folder only at the start, so "a~/b" stays a relative name. Blank
    // text gives an empty result, not the current folder. Paths come back cleaned: "../a.pdf" from
    // /srv/docs becomes /srv/a.pdf, and doubled slashes and "." parts disappear.
    const ResolveCase cases[] = {
        {"Empty", QStringLiteral("  "), QString()},
        {"Home", QStringLiteral("~"), home},
        {"InHome", QStringLiteral("~/Documents/a.pdf"), home + QStringLiteral("/Documents/a.pdf")},
        {"Relative", QStringLiteral("sub/a.pdf"), QStringLiteral("/srv/docs/sub/a.pdf")},
        {"Parent", QStringLiteral("../a.pdf"), QStringLiteral("/srv/a.pdf")},
        {"Absolute", QStringLiteral("/tmp//x/./a.pdf"), QStringLiteral("/tmp/x/a.pdf")},
        {"TildeInside", QStringLiteral("a~/b"), QStringLiteral("/srv/docs/a~/b")},
    };
    for (const ResolveCase &c : cases) {
        // The rows share one EXPECT line, so a failure needs the name to show which row it was.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileChooserViewModel::Resolve(c.Typed, QStringLiteral("/srv/docs")), c.Expected);
    }
}

// An ending counts as present if it matches one of the type's patterns, whatever its case. In
// "v1.2" the ".2" matches none, so the result is "v1.2.pdf". If something must be added, the first
// pattern supplies it: "p" with *.png and *.jpg becomes "p.png". With "*" or no pattern at all
// there is nothing to add.
TEST(FileChooserViewModelTest, SaveNamesGetTheTypesExtensionOnlyWhenMissing)
{
    const QStringList pdf{QStringLiteral("*.pdf")};
    const QStringList pictures{QStringLiteral("*.png"), QStringLiteral("*.jpg")};
    const struct {
        const char *Name;
        QString Path;
        QStringList Patterns;
        QString Expected;
    } cases[] = {
        {"Added", QStringLiteral("/d/report"), pdf, QStringLiteral("/d/report.pdf")},
        {"Kept", QStringLiteral("/d/report.pdf"), pdf, QStringLiteral("/d/report.pdf")},
        {"KeptInCapitals", QStringLiteral("/d/REPORT.PDF"), pdf, QStringLiteral("/d/REPORT.PDF")},
        {"OtherDotsAreNotExtensions", QStringLiteral("/d/v1.2"), pdf, QStringLiteral("/d/v1.2.pdf")},
        {"AnyOfSeveral", QStringLiteral("/d/p.jpg"), pictures, QStringLiteral("/d/p.jpg")},
        {"FirstOfSeveral", QStringLiteral("/d/p"), pictures, QStringLiteral("/d/p.png")},
        {"AllFiles", QStringLiteral("/d/p"), {QStringLiteral("*")}, QStringLiteral("/d/p")},
        {"NoFilter", QStringLiteral("/d/p"), {}, QStringLiteral("/d/p")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileChooserViewModel::WithExtension(c.Path, c.Patterns), c.Expected);
    }
}

// The dialog service over a real main window, with its choosers driven by real key and mouse events.
class FileChooserTest : public ::testing::Test
{
protected:
    // The shell's texts, as start-up loads them, so that the choosers read as users see them.
    static void SetUpTestSuite()
    {
        // Runs once per suite, and so again for the screenshot suite, which inherits it.
        quorin::localization::Localizer::Current().AddResources(
            quorin::localization::StringResourceFolder(QStringLiteral("quorin_ui")));
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works in a folder that
        // could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_main.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 1000; height: 800 }");
        m_service = std::make_unique<DialogService>(m_main.Window());
        // Relative names typed into a chooser and proposed save names are resolved from this
        // folder.
        ChooserFolders::SetDocumentFolder(m_dir.path());
    }

    // Writes a file into the temporary folder and returns its full path. The name may lead into a
    // subfolder such as "inner/b.pdf", but that folder must exist already, as QFile does not
    // create it. An existing file of the name is overwritten.
    QString MakeFile(const QString &name, const QByteArray &content = "%PDF-1.4\n")
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Waits for the chooser that the task opened, lets act use it, and returns the task's answer.
    template<typename T, typename Act>
    T Use(QCoro::Task<T> task, Act act)
    {
        QCoreApplication::processEvents();
        QQuickWindow *chooser = OpenFileChooser();
        // EXPECT, since ASSERT cannot be used in a function that returns a value; the test for
        // null below does the guarding.
        EXPECT_NE(chooser, nullptr);
        if (chooser) {
            // Keys and clicks are sent only once the window is exposed, since before that it may
            // not be ready to take them.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
            act(chooser);
        }
        return AwaitInTest(std::move(task));
    }

    // Types text and presses Return, so one call both enters a name and accepts it. The keys go to
    // the window, which passes them to whichever item has the focus.
    static void Type(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text) {
            // keyClick takes a single char and derives the key from it. A character from 128 up,
            // such as one in a user's folder name, is sent as the text of an event without a known
            // key.
            if (c.unicode() < 128) {
                QTest::keyClick(window, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        QTest::keyClick(window, Qt::Key_Return);
    }

    // The setting outlives the fixture, and the folder it names is deleted along with m_dir.
    void TearDown() override { ChooserFolders::SetDocumentFolder(QString()); }

    // Destroyed last, after the service and the windows that work in the folder.
    QTemporaryDir m_dir;
    vellix::testing::CurrentTheme m_theme;
    QmlHarness m_main;
    std::unique_ptr<DialogService> m_service;
};

TEST_F(FileChooserTest, OpenTakesATypedFullPathAndEscapeCancels)
{
    const QString pdf = MakeFile(QStringLiteral("a.pdf"));
    const QString t = QStringLiteral("Open");

    // Several files are allowed here, yet one typed path still gives a list of one.
    EXPECT_EQ(Use(m_service->OpenFilesAsync(t, true, PdfFilter()), [&](QQuickWindow *w) { Type(w, pdf); }),
              QStringList{pdf});
    EXPECT_EQ(Use(m_service->OpenFilesAsync(t, false, PdfFilter()),
                  [](QQuickWindow *w) { QTest::keyClick(w, Qt::Key_Escape); }),
              QStringList());
    // Both choosers are gone, the accepted one as well as the cancelled one.
    EXPECT_EQ(OpenFileChooser(), nullptr);
}

TEST_F(FileChooserTest, OpenGoesIntoATypedFolderThenTakesANameThere)
{
    // Made before the file, because MakeFile cannot create the folder itself.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("inner")));
    const QString pdf = MakeFile(QStringLiteral("inner/b.pdf"));

    const QStringList picked = Use(m_service->OpenFilesAsync(QStringLiteral("Open"), false, PdfFilter()), [](QQuickWindow *w) {
        Type(w, QStringLiteral("inner"));
        // The last part of the path is compared, since the temporary folder before it has a
        // different name on each run.
        EXPECT_EQ(DialogPart(w, "chooserFolder")->property("text").toString().section(QLatin1Char('/'), -1),
                  QStringLiteral("inner"));
        // Resolved from the folder just entered, so the short name is enough to give the full path
        // of inner/b.pdf.
        Type(w, QStringLiteral("b.pdf"));
    });
    EXPECT_EQ(picked, QStringList{pdf});
}

TEST_F(FileChooserTest, OpenOfAMissingFileSaysSoAndStaysOpen)
{
    const QStringList picked = Use(m_service->OpenFilesAsync(QStringLiteral("Open"), false, PdfFilter()), [](QQuickWindow *w) {
        Type(w, QStringLiteral("missing.pdf"));
        EXPECT_TRUE(OpenFileChooser() == w);
        EXPECT_TRUE(DialogPart(w, "chooserMessage")->property("visible").toBool());
        // The failed name did not end the chooser, so this must, or the wait in Use would have
        // nothing to finish it.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(FileChooserTest, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    const QString existing = MakeFile(QStringLiteral("taken.pdf"));
    const QString t = QStringLiteral("Save");

    const auto typed = [](const char *name) {
        return [name](QQuickWindow *w) {
            // Selects the proposed name, so that the typed one replaces it instead of being added
            // to it.
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            Type(w, QString::fromLatin1(name));
        };
    };
    // "fresh" has no extension and becomes fresh.pdf; no such file exists, so the task ends
    // without a question.
    EXPECT_EQ(Use(m_service->SaveFileAsync(t, QStringLiteral("x.pdf"), PdfFilter()), typed("fresh")),
              std::optional(m_dir.filePath(QStringLiteral("fresh.pdf"))));

    // Declining the question keeps the chooser open; agreeing chooses the file.
    const auto replace = [](QQuickWindow *w) {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        Type(w, QStringLiteral("taken"));
        // Lets the question open before it is looked for; the same is done after each later step.
        QCoreApplication::processEvents();
        QQuickWindow *question = OpenCodeDialog();
        // ASSERT leaves only this lambda, not the test, and needs the lambda to return nothing.
        ASSERT_NE(question, nullptr);
        // The question belongs to the chooser and not to the main window, so it stays above the
        // window that asked.
        EXPECT_EQ(question->transientParent(), w);
        QTest::keyClick(question, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_EQ(OpenFileChooser(), w);
        // The name is still in the field after the refusal, so Return alone asks the same question
        // again.
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();
        question = OpenCodeDialog();
        ASSERT_NE(question, nullptr);
        QTest::keyClick(question, Qt::Key_Return);
    };
    EXPECT_EQ(Use(m_service->SaveFileAsync(t, QStringLiteral("x.pdf"), PdfFilter()), replace), std::optional(existing));
}

TEST_F(FileChooserTest, SaveStartsWithTheProposedNameBesideTheDocument)
{
    const std::optional<QString> saved = Use(m_service->SaveFileAsync(QStringLiteral("Save"), QStringLiteral("a-copy.pdf"), PdfFilter()),
        [](QQuickWindow *w) {
            EXPECT_EQ(DialogPart(w, "chooserAccept")->property("text").toString(), QStringLiteral("Save"));
            // Nothing is typed, so the answer is the proposed name as it stood, in the document
            // folder set by SetUp.
            QTest::keyClick(w, Qt::Key_Return);
        });
    EXPECT_EQ(saved, std::optional(m_dir.filePath(QStringLiteral("a-copy.pdf"))));
}

TEST_F(FileChooserTest, FolderChooserTakesATypedFolder)
{
    // In this chooser a typed folder is the answer itself; the chooser for files goes into such a
    // folder instead.
    const std::optional<QString> folder = Use(m_service->OpenFolderAsync(QStringLiteral("Folder")),
        [&](QQuickWindow *w) { Type(w, QStringLiteral("~")); });
    EXPECT_EQ(folder, std::optional(QDir::homePath()));
}

TEST_F(FileChooserTest, SeveralFilesArePickedWithCtrlClicks)
{
    const QString first = MakeFile(QStringLiteral("1.pdf"));
    const QString second = MakeFile(QStringLiteral("2.pdf"));
    MakeFile(QStringLiteral("notes.txt"));

    const QStringList picked = Use(m_service->OpenFilesAsync(QStringLiteral("Open"), true, PdfFilter()), [](QQuickWindow *w) {
        auto *list = qobject_cast<QQuickItem *>(DialogPart(w, "chooserList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("count").toInt(), 2); // the text file is not a PDF
        // Gives the middle of a row in window coordinates, which mouseClick expects. Rows are
        // taken to be 30 high, so row 0 is hit at 15 and row 1 at 45 from the top of the list;
        // another row height in the QML needs a change here.
        const auto rowCentre = [list](int row) {
            return list->mapToScene(QPointF(list->width() / 2, 15 + 30 * row)).toPoint();
        };
        // The plain click selects the first row alone, and the click with Ctrl adds the second to
        // it.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, rowCentre(0));
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
        QMetaObject::invokeMethod(DialogPart(w, "chooserAccept"), "clicked");
    });
    EXPECT_EQ(picked, (QStringList{first, second}));
}

TEST_F(FileChooserTest, FileNamesAreShownAsPlainText)
{
    // As rich text this name would lose its tags on screen, so it shows whether the view
    // interprets it.
    MakeFile(QStringLiteral("<b>x<b>.pdf"));
    (void)Use(m_service->OpenFilesAsync(QStringLiteral("Open"), false, PdfFilter()), [](QQuickWindow *w) {
        QQuickItem *name = nullptr;
        QList<QQuickItem *> items{w->contentItem()};
        // Walks the visual tree level by level: the first item is taken off the list and its
        // children are put at the end, until an item has exactly the file's name as its text.
        while (!items.isEmpty() && name == nullptr) {
            QQuickItem *item = items.takeFirst();
            items.append(item->childItems());
            if (item->property("text").toString() == QLatin1String("<b>x<b>.pdf")) {
                name = item;
            }
        }
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->property("textFormat").toInt(), 0); // Text.PlainText
        QTest::keyClick(w, Qt::Key_Escape);
    });
}

TEST_F(FileChooserTest, AChooserAskedForFromAModalDialogComesAboveItAndAnswersIt)
{
    const QString pdf = MakeFile(QStringLiteral("c.pdf"));
    // Built with the main window's engine, so that the dialog is a window made by QML, which the
    // service needs of an owner.
    QQmlComponent component(&m_main.Engine());
    component.setData("import QtQuick\nimport QtQuick.Window\nWindow { width: 400; height: 300 }", QUrl());
    std::unique_ptr<QObject> dialogObject(component.create());
    auto *dialog = qobject_cast<QQuickWindow *>(dialogObject.get());
    ASSERT_NE(dialog, nullptr);
    // Kept and not awaited yet, since it finishes when the dialog is closed at the end of the
    // test.
    QCoro::Task<> shown = m_service->ShowDialogAsync(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(m_service->Owner(), dialog);

    const QStringList picked = Use(m_service->OpenFilesAsync(QStringLiteral("Open"), false, PdfFilter()), [&](QQuickWindow *w) {
        EXPECT_EQ(w->transientParent(), dialog);
        // With two modal windows open, the chooser must be the one that takes input.
        EXPECT_EQ(QGuiApplication::modalWindow(), w);
        Type(w, pdf);
    });
    EXPECT_EQ(picked, QStringList{pdf});
    // Closed before the wait, because closing is what lets the task finish.
    dialog->close();
    AwaitInTest(std::move(shown));
}

TEST_F(FileChooserTest, AChooserThatCannotBeShownIsAnErrorTheUserReads)
{
    QQuickWindow bare; // built without QML: nothing to build a chooser with
    DialogService service(&bare);
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared too. It
    // joins what failed with the reason for it.
    try {
        (void)AwaitInTest(service.OpenFilesAsync(QStringLiteral("Open"), false, PdfFilter()));
        ADD_FAILURE() << "no error";
    } catch (const quorin::core::InvalidOperationException &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("The file chooser could not be opened: A dialog needs an owner window built by QML."));
    }
}

} // namespace

namespace {

// Pictures of the open and save choosers over a folder of documents in every base theme, for a person
// to look at (build/screenshots); once more on a screen of twice the density.
class FileChooserScreenshotTest : public FileChooserTest
{
protected:
    // Fills the document folder and saves one picture each of the open and the save chooser. The
    // folder "Invoices" must not exist yet, as mkdir fails on an existing one; the files may, as
    // MakeFile overwrites them.
    void SaveBoth(const char *theme)
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Invoices")));
        for (const char *name : {"Annual report 2026.pdf", "<b>not bold</b>.pdf", "scan.pdf", "notes.txt"}) {
            // A slash cannot be part of a file name, so "</b>" becomes "<_b>" in the third kind of
            // name the picture shows: markup that must stay plain.
            MakeFile(QString::fromLatin1(name).replace(QLatin1Char('/'), QLatin1Char('_')));
        }
        // Makes an act for Use that saves the picture under the kind and the theme, then cancels
        // the chooser so that its task ends.
        const auto picture = [theme](const char *kind) {
            return [theme, kind](QQuickWindow *w) {
                vellix::testing::SaveScreenshot(*w, QStringLiteral("chooser-%1-%2.png").arg(QLatin1String(kind), QLatin1String(theme)));
                QTest::keyClick(w, Qt::Key_Escape);
            };
        };
        (void)Use(m_service->OpenFilesAsync(QStringLiteral("Open PDF files"), true, PdfFilter()), picture("open"));
        (void)Use(m_service->SaveFileAsync(QStringLiteral("Save the PDF"), QStringLiteral("scan-copy.pdf"), PdfFilter()),
                  picture("save"));
    }
};

TEST_F(FileChooserScreenshotTest, SavesPicturesInEveryTheme)
{
    using quorin::core::settings::ThemePreference;
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        // Applied before the choosers are opened, so that they are built in the theme their
        // pictures are named after.
        m_theme.Apply(theme);
        SaveBoth(name);
        // The next round creates this folder again and would fail if it were still there.
        ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("Invoices"))).removeRecursively());
    }
}

TEST_F(FileChooserScreenshotTest, SavesPicturesAtTwiceTheScale)
{
    // A ratio above 1.5 means that this process already draws at the double scale, so another run
    // would add nothing.
    if (m_main.Window()->effectiveDevicePixelRatio() > 1.5) {
        GTEST_SKIP() << "already the 2x run";
    }
    // Names the one test to run there, so this test does not start itself again.
    const vellix::testing::ProgramResult run
        = vellix::testing::RunOnTwiceScaleScreen(QStringLiteral("FileChooserScreenshotTest.SavesPicturesInEveryTheme"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

} // namespace
