// Content editing on the reader page with real pointer and key events, over a real worker process and the
// application's real dialogs: the Edit content toggle, a click that selects a text object with its frame,
// a double click that opens the text editor, typing and Enter that rewrite the page, and screenshots of
// a selected object and of the editor.

#include "app/Content/ContentController.h"
#include "app/Reader/EditHistory.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/Content/ContentFixture.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"
#include "tests/ui/services/DialogDriver.h"
#include "ui/services/DialogService.h"

#include <QQuickWindow>
#include <QTest>

#include <string_view>

using lumivelle::reader::PdfPageViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

class ContentEditingViewTest : public ReaderViewFixture
{
protected:
    ContentEditingViewTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    void SetUp() override
    {
        ReaderViewFixture::SetUp();
        OpenFiles({ContentFixturePdf(m_app.Root)});
        Load();
        // The application's dialogs need a window that QML built; the harness's window around the page is
        // not one, so a plain QML window stands for the main window.
        m_owner.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");
        m_dialogs = std::make_shared<quorin::ui::services::DialogService>(m_owner.Window());
        m_app.Context->SetDialogs(m_dialogs);
        m_reader->Panels()->SetRibbonTab(5);
        Settle();
        ASSERT_TRUE(RunUntil([this] { return FirstPage()->HasImage(); }));
    }

    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }

    // A point of the first page given in PDF points, in the window.
    [[nodiscard]] QPoint OnPage(double x, double y) const
    {
        const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
        return Item(QStringLiteral("sheet0"))->mapToScene(QPointF(x * k, (792 - y) * k)).toPoint();
    }

    // Turns content editing on with the ribbon's toggle and clicks on the word "Total".
    void SelectTheText()
    {
        QQuickItem *toggle = Item(QStringLiteral("edit.editContent"));
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(toggle->isVisible()) << "the toggle is offered once content editing exists";
        if (!m_reader->Content()->IsEditingContent()) {
            Press(toggle, Qt::LeftButton);
        }
        ASSERT_TRUE(m_reader->Content()->IsEditingContent());
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, OnPage(115, 705));
        ASSERT_TRUE(RunUntil([this] { return m_reader->Content()->IsTextContentSelected(); }));
        Settle();
    }

    // Double-clicks the selected text and waits for the text editor.
    [[nodiscard]] QQuickWindow *OpenTheEditor()
    {
        QTest::mouseDClick(m_view.Window(), Qt::LeftButton, {}, OnPage(115, 705));
        EXPECT_TRUE(RunUntil([] { return OpenCodeDialog() != nullptr; }));
        return OpenCodeDialog();
    }

    QmlHarness m_owner;
    std::shared_ptr<quorin::ui::services::DialogService> m_dialogs;
};

TEST_F(ContentEditingViewTest, AClickSelectsTheTextAndADoubleClickRewritesItThroughTheEditor)
{
    SelectTheText();
    ASSERT_TRUE(FirstPage()->Frame().has_value());
    EXPECT_FALSE(FirstPage()->Frame()->Resizable) << "page objects are moved, never resized";
    EXPECT_TRUE(Item(QStringLiteral("frameLayer"))->isVisible());

    QQuickWindow *editor = OpenTheEditor();
    ASSERT_NE(editor, nullptr);
    QObject *input = DialogPart(editor, "DialogInput");
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("Total"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string_view("Grand total")) {
        QTest::keyClick(editor, key);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(
        RunUntil([this] { return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == 2; }));
    const auto text = RunProgram(
        QStringLiteral("pdftotext"), {m_reader->SelectedDocument()->Document().Path(), QStringLiteral("-")});
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Grand total"))) << text.Output.toStdString();
    EXPECT_FALSE(m_reader->Content()->HasSelectedContent());

    // Escape in the editor changes nothing.
    SelectTheText();
    editor = OpenTheEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([] { return OpenCodeDialog() == nullptr; }));
    Settle();
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2);
    // Delete removes the selected object from the page.
    QTest::keyClick(m_view.Window(), Qt::Key_Delete);
    ASSERT_TRUE(
        RunUntil([this] { return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == 3; }));
}

TEST_F(ContentEditingViewTest, AClickOnAWebLinkFollowsItAndAFileLinkAsksFirst)
{
    QStringList opened;
    m_reader->Content()->SetLinkOpener([&opened](const QUrl &address) {
        opened.append(address.toString());
        return true;
    });
    // Small enough that the file link near the bottom of the page is on screen.
    m_reader->SelectedDocument()->SetZoom(0.5);
    Settle();
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, OnPage(75, 700));
    ASSERT_TRUE(RunUntil([&opened] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.org/a")});
    EXPECT_EQ(OpenCodeDialog(), nullptr);

    // The address the document gives is shown as it is; Escape keeps it closed.
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, OnPage(100, 210));
    ASSERT_TRUE(RunUntil([] { return OpenCodeDialog() != nullptr; }));
    QQuickWindow *question = OpenCodeDialog();
    EXPECT_TRUE(DialogPart(question, "DialogMessage")
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("file:///tmp/run.desktop")));
    EXPECT_EQ(DialogPart(question, "DialogMessage")->property("textFormat").toInt(), Qt::PlainText);
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([] { return OpenCodeDialog() == nullptr; }));
    Settle();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(m_reader->SelectedDocument()->HasTextSelection()) << "a click on a link selects no text";
}

TEST_F(ContentEditingViewTest, ScreenshotsOfASelectedObjectAndOfTheTextEditor)
{
    for (const auto &[theme, suffix] : vellix::testing::screenshotThemes) {
        SCOPED_TRACE(suffix);
        ApplyTheme(theme);
        SelectTheText();
        m_view.Screenshot(QStringLiteral("reader-content-selected-%1.png").arg(QLatin1String(suffix)));
        QQuickWindow *editor = OpenTheEditor();
        ASSERT_NE(editor, nullptr);
        Settle();
        SaveSettledScreenshot(*editor, QStringLiteral("reader-content-editor-%1.png").arg(QLatin1String(suffix)));
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_TRUE(RunUntil([] { return OpenCodeDialog() == nullptr; }));
        Settle();
    }
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 1);
}

} // namespace
