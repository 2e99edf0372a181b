// The three tool dialogs loaded offscreen over real models: their bindings, real keys and clicks, the
// window road through the dialog service, and screenshots for a person to look at.

#include "app/ExportDialog/ExportViewModel.h"
#include "app/ToolDialogs/CompressViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/ToolDialogs/ProtectViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "platform/core/Errors.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/services/DialogService.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

using lumivelle::tooldialogs::CompressResult;
using lumivelle::tooldialogs::CompressViewModel;
using lumivelle::tooldialogs::ExportImagesViewModel;
using lumivelle::tooldialogs::ProtectViewModel;
using quorin::pdfengine::PdfQualityPreview;

namespace {

// QUrl for a dialog of the ToolDialogs module in the program's resources. The export dialog lives
// under another prefix, so the tests that load it write its URL out in full.
QUrl View(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Lumivelle/ToolDialogs/") + QString::fromLatin1(file));
}

// A photo-like picture: a gradient with a few soft shapes, made blocky for the compressed side.
QByteArray Picture(bool blocky)
{
    QImage image(300, 210, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 300, 210);
    sky.setColorAt(0, QColor(40, 110, 190));
    sky.setColorAt(1, QColor(240, 190, 120));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(90, 170), 120, 60);
    painter.setBrush(QColor(250, 240, 200));
    painter.drawEllipse(QPointF(230, 50), 28, 28);
    // The painter has to let go of the image before the lines below replace it with a scaled one.
    painter.end();
    if (blocky) {
        // scaled() takes the nearest pixel unless told otherwise. Going from 300x210 to 60x42 and
        // back is a factor of 5 each way, so each 5x5 square ends up in one flat colour, like
        // heavy compression.
        image = image.scaled(60, 42).scaled(300, 210);
    }
    return vellix::testing::PngBytes(image);
}

// Adds to the shared view fixture what these dialogs need: typing into a named box, scripted
// compress and preview functions that stand for the engine, and a home for the models. The fakes
// finish without suspending, so their results are the same on every run.
class ToolDialogsViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void Load(const char *file, QObject *model) { LoadView(View(file), model); }

    // Puts the focus on the box first, because the inherited Type is given only the text and not
    // where it should go. This two-argument version hides the inherited one, hence the qualified
    // call. A missing box ends only this helper, not the test that called it.
    void Type(const QString &box, const QString &text)
    {
        QQuickItem *item = Item(box);
        ASSERT_NE(item, nullptr) << box.toStdString();
        item->forceActiveFocus();
        DialogViewFixture::Type(text);
    }

    // Each trial writes a small file named after its level, so the result path points at something
    // that exists. The size in the result is made up and not the size of that file.
    static CompressViewModel::CompressFunction FakeCompress(const QString &folder)
    {
        return [folder](int level, bool, std::stop_token) -> QCoro::Task<CompressResult> {
            const QString path = QDir(folder).filePath(QStringLiteral("trial-%1.pdf").arg(level));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.7\n");
            // The reported size falls by 250000 a level: level 0 gives 1300000, level 1 gives
            // 1050000 and level 2 gives 800000. The texts expected in the comparison test depend
            // on these numbers.
            co_return CompressResult {path, 1300000 - 250000 * level};
        };
    }

    // Answers at once with a smooth picture for the side before and a blocky one for the side
    // after, whatever path it is given, so the two halves of the comparison can be told apart in a
    // screenshot.
    static QCoro::Task<PdfQualityPreview> FakePreview(QString, std::stop_token)
    {
        PdfQualityPreview preview;
        preview.HasPicture = true;
        preview.Page = 2;
        preview.Before = Picture(false);
        preview.After = Picture(true);
        co_return preview;
    }

    // The shown dialog window over model, once it shows; null when none shows.
    static QQuickWindow *ShownOver(const QObject *model)
    {
        QQuickWindow *shown = nullptr;
        // This function returns a value, so it can only use EXPECT. On a timeout the test is
        // marked as failed and null comes back, which is why callers assert the pointer before
        // they use it.
        EXPECT_TRUE(vellix::testing::RunUntil([&shown, model] {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                auto *quick = qobject_cast<QQuickWindow *>(window);
                // The window is recognised by the model it holds, not by title or order, so
                // neither the main window nor an earlier dialog can be taken for it. A window
                // without a viewModel property yields null here and never matches.
                if (quick && quick->isVisible() && quick->property("viewModel").value<QObject *>() == model) {
                    shown = quick;
                }
            }
            return shown != nullptr;
        }));
        return shown;
    }

    // Keeps a model alive until the view is gone, as the reader does.
    template<typename Model>
    Model &Own(std::unique_ptr<Model> model)
    {
        // The reference is taken before the move, as the unique_ptr is empty afterwards. It stays
        // valid when the vector grows, because only the pointers move and not the models they
        // point to.
        Model &kept = *model;
        m_models.push_back(std::move(model));
        return kept;
    }

    // Declared before m_models, so it is destroyed after them: the folder with the trial files is
    // still there while the models go.
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QObject>> m_models;
};

