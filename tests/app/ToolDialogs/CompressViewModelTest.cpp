/*
 * Drives the compression view model with a fake compression that writes small real files into a
 * temporary folder, so that the tests can see which trial files the model keeps or deletes. A try
 * starts at the chosen level and moves to stronger ones while the result is above the size limit.
 * The fixture's size table, failing level and hold timer steer the trials, and m_calls records
 * their levels. Texts are compared in English, so the string resources are loaded before the first
 * test.
 */
#include "app/ToolDialogs/CompressViewModel.h"

#include "engine/PdfException.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <map>

using lumivelle::tooldialogs::CompressResult;
using lumivelle::tooldialogs::CompressViewModel;
using quorin::localization::Localizer;
using quorin::pdfengine::PdfQualityPreview;
using vellix::testing::AwaitInTest;

namespace {

constexpr qint64 mb = CompressViewModel::Megabyte;

QByteArray Png(QColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return vellix::testing::PngBytes(image);
}

// A compression that writes a real file per trial and reports the size its level is set to give, unless
// the level fails; it can be held until the test lets it finish.
class CompressViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Localizer::Current().AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
    }

    CompressViewModel::CompressFunction Compress()
    {
        // The stop token is ignored, so a trial whose model is gone still runs to its end and
        // delivers a file.
        return [this](int level, bool removeMetadata, std::stop_token) -> QCoro::Task<CompressResult> {
            m_calls.push_back(level);
            m_removeMetadata = removeMetadata;
            const QString path = m_dir.filePath(QStringLiteral("trial-%1.pdf").arg(++m_made));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.7\n");
            file.close();
            // Suspends only after the file is on disk, so that a test can wait for the file and
            // then act while the trial is still pending.
            if (m_hold) {
                co_await qCoro(m_hold, &QTimer::timeout);
            }
            // A failing trial removes its own file, so what Files() lists afterwards was left by
            // the model.
            if (level == m_failingLevel) {
                QFile::remove(path);
                throw quorin::pdfengine::PdfException(
                    quorin::pdfengine::PdfError::Unknown, QStringLiteral("The PDF worker stopped."));
            }
            // The size comes from the table, not from the nine bytes written; at() throws for a
            // level without an entry.
            co_return CompressResult {path, m_sizes.at(level)};
        };
    }

    [[nodiscard]] QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
    std::vector<int> m_calls;
    int m_made = 0; // names the trial files
    bool m_removeMetadata = false;
    // Falling sizes of 9, 6, 4.5 and 3 MB for levels 0 to 3, so a higher level compresses more.
    std::map<int, qint64> m_sizes {{0, 9 * mb}, {1, 6 * mb}, {2, 9 * mb / 2}, {3, 3 * mb}};
    int m_failingLevel = -1;
    QTimer *m_hold = nullptr;
};

TEST_F(CompressViewModelTest, SizesAreWholeKilobytesBelowAMegabyteAndTenthsAbove)
{
    // Kilobytes round to the nearest, halves up: 512 bytes give 1 KB and 1536 give 2 KB. The unit
    // is picked from the bytes before rounding, so 1048575 stays at 1024 KB and does not become
    // 1.0 MB.
    const std::vector<std::pair<qint64, const char *>> cases {{0, "0 KB"}, {512, "1 KB"}, {1023, "1 KB"},
        {1536, "2 KB"}, {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(CompressViewModel::Size(bytes), QString::fromUtf8(text)) << bytes;
    }
}

TEST_F(CompressViewModelTest, ANewModelHasNoResultAndCanTry)
{
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress());
    EXPECT_EQ(model.LevelIndex(), 1);
    EXPECT_FALSE(model.HasResult());
    EXPECT_TRUE(model.ResultText().isEmpty());
    EXPECT_FALSE(model.SaveCommand()->CanExecute());
    EXPECT_TRUE(model.TryCommand()->CanExecute());
    EXPECT_EQ(model.OriginalText(), QStringLiteral("10.0 MB"));
}

