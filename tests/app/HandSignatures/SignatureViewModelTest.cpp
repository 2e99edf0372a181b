/*
 * Checks the signature editor's logic without a window. Tests feed strokes, a typed name or a
 * picture into the view model, run its commands and read the resulting signature. The current mode
 * decides which of the three inputs the use command looks at, and whether it can run at all.
 * Picture files are written to a temporary folder and reach the model either through a scripted
 * file dialog or by a direct load.
 */
#include "app/HandSignatures/SignatureViewModel.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::signing::HandSignature;
using lumivelle::signing::SignatureViewModel;
using vellix::testing::AwaitInTest;

namespace {

class SignatureViewModelTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The localizer is shared by the process, and
    // the dialog title checked below is looked up in these strings.
    static void SetUpTestSuite()
    {
        quorin::localization::Localizer::Current().AddResources(
            quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
    }

    // Goes through the same three steps as a pointer: begin, extend for further points, end. The
    // list must not be empty, and a single point gives a stroke without any extension.
    void Stroke(std::initializer_list<QPointF> points)
    {
        auto point = points.begin();
        m_model.beginStroke(*point);
        for (++point; point != points.end(); ++point) {
            m_model.extendStroke(*point);
        }
        m_model.endStroke();
    }

    [[nodiscard]] QString WritePicture(const QString &name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 255));
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Writes raw bytes under any name, so a file can carry a .png ending without being a picture.
    [[nodiscard]] QString WriteBytes(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    vellix::testing::ScriptedDialogService m_dialogs;
    SignatureViewModel m_model {m_dialogs};
};

TEST_F(SignatureViewModelTest, ADrawnSignatureKeepsItsPointsRoundedToOneDecimalHalfToEven)
{
    // The values sit halfway between two tenths, where the rounding rule shows: 12.25 goes down to
    // 12.2 because 2 is even, while 3.75 goes up to 3.8 and 122.55 up to 122.6. 37.5 already has
    // one decimal.
    Stroke({{12.25, 3.75}, {122.55, 37.5}});
    Stroke({{300, 90}}); // a dot next to a real stroke stays a stroke of one point
    m_model.SetColorIndex(1);
    ASSERT_TRUE(m_model.UseCommand()->CanExecute());

    m_model.UseCommand()->Execute();

    ASSERT_TRUE(m_model.Result().has_value());
    const HandSignature &result = *m_model.Result();
    EXPECT_TRUE(result.IsDrawn());
    const std::vector<std::vector<double>> expected = {{12.2, 3.8, 122.6, 37.5}, {300, 90}};
    ASSERT_EQ(result.Strokes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(result.Strokes[i].size(), expected[i].size());
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            // Tenths have no exact binary form, so the coordinates are compared with a small
            // tolerance.
            EXPECT_NEAR(result.Strokes[i][j], expected[i][j], 1e-9);
        }
    }
    EXPECT_EQ(result.Width, 520);
    EXPECT_EQ(result.Height, 180);
    EXPECT_EQ(result.Color, HandSignature::BlackInk);
}

TEST_F(SignatureViewModelTest, ADotAloneDoesNotEnableUseAndPointsAfterTheFirstAreClampedToThePad)
{
    Stroke({{40, 50}});
    // A lone dot is stored and painted but does not count as ink, which keeps the use command off.
    EXPECT_FALSE(m_model.HasInk());
    EXPECT_FALSE(m_model.UseCommand()->CanExecute());
    EXPECT_FALSE(m_model.InkPath().isEmpty()); // the dot is shown

    // Both points lie outside the 520 by 180 pad. The second is clamped to (520, 0), while the
    // first passes through beginStroke unchanged.
    Stroke({{-5, 200}, {600, -20}});
    EXPECT_EQ(m_model.Strokes().back().front(), QPointF(-5, 200)); // the first point as given
    EXPECT_EQ(m_model.Strokes().back().back(), QPointF(520, 0));
    EXPECT_TRUE(m_model.UseCommand()->CanExecute());

    m_model.ClearCommand()->Execute();
    EXPECT_TRUE(m_model.Strokes().empty());
    EXPECT_TRUE(m_model.InkPath().isEmpty());
    EXPECT_FALSE(m_model.UseCommand()->CanExecute());
}

