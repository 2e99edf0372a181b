// The OCR window loaded offscreen over a real model (the real Tesseract search, a scripted recognition):
// its states, real keys and clicks, and screenshots for a person to look at.

#include "app/Ocr/OcrStore.h"
#include "app/Ocr/OcrViewModel.h"
#include "platform/core/Errors.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/platform/core/logging/CapturingLogger.h"
#include "tests/support/RunUntil.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

using lumivelle::OcrStore;
using lumivelle::OcrViewModel;
using quorin::pdfengine::ocr::OcrRunRequest;
using quorin::pdfengine::ocr::OcrRunResult;
using quorin::pdfengine::ocr::PdfOcrRunner::Progress;
using vellix::testing::RunUntil;

namespace {

class OcrDialogViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void SetUp() override
    {
        // A few more languages than the system's, so that the list wraps.
        QDir().mkpath(m_store.ModelFolder());
        for (const char *code : {"deu", "fra", "ita", "spa", "nld"}) {
            QFile file(
                QDir(m_store.ModelFolder()).filePath(QString::fromLatin1(code) + QStringLiteral(".traineddata")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_model = std::make_unique<OcrViewModel>(m_store, m_dialogs, 12, 4,
            [this](
                OcrRunRequest, QString, QString, Progress progress, std::stop_token stop) -> QCoro::Task<OcrRunResult> {
                progress(3);
                while (!stop.stop_requested()) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                }
                ++m_cancelled;
                throw quorin::core::OperationCanceledException();
            });
        Load();
    }

    void Load() { LoadView(QUrl(QStringLiteral("qrc:/Lumivelle/Ocr/OcrDialog.qml")), m_model.get()); }

    void Key(const QString &name, Qt::Key key)
    {
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        item->forceActiveFocus();
        QTest::keyClick(m_view.Window(), key);
        m_view.Settle();
    }

    QTemporaryDir m_dir;
    OcrStore m_store {m_dir.filePath(QStringLiteral("ocr")), std::make_shared<vellix::testing::CapturingLogger>()};
    vellix::testing::ScriptedDialogService m_dialogs;
    std::unique_ptr<OcrViewModel> m_model;
    int m_cancelled = 0;
};

TEST_F(OcrDialogViewTest, TheOptionsTakeRealInputAndARangeProblemDisablesRecognize)
{
    EXPECT_FALSE(Visible(QStringLiteral("installCallout")));
    EXPECT_TRUE(Visible(QStringLiteral("options")));
    EXPECT_TRUE(Visible(QStringLiteral("engineText")));
    EXPECT_FALSE(Visible(QStringLiteral("progressPanel")));
    EXPECT_FALSE(Visible(QStringLiteral("languageFilterBox")));
    EXPECT_TRUE(m_view.Read(QStringLiteral("recognizeButton"), "enabled").toBool());

    Click(QStringLiteral("language.deu"));
    EXPECT_EQ(m_model->SelectedLanguages(), (QStringList {QStringLiteral("eng"), QStringLiteral("deu")}));
    Key(QStringLiteral("qualityBox"), Qt::Key_Down);
    EXPECT_EQ(m_model->ResolutionIndex(), 2);
    Click(QStringLiteral("includeTextBox"));
    EXPECT_TRUE(m_model->IncludePagesWithText());

    // The pages box to "Pages…": its range box shows, and an empty range is the problem.
    Key(QStringLiteral("pagesBox"), Qt::Key_Down);
    Key(QStringLiteral("pagesBox"), Qt::Key_Down);
    EXPECT_EQ(m_model->ScopeIndex(), 2);
    EXPECT_TRUE(Visible(QStringLiteral("rangeBox")));
    EXPECT_TRUE(Visible(QStringLiteral("problemText")));
    EXPECT_EQ(m_view.Read(QStringLiteral("problemText"), "text").toString(),
        QStringLiteral("Enter pages like 1-3, 5, 8- (between 1 and 12)."));
    EXPECT_FALSE(m_view.Read(QStringLiteral("recognizeButton"), "enabled").toBool());
    Item(QStringLiteral("rangeBox"))->forceActiveFocus();
    for (const char c : {'2', '-', '3'}) {
        QTest::keyClick(m_view.Window(), c);
    }
    m_view.Settle();
    EXPECT_EQ(m_model->Pages(), (std::vector<int> {1, 2}));
    EXPECT_FALSE(Visible(QStringLiteral("problemText")));
    EXPECT_TRUE(m_view.Read(QStringLiteral("recognizeButton"), "enabled").toBool());

    // Escape with nothing running closes the window without a result.
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_FALSE(m_model->Result().has_value());
}

// The language frame is as tall as its languages, up to a cap beyond which the list scrolls.
TEST_F(OcrDialogViewTest, TheLanguageFrameFitsItsLanguagesUpToACap)
{
    const auto gapBelowTheLast = [this](const char *code) {
        const QQuickItem *frame = Item(QStringLiteral("languageFrame"));
        const QQuickItem *last = Item(QStringLiteral("language.") + QString::fromLatin1(code));
        EXPECT_NE(frame, nullptr);
        EXPECT_NE(last, nullptr);
        return frame->height() - frame->mapFromItem(last, QPointF(0, last->height())).y();
    };
    // English and the five added: three rows.
    EXPECT_GE(gapBelowTheLast("spa"), 4);
    EXPECT_LE(gapBelowTheLast("spa"), 8);
    const double shortList = Item(QStringLiteral("languageFrame"))->height();

    for (const char *code : {"ces", "dan", "fin", "hun", "pol", "por", "ron", "slk", "swe", "tur", "ukr", "vie"}) {
        QFile file(QDir(m_store.ModelFolder()).filePath(QString::fromLatin1(code) + QStringLiteral(".traineddata")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_model->CheckAgainCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return m_model->HasManyLanguages(); }));
    Load(); // the offscreen window lays out again only when it is built
    const QQuickItem *frame = Item(QStringLiteral("languageFrame"));
    EXPECT_GT(frame->height(), shortList);
    EXPECT_LE(frame->height(), 168);
    EXPECT_LT(gapBelowTheLast("vie"), 0) << "the rest of the list scrolls into view";
}

TEST_F(OcrDialogViewTest, WhileRunningTheProgressShowsAndEscapeStopsTheRunButKeepsTheWindow)
{
    Click(QStringLiteral("recognizeButton"));
    ASSERT_TRUE(RunUntil([&] { return m_model->Progress() > 0; }));
    m_view.Settle();
    EXPECT_TRUE(Visible(QStringLiteral("progressPanel")));
    EXPECT_FALSE(Visible(QStringLiteral("options")));
    EXPECT_EQ(m_view.Read(QStringLiteral("progressText"), "text").toString(),
        QStringLiteral("Recognizing text… 3 of 12 pages"));
    EXPECT_DOUBLE_EQ(m_view.Read(QStringLiteral("progressBar"), "value").toDouble(), 0.25);
    EXPECT_FALSE(m_view.Read(QStringLiteral("recognizeButton"), "enabled").toBool());

    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([&] { return !m_model->IsRunning(); }));
    m_view.Settle();
    EXPECT_EQ(m_cancelled, 1);
    EXPECT_TRUE(m_view.Window()->isVisible());
    EXPECT_TRUE(Visible(QStringLiteral("options")));
    EXPECT_FALSE(Visible(QStringLiteral("errorText")));

