#include "app/Marks/NotesController.h"
#include "app/Reader/CommentItem.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Notes/TextDraft.h"
#include "app/Reader/Notes/TextStyle.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using quorin::ui::services::DialogChoice;
using namespace vellix::testing;

namespace {

// The text editor on the page sheet and the comments panel of the side panel, over the real reader and
// an in-process worker, driven by real key and pointer events.
class TextDraftEditorTest : public ReaderViewFixture
{
protected:
    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }

    void OpenEditor(double x, double y, bool isNote)
    {
        ASSERT_TRUE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().front(), x, y, isNote)));
        Settle();
    }

    // Types text as the keyboard does, one key event with its character each.
    void Type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, m_view.Window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        Settle();
    }

    [[nodiscard]] bool Shown(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        return item != nullptr && item->isVisible();
    }

    // Waits for the running document change to end.
    void Idle()
    {
        ASSERT_TRUE(RunUntil([this] {
            Settle();
            return !m_reader->IsBusy();
        }));
    }
};

TEST_F(TextDraftEditorTest, TypedKeysGoIntoTheDraftAndCtrlEnterAddsTheText)
{
    Open({QStringLiteral("plain.pdf")});
    Load();
    OpenEditor(120, 160, false);
    auto *box = Item(QStringLiteral("textdraftbox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->hasActiveFocus()) << "a new editor takes the keyboard";
    EXPECT_TRUE(Shown(QStringLiteral("texttools")));
    EXPECT_TRUE(Shown(QStringLiteral("textStyleControls")));
    EXPECT_FALSE(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Notes()->Command("addTextDraftCommand"))->CanExecute());

    Type(QStringLiteral("Καλημέρα"));
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    Type(QStringLiteral("κόσμε"));
    EXPECT_EQ(m_reader->Notes()->TextDraft()->Text(), QStringLiteral("Καλημέρα\nκόσμε"));
    EXPECT_TRUE(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Notes()->Command("addTextDraftCommand"))->CanExecute());

    // The bold toggle of the toolbar changes the open editor's font at once.
    Press(Item(QStringLiteral("textBold")), Qt::LeftButton);
    EXPECT_TRUE(m_reader->Notes()->TextStyle()->Bold());
    EXPECT_EQ(box->property("font").value<QFont>().weight(), QFont::Bold);
    box->forceActiveFocus();

    QTest::keyClick(m_view.Window(), Qt::Key_Return, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    EXPECT_FALSE(Shown(QStringLiteral("textdraft")));
    EXPECT_EQ(Tab()->History().Count(), 2);
    const auto marks = AwaitInTest(Tab()->Document().GetMarksAsync(0));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().Text, QStringLiteral("Καλημέρα\nκόσμε"));
    EXPECT_TRUE(marks.front().Bold);
}

TEST_F(TextDraftEditorTest, EscapeCancelsAndANoteShowsOnlyAddAndCancel)
{
    Open({QStringLiteral("plain.pdf")});
    Load();
    OpenEditor(100, 100, true);
    EXPECT_TRUE(Shown(QStringLiteral("textAdd")));
    EXPECT_TRUE(Shown(QStringLiteral("textCancel")));
    EXPECT_FALSE(Shown(QStringLiteral("textStyleControls")));
    Type(QStringLiteral("Later"));
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    EXPECT_EQ(Tab()->History().Count(), 1) << "a cancelled editor changes nothing";
}

// Opened at the bottom-right corner of the part of the page in sight, either editor and its toolbar stay
// in sight instead of running off the view; a text box's own frame still shows where the text will go (the
// text box starts far enough from the edge for its frame).
TEST_F(TextDraftEditorTest, NearTheViewsCornerTheEditorsStayInSight)
{
    Open({QStringLiteral("plain.pdf")});
    Load();
    for (const bool isNote : {true, false}) {
        SCOPED_TRACE(isNote ? "note" : "text box");
        QQuickItem *page = Item(QStringLiteral("textDraftLayer"));
        ASSERT_NE(page, nullptr);
        QQuickItem *canvas = Item(QStringLiteral("Pages"));
        const QRectF inSight = canvas->mapRectToItem(page, QRectF(0, 0, canvas->width(), canvas->height()))
                                   .intersected(QRectF(0, 0, page->width(), page->height()));
        ASSERT_FALSE(inSight.isEmpty());
        OpenEditor(inSight.right() - 4, inSight.bottom() - 4, isNote);
        for (const QString &name : {QStringLiteral("texttools"), QStringLiteral("textdraft")}) {
            SCOPED_TRACE(name.toStdString());
            QQuickItem *part = Within(name, page);
            const QRectF onPage = part->mapRectToItem(page, QRectF(0, 0, part->width(), part->height()));
            EXPECT_GE(onPage.left(), inSight.left() - 0.5);
            EXPECT_GE(onPage.top(), inSight.top() - 0.5);
            EXPECT_LE(onPage.right(), inSight.right() + 0.5);
            EXPECT_LE(onPage.bottom(), inSight.bottom() + 0.5);
        }
        if (!isNote) {
            const lumivelle::reader::TextDraft *draft = m_reader->Notes()->TextDraft();
            ASSERT_NE(draft, nullptr);
            EXPECT_NEAR(Within(QStringLiteral("textdraft"), page)->x(), draft->Left() - 5, 0.5);
            EXPECT_NEAR(Within(QStringLiteral("textdraft"), page)->y(), draft->Top() - 4, 0.5);
        }
        // The toolbar stays above the editor.
        EXPECT_LE(Within(QStringLiteral("texttools"), page)->y(), Within(QStringLiteral("textdraft"), page)->y());
        Type(QStringLiteral("Edge"));
        for (const auto &[theme, name] :
            {std::pair {ThemePreference::Light, "light"}, {ThemePreference::Dark, "dark"}}) {
            ApplyTheme(theme);
            Settle();
            m_view.Screenshot(
                QStringLiteral("reader-%1-at-corner-%2.png").arg(isNote ? "note" : "text", QLatin1String(name)));
        }
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
        ASSERT_FALSE(m_reader->Notes()->HasTextDraft());
    }
}

