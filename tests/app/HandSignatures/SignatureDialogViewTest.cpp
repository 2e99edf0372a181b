/*
 * Drives the signature dialog from the outside and checks what arrives in its view model. The
 * fixture loads the QML view over a model, the helpers turn pad coordinates into window
 * coordinates and send mouse events, and the tests then read either the model or named QML items.
 * Ink, typed text and the chosen mode thus pass through the real bindings before the use button
 * produces a result. Further tests cover closing by Escape, showing the window through the dialog
 * service, and taking screenshots.
 */
#include "app/HandSignatures/SignatureDialogWindow.h"
#include "app/HandSignatures/SignatureViewModel.h"

#include "engine/creation/TextPdfWriter.h"
#include "tests/app/kit/DialogViewFixture.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

using lumivelle::signing::HandSignature;
using lumivelle::signing::SignatureViewModel;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/HandSignatures/SignatureDialog.qml"));

// The editor window over a real model, driven with real pointer and key events.
class SignatureDialogViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void SetUp() override { LoadView(viewUrl, &m_model); }

    // The window point of a point on the named item.
    [[nodiscard]] QPoint At(const QString &name, QPointF local) const
    {
        QQuickItem *item = Item(name);
        EXPECT_NE(item, nullptr);
        // EXPECT_NE records a failure but does not stop the function, so the null case still needs
        // a value to return.
        return item == nullptr ? QPoint() : item->mapToScene(local).toPoint();
    }

    // A drag with the left button along the points, relative to the pad.
    void Draw(std::initializer_list<QPointF> points)
    {
        // The list must hold at least one point, because the first is read before any check. With
        // a single point the loop sends no moves, and press and release land on the same spot,
        // which makes a click.
        auto point = points.begin();
        QTest::mousePress(m_view.Window(), Qt::LeftButton, {}, At(QStringLiteral("Pad"), *point));
        for (++point; point != points.end(); ++point) {
            QTest::mouseMove(m_view.Window(), At(QStringLiteral("Pad"), *point));
        }
        // The release repeats the last point, so it adds no new position to the drag.
        QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, At(QStringLiteral("Pad"), *(points.end() - 1)));
        // Lets the view catch up with the events before the caller reads the model or an item.
        m_view.Settle();
    }

    void DrawASignature()
    {
        Draw({{40, 120}, {70, 60}, {95, 110}, {120, 50}, {150, 115}, {190, 70}, {240, 100}, {300, 80}, {360, 95}});
        Draw({{60, 140}, {200, 132}, {420, 128}});
    }

    // Must stay above m_model: members are built in the order they are declared, and the model's
    // constructor is given this service.
    vellix::testing::ScriptedDialogService m_dialogs;
    SignatureViewModel m_model {m_dialogs};
};