TEST_F(CompressViewModelTest, TheResultTextNamesTheSavingOrSaysThereIsNone)
{
    struct TextCase {
        const char *Name;
        qint64 Original;
        qint64 Result;
        const char *Text;
    };
    // The rounded percentage does not decide whether there is a saving: 50 bytes of 100000 count
    // as none, while 200 bytes count but show as 0%. Sizes are rounded too, 99950 / 1024 = 97.6 to
    // 98 KB. An original of 0 bytes takes the text without a percentage, which could not be
    // computed from it.
    const std::vector<TextCase> cases {
        {"Quarter", 2000000, 500000, "488 KB — 75% smaller (Balanced)"},
        {"Larger", 1000, 2000, "2 KB — no smaller (Balanced); the document is already compact."},
        {"TinySaving", 100000, 99950, "98 KB — no smaller (Balanced); the document is already compact."},
        {"SmallSaving", 100000, 99800, "97 KB — 0% smaller (Balanced)"},
        {"EmptyOriginal", 0, 500, "0 KB — no smaller (Balanced); the document is already compact."},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new model tries level 1, so only that entry is replaced.
        m_sizes[1] = c.Result;
        CompressViewModel model(QStringLiteral("Report.pdf"), c.Original, Compress());
        AwaitInTest(model.TryAsync());
        EXPECT_EQ(model.ResultText(), QString::fromUtf8(c.Text));
        EXPECT_TRUE(model.SaveCommand()->CanExecute());
    }
}

TEST_F(CompressViewModelTest, ASizeLimitRetriesStrongerLevelsAndKeepsOnlyTheLastFile)
{
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress());
    // Level 1 gives 6 MB, above 5, so level 2 follows with 4.5 MB and fits. The first file is
    // deleted and trial-2 remains.
    model.SetTargetMegabytes(5);
    AwaitInTest(model.TryAsync());
    EXPECT_EQ(m_calls, (std::vector<int> {1, 2}));
    EXPECT_EQ(Files(), QStringList {QStringLiteral("trial-2.pdf")});
    EXPECT_TRUE(model.ResultText().endsWith(QStringLiteral("(Strong)")));
    EXPECT_FALSE(model.HasProblem());

    m_calls.clear();
    // Levels 1, 2 and 3 give 6, 4.5 and 3 MB, all above 2.5, and no stronger level is left.
    // Starting at 1 again shows that the earlier retry did not move the chosen level. File numbers
    // go on from 2, so the last trial is trial-5, which can still be saved despite the problem.
    model.SetTargetMegabytes(2.5);
    EXPECT_TRUE(model.HasResult()); // a new limit keeps the result
    AwaitInTest(model.TryAsync());
    EXPECT_EQ(m_calls, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(Files(), QStringList {QStringLiteral("trial-5.pdf")});
    EXPECT_EQ(model.Problem(), QStringLiteral("Even the smallest setting is above the target size."));
    EXPECT_TRUE(model.SaveCommand()->CanExecute());
}

TEST_F(CompressViewModelTest, TheLevelIsLimitedToTheFourLevelsAndAChangeDiscardsTheResult)
{
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress());
    AwaitInTest(model.TryAsync());
    ASSERT_EQ(Files().size(), 1);
    // 9 becomes 3, which differs from the current 1, so the result and its file go.
    model.SetLevelIndex(9);
    EXPECT_EQ(model.LevelIndex(), 3);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_FALSE(model.HasResult());
    model.SetLevelIndex(-1);
    EXPECT_EQ(model.LevelIndex(), 0);
    model.SetRemoveMetadata(true);
    AwaitInTest(model.TryAsync());
    EXPECT_EQ(m_calls.back(), 0);
    EXPECT_TRUE(m_removeMetadata);
}