// Typed text is a change of its tab: closing the tab asks, as it does for a modified document. Keeping
// the tab keeps the text in its editor, saving adds the text to the new file, and dropping closes.
TEST_F(TextDraftEditorTest, ClosingATabWithTypedTextAsksFirst)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    m_app.Context->SetDialogs(dialogs);
    Open({QStringLiteral("plain.pdf")});
    Load();
    OpenEditor(120, 160, false);
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    EXPECT_TRUE(dialogs->Asked.empty()) << "an empty editor loses nothing";
    ASSERT_EQ(m_reader->Tabs().size(), 0);

    Open({QStringLiteral("plain.pdf")});
    OpenEditor(120, 160, false);
    Type(QStringLiteral("Keep me"));
    dialogs->ChoiceAnswers = {DialogChoice::Cancel};
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    ASSERT_EQ(dialogs->AskedKinds(), std::vector<DialogKind> {DialogKind::Choose});
    ASSERT_EQ(m_reader->Tabs().size(), 1);
    ASSERT_TRUE(m_reader->Notes()->HasTextDraft());
    EXPECT_EQ(m_reader->Notes()->TextDraft()->Text(), QStringLiteral("Keep me"));

    const QString saved = m_app.Root.filePath(QStringLiteral("with-text.pdf"));
    dialogs->ChoiceAnswers = {DialogChoice::Primary};
    dialogs->SaveFileAnswers = {saved};
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    Idle();
    EXPECT_EQ(m_reader->Tabs().size(), 0);
    const ProgramResult json = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json"), saved});
    ASSERT_EQ(json.ExitCode, 0) << json.Output.toStdString();
    EXPECT_TRUE(json.Output.contains(QStringLiteral("Keep me")));

    Open({QStringLiteral("plain.pdf")});
    OpenEditor(120, 160, true);
    Type(QStringLiteral("Drop me"));
    dialogs->ChoiceAnswers = {DialogChoice::Secondary};
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    EXPECT_EQ(m_reader->Tabs().size(), 0);
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
}

// The open text editor over a page, for a person to look at in the light, dark and high-contrast themes (and, in
// the 2x run, on a high-density screen).
TEST_F(TextDraftEditorTest, ScreenshotTextDraft)
{
    Open({QStringLiteral("plain.pdf")});
    Load();
    OpenEditor(90, 140, false);
    Type(QStringLiteral("Καλημέρα κόσμε — draft"));
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ApplyTheme(theme);
        Settle();
        m_view.Screenshot(QStringLiteral("reader-text-draft-%1.png").arg(QLatin1String(name)));
    }
}

// The comments panel with a text box and a note that has a reply.
TEST_F(TextDraftEditorTest, ScreenshotCommentsPanel)
{
    Open({QStringLiteral("plain.pdf")});
    Load();
    OpenEditor(90, 140, false);
    m_reader->Notes()->TextDraft()->SetText(QStringLiteral("Καλημέρα κόσμε"));
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));
    OpenEditor(90, 300, true);
    m_reader->Notes()->TextDraft()->SetText(
        QStringLiteral("Please check the totals on this page before we send it out."));
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));

    Press(Item(QStringLiteral("panel.comments")), Qt::LeftButton);
    ASSERT_TRUE(m_reader->Notes()->ShowCommentsPanel());
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return m_reader->Notes()->Comments().size() == 2;
    }));
    const auto note = m_reader->Notes()->Comments().at(1);
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->AddReplyAsync(note.Mark(), QStringLiteral("Done, all correct."))));
    Settle();
    EXPECT_TRUE(Shown(QStringLiteral("CommentList")));
    EXPECT_FALSE(Shown(QStringLiteral("Thumbnails")));
    EXPECT_EQ(m_view.Read(QStringLiteral("commentCount"), "text").toString(), QStringLiteral("2 comments"));
    Press(Item(QStringLiteral("commentRow1")), Qt::LeftButton);
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ApplyTheme(theme);
        Settle();
        m_view.Screenshot(QStringLiteral("reader-side-comments-%1.png").arg(QLatin1String(name)));
    }
}

} // namespace
