// Redaction on the reader page with real input over a real worker process: the Redact tool chosen on the
// Tools tab draws a redaction area, the ribbon's Apply redactions blacks it out, and screenshots show
// marked and applied redactions.

#include "app/Marks/MarksController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Redaction/RedactionController.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"

#include <QQuickWindow>
#include <QTest>

using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using quorin::core::settings::ThemePreference;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using namespace vellix::testing;

namespace {

class RedactionViewTest : public ReaderViewFixture
{
protected:
    RedactionViewTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    void SetUp() override
    {
        ReaderViewFixture::SetUp();
        m_app.Context->SetDialogs(m_dialogs);
        // The page shows the file name: a name and a number to redact.
        Open({QStringLiteral("Jane Roe 4711-0815 Jane.pdf")});
        Load();
        Press(Item(QStringLiteral("tabHeader3")), Qt::LeftButton);
        Settle();
    }

    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }

    // A point of the first page's sheet given in points from its top-left corner, in the window.
    [[nodiscard]] QPoint OnSheet(double x, double y) const
    {
        return Item(QStringLiteral("sheet0"))->mapToScene(Dip(x, y)).toPoint();
    }

    [[nodiscard]] QPointF Dip(double x, double y) const
    {
        const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
        return {x * k, y * k};
    }

    [[nodiscard]] bool Changed(int historyCount) const
    {
        return RunUntil([this, historyCount] {
            return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == historyCount;
        });
    }

    [[nodiscard]] std::vector<PdfMark> Marks() const
    {
        return AwaitInTest(m_reader->SelectedDocument()->Document().GetMarksAsync(0));
    }

    void Shoot(const QString &name)
    {
        for (const auto &[theme, suffix] : vellix::testing::screenshotThemes) {
            SCOPED_TRACE(suffix);
            ApplyTheme(theme);
            Settle();
            ASSERT_TRUE(RunUntil([this] { return FirstPage()->HasImage(); }));
            m_view.Screenshot(QStringLiteral("%1-%2.png").arg(name, QLatin1String(suffix)));
        }
        ApplyTheme(ThemePreference::Light);
    }

    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
};

TEST_F(RedactionViewTest, TheRibbonsRedactToolDrawsAnAreaThatApplyingBlacksOut)
{
    EXPECT_TRUE(Item(QStringLiteral("tools.redactText"))->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("tools.applyRedactions"))->isVisible());
    QQuickItem *toggle = Item(QStringLiteral("tools.markArea"));
    ASSERT_TRUE(toggle->isVisible()) << "the Redact tool is offered";
    Press(toggle, Qt::LeftButton);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Redact);
    EXPECT_TRUE(toggle->property("checked").toBool());

    Drag(OnSheet(128, 58), OnSheet(186, 78), false);
    EXPECT_TRUE(Item(QStringLiteral("drawingPreview"))->isVisible());
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, OnSheet(186, 78));
    Settle();
    ASSERT_TRUE(Changed(2));
    ASSERT_TRUE(RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); })) << "the new area is selected";
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Redact);

    m_dialogs->ConfirmAnswers.push_back(true);
    Press(Item(QStringLiteral("tools.applyRedactions")), Qt::LeftButton);
    ASSERT_TRUE(Changed(3));
    EXPECT_EQ(m_dialogs->Asked.back().Title, QStringLiteral("Apply redactions?"));
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    EXPECT_FALSE(toggle->property("checked").toBool());
    const QString text = AwaitInTest(m_reader->SelectedDocument()->Document().GetTextAsync(0));
    EXPECT_FALSE(text.contains(QStringLiteral("4711"))) << text.toStdString();
}

TEST_F(RedactionViewTest, ScreenshotsOfMarkedAndAppliedRedactions)
{
    ASSERT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(
                  m_reader->SelectedDocument(), QStringLiteral("jane"))),
        2);
    ASSERT_TRUE(
        AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Redact, {Dip(128, 58), Dip(186, 78)})));
    Shoot(QStringLiteral("reader-redaction-marked"));

    m_reader->Marks()->ClearMarkSelection();
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    Shoot(QStringLiteral("reader-redaction-applied"));
}

} // namespace
