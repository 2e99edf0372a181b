#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using lumivelle::reader::FieldBox;
using lumivelle::reader::MarkFrame;
using lumivelle::reader::PageHighlight;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

// The reader page over a real manual opened by a real worker process, for a person to look at: at fit
// width and at 200 %, in the light and the dark theme (and at fit width in high contrast), with a text selection,
// search hits, a form-field box and a selected mark's frame drawn over the first page. The 2x run of the screenshot
// tests shows whether the text is sharp on a high-density screen.
class ReaderPageViewScreenshotTest : public WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        LoadApplicationStrings();
        const QString manual = WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        m_tab = std::make_unique<PdfTabViewModel>(AwaitInTest(m_client->OpenAsync(manual)), nullptr);
        m_reader.insert(QStringLiteral("selectedDocument"), QVariant::fromValue<QObject *>(m_tab.get()));
        m_reader.insert(QStringLiteral("hasDocuments"), true);
        m_reader.insert(QStringLiteral("hasNoDocuments"), false);
        m_panels.insert(QStringLiteral("showProperties"), true);
        m_reader.insert(QStringLiteral("panels"), QVariant::fromValue<QObject *>(&m_panels));
        MarkFirstPage();
    }

    void TearDown() override
    {
        AwaitInTest(m_tab->DisposeAsync());
        WorkerProcessTest::TearDown();
    }

    void MarkFirstPage()
    {
        PdfPageViewModel *first = m_tab->Pages().front();
        first->Selection().Reset({PageHighlight {96, 150, 380, 18, false}, PageHighlight {96, 168, 240, 18, false}});
        first->Highlights().Reset({PageHighlight {96, 240, 60, 16, false}, PageHighlight {200, 240, 60, 16, true}});
        first->FieldBoxes().Reset({FieldBox {96, 420, 220, 22, true, false, QStringLiteral("Name"), false}});
        first->SetFrame(MarkFrame {360, 480, 140, 60, true});
    }

    void Shoot(ThemePreference theme, const QString &name)
    {
        m_theme.Apply(theme);
        m_view.Settle();
        ASSERT_TRUE(PagesSharp(*m_tab)) << name.toStdString();
        m_view.Screenshot(name);
    }

    CurrentTheme m_theme;
    std::unique_ptr<PdfTabViewModel> m_tab;
    QQmlPropertyMap m_panels;
    QQmlPropertyMap m_reader;
    QmlHarness m_view;
};

TEST_F(ReaderPageViewScreenshotTest, ScreenshotsOfARealManualAtFitWidthAndTwiceTheSize)
{
    m_view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml")),
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&m_reader)}});
    m_view.Settle();
    // The window's density reaches the tab, so that pages render for the screen's pixels.
    EXPECT_DOUBLE_EQ(m_tab->RenderScaling(), m_view.Window()->effectiveDevicePixelRatio());

    for (const auto &[theme, suffix] :
        {std::pair {ThemePreference::Light, "light"}, std::pair {ThemePreference::Dark, "dark"}}) {
        SCOPED_TRACE(suffix);
        m_tab->Fit(lumivelle::reader::FitMode::Width);
        Shoot(theme, QStringLiteral("reader-fit-width-%1.png").arg(QLatin1String(suffix)));
        m_tab->SetZoom(2);
        Shoot(theme, QStringLiteral("reader-200-%1.png").arg(QLatin1String(suffix)));
    }
    m_tab->Fit(lumivelle::reader::FitMode::Width);
    Shoot(ThemePreference::HighContrast, QStringLiteral("reader-fit-width-high-contrast.png"));
}

} // namespace