    // Closing the window while a run goes on stops it too.
    Click(QStringLiteral("recognizeButton"));
    ASSERT_TRUE(RunUntil([&] { return m_model->IsRunning(); }));
    m_view.Window()->close();
    ASSERT_TRUE(RunUntil([&] { return !m_model->IsRunning(); }));
    EXPECT_EQ(m_cancelled, 2);
    EXPECT_FALSE(m_model->Result().has_value());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(OcrDialogViewTest, ScreenshotsOfTheOptionsAndTheRun)
{
    // Each state is loaded afresh: the offscreen window lays out again only when it is built.
    m_model->SetScopeIndex(2);
    m_model->SetRangeText(QStringLiteral("1-3, 14"));
    Load();
    Screenshots(QStringLiteral("ocr-dialog"));

    m_model->SetRangeText(QStringLiteral("1-3"));
    m_model->RecognizeCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return m_model->Progress() > 0; }));
    Load();
    Screenshots(QStringLiteral("ocr-dialog-running"));
    m_model->Cancel();
    ASSERT_TRUE(RunUntil([&] { return !m_model->IsRunning(); }));
}

TEST_F(OcrDialogViewTest, ScreenshotsAtTwiceTheScale)
{
    ExpectTwiceScaleScreenshots(
        QStringLiteral("OcrDialogViewTest.ScreenshotsOfTheOptionsAndTheRun"), QStringLiteral("ocr-dialog"), 2 * 600);
}

} // namespace
