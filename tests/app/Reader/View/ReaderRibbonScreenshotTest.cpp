#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/Reader/View/RibbonTestReader.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeManager.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using quorin::core::settings::ThemePreference;
using quorin::ui::theming::ThemeResources;
using namespace vellix::testing;

namespace {

struct RibbonShot {
    const char *Name;
    ThemePreference Theme;
    int Width;
};

// Each ribbon tab of a reader that has every command, for a person to look at: in the light and the dark
// theme, wide, and narrow enough that the adaptive ribbon compacts groups. The 2x run of the screenshot
// tests shows them on a high-density screen.
class ReaderRibbonScreenshotTest : public ::testing::TestWithParam<RibbonShot>
{
protected:
    void SetUp() override
    {
        LoadApplicationStrings();
        ThemeResources::SetCurrent(m_theme.get());
    }

    void TearDown() override { ThemeResources::SetCurrent(nullptr); }

    void Settle()
    {
        for (int frame = 0; frame < 12; ++frame) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    std::unique_ptr<ThemeResources> m_theme = MakeThemeResources();
    RibbonTestReader m_reader;
    QmlHarness m_view;
};

TEST_P(ReaderRibbonScreenshotTest, EveryTab)
{
    const RibbonShot &shot = GetParam();
    quorin::ui::theming::ThemeManager::ApplyAppearance(m_theme.get(), Appearance(shot.Theme), QStringLiteral("#D63B3B"));
    LoadRibbon(m_view, &m_reader, shot.Width);
    for (int tab = 0; tab < 7; ++tab) {
        m_reader.insert(QStringLiteral("ribbonTab"), tab);
        Settle();
        auto *header = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("tabHeader%1").arg(tab)));
        ASSERT_NE(header, nullptr);
        if (!header->isVisible()) {
            continue;
        }
        const QString path = m_view.Screenshot(
            QStringLiteral("reader-ribbon-%1-tab%2.png").arg(QString::fromLatin1(shot.Name)).arg(tab));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ReaderRibbonScreenshotTest,
    ::testing::Values(RibbonShot {"light-wide", ThemePreference::Light, 1500},
        RibbonShot {"dark-wide", ThemePreference::Dark, 1500}, RibbonShot {"light-narrow", ThemePreference::Light, 640},
        RibbonShot {"dark-narrow", ThemePreference::Dark, 640}),
    [](const ::testing::TestParamInfo<RibbonShot> &info) {
        QString name = QString::fromLatin1(info.param.Name);
        return name.remove(QLatin1Char('-')).toStdString();
    });

} // namespace
