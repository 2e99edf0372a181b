/*
 * Drives the reader's navigation commands and checks the page, zoom, fit mode and rotation that
 * the open tab ends up with. The fixture opens the document and sizes the viewport before each
 * test; a test then looks a command up by name, runs it and reads the result from the tab. Steps
 * within a test build on the state the step before left, so reordering them changes what must be
 * expected.
 */
#include "app/Reader/ReaderPageViewModel.h"

#include "app/Navigation/NavigationController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfOutlineItem.h"
#include "tests/app/Reader/FakeReaderFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::FitMode;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfOutlineItem;
using namespace vellix::testing;

namespace {

// The reader over the scripted worker with one open 12-page document whose one bookmark leads to page 7.
class ReaderNavigationTest : public FakeReaderFixture
{
protected:
    ReaderNavigationTest()
    {
        m_tab = Open(QStringLiteral("doc.pdf"), Script());
        m_tab->SetViewport(800, 600);
    }

    static FakeDocument Script()
    {
        FakeDocument script = FakeDocument::WithPages(12);
        script.Outline = {PdfOutlineItem {QStringLiteral("Chapter"), 6, {}}};
        return script;
    }

    // A command of the reader's navigation feature.
    [[nodiscard]] quorin::ui::RelayCommand *Navigation(const char *name) const
    {
        // The cast yields null for a command of another kind and the tests call through the result
        // unchecked, so an asynchronous command has to be fetched with NavigationAsync.
        return qobject_cast<quorin::ui::RelayCommand *>(m_reader.Navigation()->Command(name));
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *NavigationAsync(const char *name) const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Navigation()->Command(name));
    }

    PdfTabViewModel *m_tab = nullptr;
};

TEST_F(ReaderNavigationTest, PageCommandsStayInsideTheDocument)
{
    Navigation("previousPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 1);
    Navigation("lastPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 12);
    // Already on page 12 of 12, so a further step must leave the page alone.
    Navigation("nextPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 12);
    Navigation("firstPageCommand")->Execute();
    Navigation("nextPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 2);
    m_reader.Navigation()->goToPageText(QStringLiteral(" 7 "));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
    // Text that is no number keeps the page reached before, 7.
    m_reader.Navigation()->goToPageText(QStringLiteral("seven"));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
}

TEST_F(ReaderNavigationTest, GoToPageAsksAndClampsTheAnswer)
{
    struct Case {
        const char *Name;
        std::optional<QString> Answer;
        int Page;
    };
    // The cases share one tab, so order matters: "Letters" and "Cancelled" expect 5 only because
    // "WithBlanks" went there just before.
    const std::vector<Case> cases {{"Zero", QStringLiteral("0"), 1}, {"AboveTheCount", QStringLiteral("99"), 12},
        {"WithBlanks", QStringLiteral(" 5 "), 5}, {"Letters", QStringLiteral("five"), 5},
        {"Cancelled", std::nullopt, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The answer is queued before the command runs, because the prompt takes it while the
        // command is being awaited.
        m_dialogs->PromptAnswers.push_back(c.Answer);
        AwaitInTest(NavigationAsync("goToPageCommand")->ExecuteAsync());
        EXPECT_EQ(m_tab->CurrentPage(), c.Page);
    }
    // The first prompt was raised while the tab was still on page 1, hence the offered text "1".
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Go to page\u2026"));
    EXPECT_EQ(m_dialogs->Asked.front().Message, QStringLiteral("Page number (1\u201312):"));
    EXPECT_EQ(m_dialogs->Asked.front().Texts, QStringList {QStringLiteral("1")});
}

TEST_F(ReaderNavigationTest, ZoomFitAndRotateActOnTheSelectedTab)
{
    Navigation("actualSizeCommand")->Execute();
    EXPECT_EQ(m_tab->Zoom(), 1.0);
    EXPECT_EQ(m_tab->FitMode(), FitMode::None);
    Navigation("zoomInCommand")->Execute();
    EXPECT_GT(m_tab->Zoom(), 1.0);
    Navigation("fitPageCommand")->Execute();
    EXPECT_EQ(m_tab->FitMode(), FitMode::Page);
    Navigation("fitWidthCommand")->Execute();
    EXPECT_EQ(m_tab->FitMode(), FitMode::Width);
    // Rotation counts quarter turns and wraps: one turn back from 0 gives 3, one turn forward from
    // 3 gives 0.
    Navigation("rotateCounterclockwiseCommand")->Execute();
    EXPECT_EQ(m_tab->Rotation(), 3);
    Navigation("rotateClockwiseCommand")->Execute();
    EXPECT_EQ(m_tab->Rotation(), 0);
    Navigation("toggleSinglePageCommand")->Execute();
    EXPECT_TRUE(m_tab->IsSinglePage());
}

} // namespace