TEST_F(SignatureViewModelTest, ATypedNameIsTrimmedAndBlankOnesCannotBeUsed)
{
    m_model.SetModeIndex(1);
    // Spaces alone trim to nothing, so there would be no name to put into the result.
    m_model.SetTypedName(QStringLiteral("   "));
    EXPECT_FALSE(m_model.UseCommand()->CanExecute());
    m_model.SetTypedName(QStringLiteral("  Ada Lovelace "));
    m_model.UseCommand()->Execute();
    ASSERT_TRUE(m_model.Result().has_value());
    EXPECT_TRUE(m_model.Result()->IsTyped());
    EXPECT_EQ(m_model.Result()->Text, QStringLiteral("Ada Lovelace"));
    // Pad size and strokes belong to drawn signatures, so a typed one leaves them at zero and
    // empty.
    EXPECT_EQ(m_model.Result()->Width, 0);
    EXPECT_TRUE(m_model.Result()->Strokes.empty());
}

TEST_F(SignatureViewModelTest, SwitchingModesKeepsWhatEachHolds)
{
    Stroke({{1, 1}, {50, 50}});
    m_model.SetModeIndex(1);
    m_model.SetTypedName(QStringLiteral("Ann"));
    m_model.SetModeIndex(0);
    EXPECT_EQ(m_model.Strokes().size(), 1u);
    EXPECT_EQ(m_model.TypedName(), QStringLiteral("Ann"));
    // Run in draw mode, after the switch back, so the name held by the other mode has to survive
    // the clearing.
    m_model.ClearCommand()->Execute();
    EXPECT_EQ(m_model.TypedName(), QStringLiteral("Ann"));
}

TEST_F(SignatureViewModelTest, APictureIsKeptAsReadAndRecordsTheBlueDefault)
{
    const QString path = WritePicture(QStringLiteral("sig.png"), 960, 240);
    // The answer must be queued before the command runs, because the scripted service hands it out
    // when the model asks for a file.
    m_dialogs.OpenFilesAnswers.push_back({path});
    // Black is chosen on purpose: the result must record blue all the same, since the ink choice
    // does not apply to a picture.
    m_model.SetColorIndex(1);
    m_model.SetModeIndex(2);

    AwaitInTest(m_model.ChoosePictureCommand()->ExecuteAsync());

    ASSERT_TRUE(m_model.Picture().has_value());
    // The shown picture is scaled to half, 960 by 240 becoming 480 by 120, with its shape kept.
    EXPECT_EQ(m_model.Picture()->size(), QSize(480, 120));
    EXPECT_EQ(m_dialogs.Asked.front().Title, QStringLiteral("Choose a picture…"));
    m_model.UseCommand()->Execute();
    ASSERT_TRUE(m_model.Result().has_value());
    const HandSignature &result = *m_model.Result();
    EXPECT_TRUE(result.IsImage());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stored bytes are those of the file, still 960 by 240 pixels, although the recorded width
    // and height are those of the scaled picture.
    EXPECT_EQ(result.Image, file.readAll());
    EXPECT_EQ(result.Width, 480);
    EXPECT_EQ(result.Height, 120);
    EXPECT_EQ(result.Color, HandSignature::BlueInk);
}

TEST_F(SignatureViewModelTest, AFileThatIsNotAPictureClearsTheOneBeforeAndAnOversizedOneIsIgnored)
{
    m_model.SetModeIndex(2);
    AwaitInTest(m_model.LoadPictureAsync(WritePicture(QStringLiteral("a.png"), 100, 50)));
    ASSERT_TRUE(m_model.HasPicture());

    // One byte over the limit. The content is no picture either, yet the earlier picture stays,
    // unlike with the small text file below; so the size decides before the content does.
    AwaitInTest(m_model.LoadPictureAsync(
        WriteBytes(QStringLiteral("big.png"), QByteArray(SignatureViewModel::MaxPictureBytes + 1, 'x'))));
    EXPECT_TRUE(m_model.HasPicture());

    AwaitInTest(m_model.LoadPictureAsync(WriteBytes(QStringLiteral("text.png"), "just some words")));
    EXPECT_FALSE(m_model.HasPicture());
    EXPECT_FALSE(m_model.UseCommand()->CanExecute());
}

TEST_F(SignatureViewModelTest, CancelLeavesNoResult)
{
    Stroke({{1, 1}, {50, 50}});
    // Counts the signal, so that a missing close request and a repeated one both fail the test.
    int closes = 0;
    QObject::connect(&m_model, &SignatureViewModel::closeRequested, [&closes] { ++closes; });
    m_model.CancelCommand()->Execute();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(m_model.Result().has_value());
}

} // namespace