// Follows the dialog from its first problem to an accepted answer. Text and clicks go in through
// the window and are checked in the model, so the bindings are tested in both directions.
TEST_F(ToolDialogsViewTest, TypedProtectPasswordsAreMaskedAndEnableProtect)
{
    auto &model = Own(std::make_unique<ProtectViewModel>());
    Load("ProtectDialog.qml", &model);
    // A fresh model already has a problem, since no password is set. The callout names it and the
    // button stays off until it is solved.
    EXPECT_TRUE(m_view.Read(QStringLiteral("problemCallout"), "visible").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("problemText"), "text").toString(),
        QStringLiteral("Enter a password to open or a permissions password."));
    EXPECT_FALSE(m_view.Read(QStringLiteral("protectButton"), "enabled").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("openPassword"), "echoMode").toInt(), 2); // TextInput.Password
    EXPECT_TRUE(m_view.Read(QStringLiteral("allowCopy"), "checked").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("printBox"), "currentIndex").toInt(), 0);

    // One box filled trades the first problem for the second: there is a password now, but its
    // repetition is still empty.
    Type(QStringLiteral("openPassword"), QStringLiteral("s3cret"));
    EXPECT_EQ(m_view.Read(QStringLiteral("problemText"), "text").toString(),
        QStringLiteral("The repeated password does not match."));
    Type(QStringLiteral("openConfirm"), QStringLiteral("s3cret"));
    EXPECT_EQ(model.OpenPassword(), QStringLiteral("s3cret"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("problemCallout"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("protectButton"), "enabled").toBool());

    // With only an open password set, taking the copy permission away blocks the button again. The
    // second click on the box restores it, so that the dialog can be accepted below.
    Click(QStringLiteral("allowCopy"));
    EXPECT_FALSE(model.AllowCopy());
    EXPECT_FALSE(m_view.Read(QStringLiteral("protectButton"), "enabled").toBool());
    Click(QStringLiteral("allowCopy"));

    Click(QStringLiteral("protectButton"));
    EXPECT_TRUE(model.Accepted());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

// Checks both halves of a cancel: the window goes, and the model does not count as accepted. A
// caller that only saw the window close could not tell Escape from the main button.
TEST_F(ToolDialogsViewTest, EscapeClosesEachDialogWithoutAnOutcome)
{
    auto &protect = Own(std::make_unique<ProtectViewModel>());
    Load("ProtectDialog.qml", &protect);
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    // Lets the window work through the key press before its visibility is read.
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_FALSE(protect.Accepted());

    auto &images = Own(std::make_unique<ExportImagesViewModel>(12, 3));
    Load("ExportImagesDialog.qml", &images);
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_FALSE(images.Accepted());
}

// Drives the model first and the window second: the boxes have to appear when the model changes,
// and the typed range has to reach the request.
TEST_F(ToolDialogsViewTest, AnExportRangeShowsItsBoxAndItsProblem)
{
    auto &model = Own(std::make_unique<ExportImagesViewModel>(12, 3));
    Load("ExportImagesDialog.qml", &model);
    EXPECT_FALSE(m_view.Read(QStringLiteral("rangeBox"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("qualityBox"), "visible").toBool());
    // Both boxes were hidden with the default choices. Format 1 and scope 2 together bring them
    // out.
    model.SetFormatIndex(1);
    model.SetScopeIndex(2);
    m_view.Settle();
    EXPECT_TRUE(m_view.Read(QStringLiteral("qualityBox"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("rangeBox"), "visible").toBool());
    // The range is still empty here, which counts as a problem at once and keeps the export button
    // off.
    EXPECT_TRUE(m_view.Read(QStringLiteral("problemText"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("exportButton"), "enabled").toBool());

    Type(QStringLiteral("rangeBox"), QStringLiteral("2-4"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("problemText"), "visible").toBool());
    Click(QStringLiteral("exportButton"));
    EXPECT_TRUE(model.Accepted());
    // People count pages from 1 and the request counts from 0, so the typed 2-4 arrives as 1, 2
    // and 3.
    EXPECT_EQ(model.Request().Pages, (std::vector<int> {1, 2, 3}));
}

// Covers the whole trial: nothing to save at first, then a result with its comparison, then a save
// request that closes the window. The dialog itself only records the request.
TEST_F(ToolDialogsViewTest, TryShowsTheResultAndTheComparison)
{
    auto &model = Own(std::make_unique<CompressViewModel>(
        QStringLiteral("Holiday.pdf"), 2000000, FakeCompress(m_dir.path()), &FakePreview));
    Load("CompressDialog.qml", &model);
    // Sizes are counted in units of 1024: 2000000 / 1048576 is 1.907, shown as 1.9 MB.
    EXPECT_EQ(m_view.Read(QStringLiteral("dialogCaption"), "text").toString(), QStringLiteral("1.9 MB"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("resultBox"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("saveButton"), "enabled").toBool());

    Click(QStringLiteral("tryButton"));
    // Waits for the preview and not just for the result, because the comparison is read below as
    // well. Without it those reads would all fail, so the test stops here on a timeout.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return model.HasPreview(); }));
    m_view.Settle();
    EXPECT_TRUE(m_view.Read(QStringLiteral("resultBox"), "visible").toBool());
    // These numbers belong to level 1 of the fake: 1050000 bytes are 1.001 MB, and 1050000 of
    // 2000000 is 52.5%, so 47.5% is saved and rounds to 48. Level 0 would read 1.2 MB and 35%.
    EXPECT_EQ(m_view.Read(QStringLiteral("resultText"), "text").toString(),
        QStringLiteral("1.0 MB — 48% smaller (Balanced)"));
    EXPECT_TRUE(m_view.Read(QStringLiteral("comparison"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("saveButton"), "enabled").toBool());

    Click(QStringLiteral("saveButton"));
    EXPECT_TRUE(model.SaveRequested());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

// Uses the engine of the view fixture but loads no view into it, as ShowAsync brings its own
// window. The model stands on this frame instead of going through Own, so the window must not need
// it after the call has ended.
TEST_F(ToolDialogsViewTest, TheWindowIsShownThroughTheDialogServiceAndDeletedAfterwards)
{
    ProtectViewModel model;
    vellix::testing::ScriptedDialogService dialogs;
    vellix::testing::AwaitInTest(lumivelle::tooldialogs::ToolDialogWindow::ShowAsync(m_view.Engine(), dialogs, &model));
    ExpectShownOnceThenDeleted(dialogs, &model);
}

// Every QML warning while the dialogs open and close (those name their file); a window that outlives its
// model shows TypeErrors here. The offscreen platform's own notices are not about our views.
QStringList recordedWarnings;

// Qt takes a plain function as message handler, which cannot capture anything, so the warnings go
// into the list above. Messages that are not kept are dropped while it is installed, since nothing
// is passed on to the former handler.
void RecordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QStringLiteral(".qml"))) {
        recordedWarnings.append(message);
    }
}

// The tool dialogs opened one after another, each several times and in mixed order, through the desktop
// dialog service over a real main window. The caller keeps each model on its own frame and drops it as
// soon as the window has closed: every window opens over its model, closes on Escape, and leaves no
// warning behind, so the next one opens as well.
TEST_F(ToolDialogsViewTest, EachToolDialogOpensAgainAndAgainInAnyOrder)
{
    // The service needs a real window to show dialogs over. An empty one written as text is
    // enough.
    m_view.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");
    quorin::ui::services::DialogService dialogs(m_view.Window());
    // Opens one dialog over model, closes it with Escape and returns when its presenter has ended.
    // An ASSERT that fails in here leaves only this lambda, and the remaining dialogs are still
    // tried.
    const auto showAndEscape = [this, &dialogs](QObject *model, const QUrl &view) {
        SCOPED_TRACE(view.toString().toStdString());
        // The call starts showing the window and hands back a task that ends when the window
        // closes. It must not be awaited yet: the Escape that closes the window is sent further
        // down.
        auto task = lumivelle::tooldialogs::ToolDialogWindow::ShowViewAsync(m_view.Engine(), dialogs, model, view);
        QQuickWindow *shown = ShownOver(model);
        ASSERT_NE(shown, nullptr);
        shown->requestActivate();
        // The key is sent only after the window has the focus, so it meets the same state as one
        // from a real keyboard.
        ASSERT_TRUE(vellix::testing::RunUntil([shown] { return QGuiApplication::focusWindow() == shown; }));
        QTest::keyClick(shown, Qt::Key_Escape);
        // The caller destroys its model right after this lambda returns, so the presenter has to
        // be finished by then.
        vellix::testing::AwaitInTest(std::move(task));
    };
    // Each case has its own braces, so the model is destroyed at the break, straight after its
    // window has closed and before the events below are processed.
    const auto openOnce = [this, &showAndEscape](int which) {
        switch (which) {
        case 0: {
            lumivelle::conversion::ExportViewModel model(3, 1, quorin::pdfengine::conversion::PdfExportFormat::WordText);
            showAndEscape(&model, QUrl(QStringLiteral("qrc:/Lumivelle/ExportDialog/ExportDialog.qml")));
            break;
        }
        case 1: {
            CompressViewModel model(QStringLiteral("Holiday.pdf"), 2000000, FakeCompress(m_dir.path()), &FakePreview);
            showAndEscape(&model, View("CompressDialog.qml"));
            break;
        }
        case 2: {
            ExportImagesViewModel model(3, 1);
            showAndEscape(&model, View("ExportImagesDialog.qml"));
            break;
        }
        default: {
            ProtectViewModel model;
            showAndEscape(&model, View("ProtectDialog.qml"));
            break;
        }
        }
        // Runs what is still queued now that the model is gone. A binding that is left over and
        // reads it would put its warning into the list here.
        QCoreApplication::processEvents();
    };
    recordedWarnings.clear();
    // The list is emptied before the recorder goes in, and the former handler is put back before
    // the check, so only the dialogs' own time is recorded.
    const QtMessageHandler previous = qInstallMessageHandler(&RecordWarning);
    // Twelve openings: the export dialog four times, compress and export images three times each,
    // protect twice. The pairs 0, 0 and 1, 1 open the same dialog twice in a row; the rest change
    // from one to another.
    for (const int which : {0, 0, 1, 0, 2, 3, 1, 1, 2, 0, 3, 2}) {
        openOnce(which);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(recordedWarnings.isEmpty()) << recordedWarnings.join(u'\n').toStdString();
}

// A dialog window destroyed while it is shown (its engine gone, say) ends the presenter that showed it, as
// closing it does: nothing stays waiting for a window that cannot close any more, and the next dialog opens
// and closes on Escape.
TEST_F(ToolDialogsViewTest, AWindowDestroyedWhileShownEndsItsPresenterAndTheNextDialogOpens)
{
    m_view.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");
    quorin::ui::services::DialogService dialogs(m_view.Window());
    // Wraps a presenter so that its end can be seen from outside. The task is taken by value and
    // so lives in the coroutine's own frame, while the flag must outlive it. If the presenter
    // throws, the flag stays false.
    const auto watched = [](QCoro::Task<> task, bool &ended) -> QCoro::Task<> {
        co_await std::move(task);
        ended = true;
    };

    ExportImagesViewModel first(3, 1);
    bool firstEnded = false;
    auto firstTask = watched(lumivelle::tooldialogs::ToolDialogWindow::ShowViewAsync(
                                 m_view.Engine(), dialogs, &first, View("ExportImagesDialog.qml")),
        firstEnded);
    QQuickWindow *destroyed = ShownOver(&first);
    ASSERT_NE(destroyed, nullptr);
    // Deleted directly and not closed, so the presenter cannot count on the window being closed in
    // the usual way. The pointer must not be used after this.
    delete destroyed;
    // The flag is waited for first, so a presenter that hangs fails on this line. The await below
    // then takes the finished task.
    ASSERT_TRUE(vellix::testing::RunUntil([&firstEnded] { return firstEnded; }));
    vellix::testing::AwaitInTest(std::move(firstTask));

    // Goes through the same service as the first dialog, so anything the destroyed window had left
    // behind there would get in the way of this one.
    ProtectViewModel next;
    bool nextEnded = false;
    auto nextTask = watched(lumivelle::tooldialogs::ToolDialogWindow::ShowViewAsync(
                                m_view.Engine(), dialogs, &next, View("ProtectDialog.qml")),
        nextEnded);
    QQuickWindow *shown = ShownOver(&next);
    ASSERT_NE(shown, nullptr);
    shown->requestActivate();
    ASSERT_TRUE(vellix::testing::RunUntil([shown] { return QGuiApplication::focusWindow() == shown; }));
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(vellix::testing::RunUntil([&nextEnded] { return nextEnded; }));
    vellix::testing::AwaitInTest(std::move(nextTask));
    EXPECT_FALSE(next.Accepted());
}

// However tall the content grows (a trial's result and pictures), the window stays within the screen's
// free height, its footer stays in the window and the body scrolls above it; the export formats fit at
// the default size without hiding behind the footer.
TEST_F(ToolDialogsViewTest, TheBodyScrollsAboveTheFooterAndTheWindowFitsTheScreen)
{
    // Checks the loaded window by geometry: its height against the screen, the button inside the
    // window, and the button below the scrolling body.
    const auto expectFits = [this](const char *body, const char *lastButton) {
        SCOPED_TRACE(body);
        m_view.Settle();
        QQuickWindow *window = m_view.Window();
        // The available height leaves out what the desktop keeps for panels, so it can be less
        // than the height of the screen.
        const int free = window->screen()->availableGeometry().height();
        EXPECT_LE(window->height(), free);
        auto *scroller = qobject_cast<QQuickItem *>(m_view.Find(QString::fromLatin1(body)));
        auto *button = qobject_cast<QQuickItem *>(m_view.Find(QString::fromLatin1(lastButton)));
        ASSERT_NE(scroller, nullptr);
        ASSERT_NE(button, nullptr);
        // Scene coordinates start at the top of the window's content, so the button's box can be
        // compared with the window's height directly, however deeply the button is nested.
        const QRectF buttonBox = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        EXPECT_LE(buttonBox.bottom(), window->height());
        // The button may start where the body ends but no higher: with the body's lower edge at
        // 460, a top of 460 passes and 459 fails.
        EXPECT_GE(buttonBox.top(), scroller->mapToScene(QPointF(0, scroller->height())).y());
    };
    auto &compress = Own(std::make_unique<CompressViewModel>(
        QStringLiteral("Holiday.pdf"), 2000000, FakeCompress(m_dir.path()), &FakePreview));
    // The trial runs before the window is loaded, so the dialog is measured at its tallest, with
    // the result and both pictures in it.
    vellix::testing::AwaitInTest(compress.TryAsync());
    Load("CompressDialog.qml", &compress);
    expectFits("compressBody", "saveButton");

    auto &exportModel = Own(std::make_unique<lumivelle::conversion::ExportViewModel>(
        3, 1, quorin::pdfengine::conversion::PdfExportFormat::WordText));
    LoadView(QUrl(QStringLiteral("qrc:/Lumivelle/ExportDialog/ExportDialog.qml")), &exportModel);
    expectFits("exportBody", "exportButton");
    const QObject *formats = m_view.Find(QStringLiteral("exportBody"));
    ASSERT_NE(formats, nullptr);
    // Content no taller than its viewport means that nothing has to be scrolled. The one pixel of
    // slack allows for fractional heights.
    EXPECT_LE(formats->property("contentHeight").toDouble(), formats->property("height").toDouble() + 1);
}

// The same on a netbook-sized screen of 600 pixels, where the compress dialog's result would not fit.
TEST_F(ToolDialogsViewTest, TheDialogsFitASmallScreen)
{
    // The test above runs again in a program of its own, with the screen described by the json
    // file. It is named as text, so the name here has to follow when that test is renamed.
    const vellix::testing::ProgramResult run
        = vellix::testing::RunOnScreen(QStringLiteral(VELLIX_SOURCE_DIR "/tests/app/ToolDialogs/small-screen.json"),
            QStringLiteral("ToolDialogsViewTest.TheBodyScrollsAboveTheFooterAndTheWindowFitsTheScreen"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

// A window that does not load, and a dialog service bound to no main window, are our own faults: the
// caller gets an error and nothing is shown.
TEST_F(ToolDialogsViewTest, AWindowThatCannotBeBuiltOrHasNoEngineIsAnError)
{
    ProtectViewModel model;
    vellix::testing::ScriptedDialogService dialogs;
    EXPECT_THROW(vellix::testing::AwaitInTest(lumivelle::tooldialogs::ToolDialogWindow::ShowViewAsync(
                     m_view.Engine(), dialogs, &model, View("NoSuchDialog.qml"))),
        quorin::core::InvalidOperationException);
    // This call is not awaited: it throws directly, because the scripted service has no main
    // window to take an engine from.
    EXPECT_THROW((void)lumivelle::tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs),
        quorin::core::InvalidOperationException);
    EXPECT_TRUE(dialogs.ShownDialogs.empty());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(ToolDialogsViewTest, ScreenshotsInEveryContrastTheme)
{
    // The models are filled in before their views load, so each picture shows a dialog in use and
    // not its empty first state.
    auto &protect = Own(std::make_unique<ProtectViewModel>());
    protect.SetOpenPassword(QStringLiteral("open"));
    protect.SetOpenConfirm(QStringLiteral("open"));
    protect.SetAllowEdit(false);
    Load("ProtectDialog.qml", &protect);
    Screenshots(QStringLiteral("protect-dialog"));

    auto &images = Own(std::make_unique<ExportImagesViewModel>(12, 3));
    // The same two choices as in the range test, so the quality and range boxes are both in the
    // picture.
    images.SetFormatIndex(1);
    images.SetScopeIndex(2);
    images.SetRangeText(QStringLiteral("1-3, 5, 14"));
    Load("ExportImagesDialog.qml", &images);
    Screenshots(QStringLiteral("export-images-dialog"));

    auto &compress = Own(std::make_unique<CompressViewModel>(
        QStringLiteral("Holiday.pdf"), 2000000, FakeCompress(m_dir.path()), &FakePreview));
    // Without a finished trial the picture would lack the result and the comparison.
    vellix::testing::AwaitInTest(compress.TryAsync());
    Load("CompressDialog.qml", &compress);
    Screenshots(QStringLiteral("compress-dialog"));

    auto &exportModel = Own(std::make_unique<lumivelle::conversion::ExportViewModel>(
        12, 3, quorin::pdfengine::conversion::PdfExportFormat::WordText));
    LoadView(QUrl(QStringLiteral("qrc:/Lumivelle/ExportDialog/ExportDialog.qml")), &exportModel);
    Screenshots(QStringLiteral("export-dialog"));
}

// The test above is passed by name and has to be renamed together with it. The expected size is
// written as 620 doubled, which is 1240, to show that it follows from the dialog's size at normal
// scale.
TEST_F(ToolDialogsViewTest, ScreenshotsAtTwiceTheScale)
{
    ExpectTwiceScaleScreenshots(QStringLiteral("ToolDialogsViewTest.ScreenshotsInEveryContrastTheme"),
        QStringLiteral("protect-dialog"), 2 * 620);
}

} // namespace
