#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/Reader/View/RibbonTestReader.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

struct RibbonShot {
    const char *Name;
    ThemePreference Theme;
    int Width;
};

// Each ribbon tab of a reader that has every command, for a person to look at: in the light and the dark
// theme, wide, and narrow enough that the adaptive ribbon compacts groups, and wide in high contrast. The
// 2x run of the screenshot tests shows them on a high-density screen.
class ReaderRibbonScreenshotTest : public ::testing::TestWithParam<RibbonShot>
{
protected:
    void SetUp() override { LoadApplicationStrings(); }

    void Settle()
    {
        for (int frame = 0; frame < 12; ++frame) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    CurrentTheme m_theme;
    RibbonTestReader m_reader;
    QmlHarness m_view;
};

TEST_P(ReaderRibbonScreenshotTest, EveryTab)
{
    const RibbonShot &shot = GetParam();
    m_theme.Apply(shot.Theme);
    LoadRibbon(m_view, &m_reader, shot.Width);
    for (int tab = 0; tab < 7; ++tab) {
        m_reader.Feature("panels")->insert(QStringLiteral("ribbonTab"), tab);
        Settle();
        auto *header = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("tabHeader%1").arg(tab)));
        ASSERT_NE(header, nullptr);
        if (!header->isVisible()) {
            continue;
        }
        // The selected tab's header shows whole, also where the others give way to "More".
        EXPECT_LE(header->mapToScene(QPointF(header->width(), 0)).x(), shot.Width);
        const QString path = m_view.Screenshot(
            QStringLiteral("reader-ribbon-%1-tab%2.png").arg(QString::fromLatin1(shot.Name)).arg(tab));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ReaderRibbonScreenshotTest,
    ::testing::Values(RibbonShot {"light-wide", ThemePreference::Light, 1500},
        RibbonShot {"dark-wide", ThemePreference::Dark, 1500}, RibbonShot {"light-narrow", ThemePreference::Light, 860},
        RibbonShot {"dark-narrow", ThemePreference::Dark, 860},
        RibbonShot {"light-smallest", ThemePreference::Light, 760},
        RibbonShot {"dark-smallest", ThemePreference::Dark, 760},
        RibbonShot {"contrast-wide", ThemePreference::HighContrast, 1500}),
    [](const ::testing::TestParamInfo<RibbonShot> &info) {
        QString name = QString::fromLatin1(info.param.Name);
        return name.remove(QLatin1Char('-')).toStdString();
    });

// The ribbon's menus open, in every screenshot theme: the stamps, the style, the split choices
// and the page-tools panel.
class ReaderRibbonMenuScreenshotTest : public ::testing::TestWithParam<ThemePreference>
{
protected:
    void SetUp() override
    {
        LoadApplicationStrings();
        m_theme.Apply(GetParam());
        LoadRibbon(m_view, &m_reader, 1100, 520);
    }

    void Open(int tab, const QString &button)
    {
        m_reader.Feature("panels")->insert(QStringLiteral("ribbonTab"), tab);
        m_view.Settle();
        QMetaObject::invokeMethod(m_view.Find(button), "open");
        for (int frame = 0; frame < 6; ++frame) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    CurrentTheme m_theme;
    RibbonTestReader m_reader;
    QmlHarness m_view;
};

TEST_P(ReaderRibbonMenuScreenshotTest, OpenMenus)
{
    const QString theme = ScreenshotThemeName(GetParam());
    const std::pair<int, const char *> menus[]
        = {{1, "StampButton"}, {1, "styleButton"}, {2, "SignButton"}, {4, "pages.split"}, {5, "edit.header"}};
    for (const auto &[tab, button] : menus) {
        Open(tab, QString::fromLatin1(button));
        // The stamp choices are small pictures of the stamps, each in its own ink.
        const QString path = m_view.Screenshot(
            QStringLiteral("reader-ribbon-menu-%1-%2.png").arg(theme, button), {QStringLiteral("stampChoices")});
        EXPECT_TRUE(QFileInfo::exists(path));
        QMetaObject::invokeMethod(m_view.Find(QString::fromLatin1(button) + QStringLiteral(".flyout")), "close");
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ReaderRibbonMenuScreenshotTest,
    ::testing::Values(ThemePreference::Light, ThemePreference::Dark, ThemePreference::HighContrast),
    [](const ::testing::TestParamInfo<ThemePreference> &info) {
        return ScreenshotThemeName(info.param).toStdString();
    });

} // namespace
