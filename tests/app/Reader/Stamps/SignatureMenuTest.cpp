#include "app/HandSignatures/HandSignature.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/Reader/View/RibbonTestReader.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::signing::HandSignature;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

HandSignature Drawn()
{
    // Each stroke is a flat list of x, y pairs, so the first holds eight points and the second
    // three. Kind keeps its default, which stands for a drawing.
    HandSignature signature;
    signature.Strokes
        = {{20, 120, 60, 40, 100, 110, 140, 50, 180, 115, 230, 70, 300, 95, 380, 80}, {40, 140, 200, 132, 420, 128}};
    signature.Width = HandSignature::PadWidth;
    signature.Height = HandSignature::PadHeight;
    return signature;
}

HandSignature Typed()
{
    HandSignature signature;
    signature.Kind = QString::fromLatin1(HandSignature::TypeKind);
    // The tags are part of the text, so a preview that reads markup would differ visibly from one
    // that shows the text as typed.
    signature.Text = QStringLiteral("<i>Ada</i> Lovelace");
    signature.Color = HandSignature::BlackInk;
    return signature;
}

HandSignature Picture()
{
    QImage image(480, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the lines are drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 8));
    painter.drawLine(30, 120, 200, 30);
    painter.drawLine(200, 30, 300, 130);
    painter.drawLine(300, 130, 450, 40);
    // The painter has to let go of the image before its pixels are encoded below.
    painter.end();
    HandSignature signature;
    signature.Kind = QString::fromLatin1(HandSignature::ImageKind);
    signature.Image = PngBytes(image);
    signature.Width = 480;
    signature.Height = 160;
    return signature;
}

// The Fill & Sign tab's signature menu over a stand-in reader holding one saved signature of each kind.
class SignatureMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadApplicationStrings();
        // The features are filled before the ribbon loads, so its first bindings already see the
        // three signatures.
        m_reader.Feature("signatures")
            ->insert(QStringLiteral("savedSignatures"),
                QVariantList({QVariant::fromValue(m_saved[0]), QVariant::fromValue(m_saved[1]),
                    QVariant::fromValue(m_saved[2])}));
        m_reader.Feature("signatures")->insert(QStringLiteral("hasSavedSignatures"), true);
        m_reader.Feature("panels")->insert(QStringLiteral("ribbonTab"), 2);
        LoadRibbon(m_view, &m_reader, 1100, 560);
        Open();
    }

    void Open()
    {
        QMetaObject::invokeMethod(m_view.Find(QStringLiteral("SignButton")), "open");
        // Several rounds of settling and grabbing make the window render frames, which gives the
        // flyout time to open and lay out.
        for (int frame = 0; frame < 6; ++frame) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    [[nodiscard]] QQuickItem *Item(const QString &name) const { return qobject_cast<QQuickItem *>(m_view.Find(name)); }

    // Members are destroyed in reverse order, so the view goes first, while the reader it was
    // loaded with still exists.
    const HandSignature m_saved[3] = {Drawn(), Typed(), Picture()};
    CurrentTheme m_theme;
    RibbonTestReader m_reader;
    QmlHarness m_view;
};

TEST_F(SignatureMenuTest, EachSavedSignatureShowsItsOwnPreviewAndItsButtonUsesIt)
{
    ASSERT_TRUE(m_view.Read(QStringLiteral("SignButton.flyout"), "opened").toBool());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(m_view.Read(QStringLiteral("signature.%1").arg(row), "visible").toBool());
    }
    EXPECT_FALSE(m_saved[0].PreviewPath().isEmpty());
    EXPECT_FALSE(m_saved[2].ImagePreviewUrl().isEmpty());

    QQuickItem *second = Item(QStringLiteral("signature.1"));
    ASSERT_NE(second, nullptr);
    // The item's centre is mapped to scene coordinates because the click is sent to the window,
    // not to the item.
    QTest::mouseClick(
        m_view.Window(), Qt::LeftButton, {}, second->mapToScene(second->boundingRect().center()).toPoint());
    m_view.Settle();

    ASSERT_EQ(m_reader.LastRun(), QStringLiteral("signatures.useSignatureCommand"));
    EXPECT_EQ(m_reader.Runs.back().Parameter.value<HandSignature>(), m_saved[1]);
}

// The open menu for a person to look at, in the light, dark and high-contrast themes; the 2x run repeats it.
TEST_F(SignatureMenuTest, ScreenshotsOfTheOpenMenu)
{
    // The scale goes into the file name, so a run at ratio 2 writes "2x" files beside the "1x"
    // ones.
    const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        m_theme.Apply(theme);
        Open();
        m_view.Screenshot(QStringLiteral("signature-menu-%1-%2.png").arg(QString::fromLatin1(name), scale));
    }
}

} // namespace