TEST_F(SignatureDialogViewTest, DrawingOnThePadWithThePointerMakesTheSignatureThatIsUsed)
{
    EXPECT_FALSE(m_view.Read(QStringLiteral("useButton"), "enabled").toBool());

    Draw({{30, 40}, {80, 90}, {150, 60}});
    Draw({{200, 100}}); // a click leaves a dot

    ASSERT_EQ(m_model.Strokes().size(), 2u);
    EXPECT_EQ(m_model.Strokes()[0].size(), 3u);
    // The tolerance of one unit covers At, which rounds the scene position to whole pixels.
    EXPECT_NEAR(m_model.Strokes()[0][1].x(), 80, 1);
    EXPECT_NEAR(m_model.Strokes()[0][1].y(), 90, 1);
    EXPECT_EQ(m_model.Strokes()[1].size(), 1u);
    EXPECT_TRUE(m_view.Read(QStringLiteral("useButton"), "enabled").toBool());

    Click(QStringLiteral("useButton"));

    ASSERT_TRUE(m_model.Result().has_value());
    EXPECT_TRUE(m_model.Result()->IsDrawn());
    EXPECT_EQ(m_model.Result()->Strokes.size(), 2u);
    EXPECT_TRUE(m_model.Remember());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(SignatureDialogViewTest, ADragThatLeavesThePadRunsAlongItsEdge)
{
    // The drag starts inside the pad and then goes past the right and bottom edges. With a pad of
    // 520 by 180, the last point (560, 220) is clamped on both axes to (520, 180).
    Draw({{500, 100}, {540, 100}, {560, 220}});
    ASSERT_EQ(m_model.Strokes().size(), 1u);
    EXPECT_EQ(m_model.Strokes()[0].back(), QPointF(520, 180));
}

TEST_F(SignatureDialogViewTest, TypingANameShowsItAsPlainTextAndUsesItTrimmed)
{
    Click(QStringLiteral("mode.1"));
    EXPECT_EQ(m_model.ModeIndex(), 1);
    EXPECT_FALSE(m_view.Read(QStringLiteral("drawSection"), "visible").toBool());
    ASSERT_TRUE(m_view.Read(QStringLiteral("typeSection"), "visible").toBool());

    Click(QStringLiteral("nameBox"));
    // The outer spaces test the trimming and the tags test that markup is shown literally. The
    // model keeps the text as typed; the spaces go when the result is made.
    Type(QStringLiteral(" <b>Ann</b> "));

    EXPECT_EQ(m_model.TypedName(), QStringLiteral(" <b>Ann</b> "));
    EXPECT_EQ(m_view.Read(QStringLiteral("typedPreview"), "textFormat").toInt(), 0); // Text.PlainText
    Click(QStringLiteral("useButton"));
    ASSERT_TRUE(m_model.Result().has_value());
    EXPECT_EQ(m_model.Result()->Text, QStringLiteral("<b>Ann</b>"));
}

// The typed name is previewed in the face the placed signature is set in, and Qt finds that very face, not
// a substitute: what the dialog shows is what the page gets.
TEST_F(SignatureDialogViewTest, TheTypedPreviewUsesTheFaceOfThePlacedSignature)
{
    Click(QStringLiteral("mode.1"));
    const QFont font = m_view.Read(QStringLiteral("typedPreview"), "font").value<QFont>();
    const QString placed = quorin::pdfengine::creation::TextPdfWriter::FamilyOf(QStringLiteral("Hand"));
    EXPECT_EQ(font.family(), placed);
    // QFont::family gives the name that was asked for, while QFontInfo gives the family Qt really
    // matched. Without this second check a missing font would go unnoticed.
    EXPECT_EQ(QFontInfo(font).family(), placed);
}

TEST_F(SignatureDialogViewTest, EscapeClosesWithoutAResult)
{
    // Ink is drawn first so that there is something to use; the missing result then comes from
    // Escape and not from an empty pad.
    DrawASignature();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(m_model.Result().has_value());
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(SignatureDialogViewTest, PictureModeHidesTheInkChoice)
{
    Click(QStringLiteral("blackInk"));
    EXPECT_EQ(m_model.ColorIndex(), 1);
    Click(QStringLiteral("mode.2"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("inkRow"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("pictureCaption"), "visible").toBool());
    // No picture has been chosen yet, so this mode has nothing to use.
    EXPECT_FALSE(m_view.Read(QStringLiteral("useButton"), "enabled").toBool());
}

TEST_F(SignatureDialogViewTest, TheWindowIsShownThroughTheDialogServiceAndDeletedAfterwards)
{
    // A model of its own for the window that ShowAsync opens, apart from the fixture's model,
    // which is already bound to the loaded view.
    SignatureViewModel model(m_dialogs);
    vellix::testing::AwaitInTest(
        lumivelle::signing::SignatureDialogWindow::ShowAsync(m_view.Engine(), m_dialogs, &model));

    ExpectShownOnceThenDeleted(m_dialogs, &model);
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(SignatureDialogViewTest, ScreenshotsInEveryContrastTheme)
{
    DrawASignature();
    Screenshots(QStringLiteral("signature-dialog-draw"));
    Click(QStringLiteral("mode.1"));
    // Sets the name on the model directly, since this test needs the text on screen and not the
    // key events.
    m_model.SetTypedName(QStringLiteral("Ada Lovelace"));
    Screenshots(QStringLiteral("signature-dialog-type"));
}

} // namespace
