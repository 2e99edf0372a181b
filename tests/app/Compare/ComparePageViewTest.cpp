// The compare page's view over a real page model and worker: the empty state, then a result with its
// list and its two pictures, in the light, dark and high-contrast themes (the 2x run repeats the screenshots).

#include "app/Compare/ComparePageViewModel.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/app/AppTestContext.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QBuffer>
#include <QFile>
#include <QQuickWindow>

#include <gtest/gtest.h>

using lumivelle::compare::ComparePageViewModel;
using quorin::core::settings::ThemePreference;
using vellix::testing::AwaitInTest;

namespace {

// Runs the view against a real worker process, so the pictures and differences shown come from
// actual PDF files that the tests create.
class ComparePageViewTest : public vellix::testing::WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        m_app = std::make_unique<vellix::testing::AppTestContext>();
        m_page = std::make_unique<ComparePageViewModel>(*m_app->Context, m_client);
    }

    // The view goes first because its QML is bound to the page model, and the page model goes
    // before the app context it was built on. The base class is torn down last, after the users of
    // its worker client are gone.
    void TearDown() override
    {
        m_view.reset();
        m_page.reset();
        m_app.reset();
        WorkerProcessTest::TearDown();
    }

    // Without a window just the theme is applied. With one, the background is set again on each
    // change, since the canvas colour belongs to the theme.
    void Theme(ThemePreference theme)
    {
        m_theme.Apply(theme);
        // The shell shows pages on its canvas.
        if (m_view->Window() != nullptr) {
            m_view->Window()->setColor(m_theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
        }
    }

    // A page of Markdown made by the worker.
    [[nodiscard]] QString Page(const QString &name, const QString &markdown) const
    {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        quorin::pdfengine::creation::TextPdfRequest request;
        request.Text = markdown;
        request.Markdown = true;
        (void)AwaitInTest(m_client->CreateAsync(request, &pdf));
        const QString path = m_dir.filePath(name);
        // The file closes when the function returns, so another process can read the complete PDF
        // by its path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.data());
        return path;
    }

    // Two pages joined by qpdf, the second turned a quarter.
    [[nodiscard]] QString Document(const QString &name, const QString &first, const QString &second) const
    {
        // The two single pages are stored beside the result with .1.pdf and .2.pdf added to its
        // name, so documents with different names do not overwrite each other's parts. The qpdf
        // program must be installed on the machine that runs the test.
        const QString path = m_dir.filePath(name);
        const auto joined = vellix::testing::RunProgram(QStringLiteral("qpdf"),
            {QStringLiteral("--empty"), QStringLiteral("--rotate=+90:2"), QStringLiteral("--pages"),
                Page(name + QStringLiteral(".1.pdf"), first), Page(name + QStringLiteral(".2.pdf"), second),
                QStringLiteral("--"), path});
        EXPECT_EQ(joined.ExitCode, 0) << joined.Output.toStdString();
        return path;
    }

    std::unique_ptr<vellix::testing::AppTestContext> m_app;
    vellix::testing::CurrentTheme m_theme;
    std::unique_ptr<ComparePageViewModel> m_page;
    std::unique_ptr<vellix::testing::QmlHarness> m_view = std::make_unique<vellix::testing::QmlHarness>();
};

TEST_F(ComparePageViewTest, ScreenshotsOfTheEmptyStateAndOfAResult)
{
    // Both pages differ between the two versions, "thirty" against "fourteen" and "on delivery"
    // against "within a month", so each row of the list has changes to show.
    const QString original = Document(QStringLiteral("Contract v1.pdf"),
        QStringLiteral("# Service contract\n\nThe supplier delivers the goods within thirty days."),
        QStringLiteral("# Terms\n\nPayment is due on delivery."));
    const QString changed = Document(QStringLiteral("Contract v2.pdf"),
        QStringLiteral("# Service contract\n\nThe supplier delivers the goods within fourteen days."),
        QStringLiteral("# Terms\n\nPayment is due within a month."));
    m_view->Load(QUrl(QStringLiteral("qrc:/Lumivelle/Compare/ComparePageView.qml")),
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_page.get())}});
    Theme(ThemePreference::Light);
    // Without any paths the page shows its empty state, and there is nothing to compare or swap.
    EXPECT_TRUE(m_view->Read(QStringLiteral("emptyState"), "visible").toBool());
    EXPECT_FALSE(m_view->Read(QStringLiteral("resultArea"), "visible").toBool());
    EXPECT_FALSE(m_view->Read(QStringLiteral("compareButton"), "enabled").toBool());
    EXPECT_FALSE(m_view->Read(QStringLiteral("swapButton"), "enabled").toBool());
    // The rounded pixel ratio goes into the file names, so the 2x run does not overwrite the 1x
    // pictures.
    const QString scale = QStringLiteral("%1x").arg(qRound(m_view->Window()->devicePixelRatio()));
    m_view->Screenshot(QStringLiteral("compare-page-empty-light-%1.png").arg(scale));

    m_page->SetOriginalPath(original);
    m_page->SetChangedPath(changed);
    // Lets the bindings catch up with the two new paths before the button is read.
    m_view->Settle();
    EXPECT_TRUE(m_view->Read(QStringLiteral("compareButton"), "enabled").toBool());
    ASSERT_TRUE(AwaitInTest(m_page->CompareAsync()).has_value());
    // The comparison is finished before the pictures are, so the test also waits until the page is
    // no longer showing them.
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return !m_page->IsShowing(); }));
    m_view->Settle();
    EXPECT_FALSE(m_view->Read(QStringLiteral("emptyState"), "visible").toBool());
    EXPECT_TRUE(m_view->Read(QStringLiteral("resultArea"), "visible").toBool());
    EXPECT_EQ(m_view->Read(QStringLiteral("summary"), "text").toString(), m_page->Summary());
    EXPECT_FALSE(m_view->Read(QStringLiteral("wordsLine"), "text").toString().isEmpty());
    EXPECT_FALSE(m_view->Read(QStringLiteral("originalSide.noPage"), "visible").toBool());
    for (const int row : {0, 1}) {
        // Choosing a row starts a new round of loading pictures. Without the wait a screenshot
        // could catch the previous pair or a blank side.
        m_page->SetSelectedIndex(row);
        ASSERT_TRUE(vellix::testing::RunUntil([this] { return !m_page->IsShowing(); }));
        // The pictures stay loaded while the themes change, so one wait serves all the screenshots
        // of a row.
        for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
            Theme(theme);
            m_view->Settle();
            // Rows are numbered from 1 in the file names, so row 0 at normal scale gives a name
            // that starts with compare-page-1 and ends with 1x.png.
            m_view->Screenshot(
                QStringLiteral("compare-page-%1-%2-%3.png").arg(row + 1).arg(QString::fromLatin1(name), scale));
        }
        // Returns to the light theme, so the next row is loaded under the same theme as the first.
        Theme(ThemePreference::Light);
    }
}

} // namespace