TEST_F(CompressViewModelTest, AFailedTrialShowsItsMessageAndCanBeTriedAgain)
{
    m_failingLevel = 2;
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress());
    // The limit of 5 MB rejects level 1 at 6 MB and leads into the failing level 2. The first
    // result must therefore be kept until its successor has succeeded.
    model.SetTargetMegabytes(5);
    AwaitInTest(model.TryAsync());
    EXPECT_EQ(model.Problem(), QStringLiteral("The PDF worker stopped."));
    EXPECT_FALSE(model.IsWorking());
    EXPECT_TRUE(model.TryCommand()->CanExecute());
    // The level-1 result of the retry stays, with its file.
    EXPECT_TRUE(model.HasResult());
    EXPECT_EQ(Files(), QStringList {QStringLiteral("trial-1.pdf")});
}

TEST_F(CompressViewModelTest, AResultArrivingAfterTheDialogClosedIsDeleted)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "model destroyed" : "model released");
        QTimer hold;
        hold.setSingleShot(true);
        m_hold = &hold;
        auto model = std::make_unique<CompressViewModel>(QStringLiteral("Report.pdf"), 10 * mb, Compress());
        // Execute only starts the trial; waiting for its file ensures that it is held at the timer
        // when the model goes.
        model->TryCommand()->Execute();
        ASSERT_TRUE(vellix::testing::RunUntil([&] { return Files().size() == 1; }));
        if (destroyed) {
            model.reset();
        } else {
            model->Release();
        }
        // Started only now, so the result arrives after the model was released or destroyed. The
        // event loop has to run for the timeout to resume the coroutine.
        hold.start(0);
        ASSERT_TRUE(vellix::testing::RunUntil([&] { return Files().isEmpty(); }));
        if (model) {
            EXPECT_FALSE(model->HasResult());
        }
    }
}

TEST_F(CompressViewModelTest, TheComparisonShowsBothPicturesOrSaysThereAreNone)
{
    // Declared before the model and captured by reference, so a later change to answer shapes the
    // next try.
    PdfQualityPreview answer;
    answer.HasPicture = true;
    // Counted from 0; the caption shows it as page 1.
    answer.Page = 0;
    answer.Before = Png(Qt::red);
    answer.After = Png(Qt::darkRed);
    QStringList asked;
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress(),
        [&](QString path, std::stop_token) -> QCoro::Task<PdfQualityPreview> {
            asked.append(path);
            co_return answer;
        });
    AwaitInTest(model.TryAsync());
    EXPECT_EQ(asked, QStringList {*model.ResultPath()});
    EXPECT_TRUE(model.HasPreview());
    EXPECT_TRUE(model.PreviewBefore().startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(model.PreviewCaption(),
        QStringLiteral("The largest picture (page 1), enlarged to show detail: compare before you save."));

    // Bytes that do not decode hide the comparison, yet NoPictures stays false because HasPicture
    // is still set. Only the blank answer further down counts as having no pictures.
    answer.After = QByteArrayLiteral("not a picture");
    model.SetLevelIndex(2);
    AwaitInTest(model.TryAsync());
    EXPECT_FALSE(model.HasPreview());
    EXPECT_FALSE(model.NoPictures());

    answer = PdfQualityPreview {};
    model.SetLevelIndex(3);
    AwaitInTest(model.TryAsync());
    EXPECT_FALSE(model.HasPreview());
    EXPECT_TRUE(model.NoPictures());
    model.Discard();
    EXPECT_FALSE(model.NoPictures());
}

TEST_F(CompressViewModelTest, SaveRequestsTheResultAndCancelDoesNot)
{
    CompressViewModel model(QStringLiteral("Report.pdf"), 10 * mb, Compress());
    model.CancelCommand()->Execute();
    EXPECT_FALSE(model.SaveRequested());
    AwaitInTest(model.TryAsync());
    model.SaveCommand()->Execute();
    EXPECT_TRUE(model.SaveRequested());
    // Saving only raises the flag: the path is still set afterwards, so the file can be picked up.
    EXPECT_TRUE(model.ResultPath().has_value());
}

} // namespace
