// Text boxes, notes and comments over a real worker process on a real file: a Greek text box and a note
// with a reply saved as a new PDF that qpdf lists and pdftoppm draws, the box edited after reopening,
// and a commit refused while another change runs.

#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Marks/NotesController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/CommentItem.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Notes/TextDraft.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::CommentItem;
using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

// The Greek letters lie outside Latin-1, so a comparison with this text fails if a step on the way
// into the file or back narrows it.
const QString greek = QStringLiteral("Καλημέρα κόσμε");

// The tests act through the notes controller and then check the result from outside it: in the
// marks the document reports, in the notices, or in the saved file as other programs read it.
class NotesControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    // Looked up on each call, not kept in a variable, because opening a file or rotating pages
    // puts another tab in this place.
    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }

    // Types text into a new editor at a point (DIP) of the first page and commits it.
    [[nodiscard]] bool AddText(double x, double y, bool isNote, const QString &text)
    {
        // Stops here on a refusal, since there may then be no draft for the next line to write
        // into.
        if (!AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().front(), x, y, isNote))) {
            return false;
        }
        m_reader->Notes()->TextDraft()->SetText(text);
        // Blank text also gives true here, because discarding an empty editor counts as success.
        // Pass text with visible characters when a mark is expected.
        return AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync());
    }

    // The vector is returned by value, so store it in a variable before taking iterators into it.
    [[nodiscard]] std::vector<PdfMark> MarksOfFirstPage() const
    {
        return AwaitInTest(Tab()->Document().GetMarksAsync(0));
    }

    // Pass true for the error notices and false for the others. Each entry reads "title |
    // message", so a test can match the title with startsWith.
    [[nodiscard]] QStringList Notices(bool errors) const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError() == errors) {
                messages.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return messages;
    }
};

// The /Contents of each annotation of a file by its /Subtype, from qpdf's JSON description.
std::map<QString, QString> AnnotationContents(const QString &pdf)
{
    const auto json = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf});
    EXPECT_EQ(json.ExitCode, 0) << json.Output.left(400).toStdString();
    // The exit code check above does not end the function, so output that is not JSON can arrive
    // here. With exceptions turned off the parser returns a discarded value, and the caller gets
    // an empty map.
    const nlohmann::json parsed = nlohmann::json::parse(json.Output.toStdString(), nullptr, false);
    std::map<QString, QString> contents;
    if (parsed.is_discarded()) {
        return contents;
    }
    // In version 2 of qpdf's JSON, "qpdf" is an array: element 0 holds facts about the file and
    // element 1 maps object names to objects.
    for (const auto &[name, object] : parsed.at("qpdf").at(1).items()) {
        // Stream objects have "stream" in place of "value"; they become a null here and the next
        // check skips them. The conditional yields a temporary, which the const reference keeps
        // alive for the loop body.
        const nlohmann::json &value = object.contains("value") ? object.at("value") : nlohmann::json();
        // The is_object test has to come first, because value() throws on anything that is not a
        // JSON object. Annotations without /Contents are left out of the map.
        if (!value.is_object() || value.value("/Type", std::string()) != "/Annot" || !value.contains("/Contents")) {
            continue;
        }
        // qpdf writes text strings as "u:" and their UTF-8 text.
        const QString text = QString::fromStdString(value.at("/Contents").get<std::string>());
        // The subtype is the key, so a second annotation of the same subtype replaces the first
        // and the map's size counts subtypes. "u:Agreed" is stored as "Agreed".
        contents[QString::fromStdString(value.value("/Subtype", std::string()))]
            = text.startsWith(QStringLiteral("u:")) ? text.mid(2) : text;
    }
    return contents;
}

// The dark pixels of a page box (PDF points, origin bottom left) in a 72 dpi grey render of page 1.
int DarkPixels(const QString &pdf, const QString &stem, double left, double bottom, double right, double top)
{
    // At 72 dpi one pixel is one PDF point, so the box needs no scaling. With -singlefile the
    // output is named stem.pgm, with no page number added.
    const auto render = RunProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    EXPECT_EQ(render.ExitCode, 0) << render.Output.toStdString();
    const QImage page(stem + QStringLiteral(".pgm"));
    EXPECT_FALSE(page.isNull());
    int dark = 0;
    // Image rows count from the top and PDF points from the bottom, so top and bottom swap roles.
    // On a page 842 high, a box from 400 to 420 covers rows 422 to 441. The limits clip the box to
    // the page, and an image that failed to load has height 0 and gives 0.
    for (int y = qMax(0, int(page.height() - top)); y < qMin(page.height(), int(page.height() - bottom)); ++y) {
        for (int x = qMax(0, int(left)); x < qMin(page.width(), int(right)); ++x) {
            // Half grey is the limit, so the pale edges of smoothed letters do not count.
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(NotesControllerWorkerTest, AGreekTextBoxAndANoteWithAReplyAreSavedListedDrawnAndEditable)
{
    const QString original = vellix::testing::FixturePlainPdf(m_dir);
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(original, std::nullopt, true)), nullptr);
    // The line end added here must not survive: the saved contents and the reopened mark are both
    // compared with the bare Greek text below.
    ASSERT_TRUE(AddText(200, 400, false, greek + QStringLiteral("\r\n"))) << Notices(true).join(u'\n').toStdString();
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    ASSERT_TRUE(AddText(200, 600, true, QStringLiteral("Check the totals")));

    m_reader->Notes()->SetShowCommentsPanel(true);
    AwaitInTest(m_reader->Notes()->LoadCommentsAsync());
    // This is a copy, so the iterator found in it stays valid when adding the reply refreshes the
    // controller's own list.
    const std::vector<CommentItem> rows = m_reader->Notes()->Comments();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(m_reader->Notes()->CommentCount(), QStringLiteral("2 comments"));
    const auto note = std::find_if(
        rows.begin(), rows.end(), [](const CommentItem &row) { return row.Mark().Kind == PdfMarkKind::Note; });
    ASSERT_NE(note, rows.end());
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->AddReplyAsync(note->Mark(), QStringLiteral("  Agreed  "))));
    ASSERT_EQ(m_reader->Notes()->Comments().size(), 2u) << "the shown list follows the reply";

    const QString saved = m_dir.filePath(QStringLiteral("plain-edited.pdf"));
    // The answer has to be queued before the save starts, because the save asks the dialog service
    // for its path.
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveAsAsync(Tab())));

    // qpdf lists both annotations with their contents, the reply after the note's text.
    const std::map<QString, QString> listed = AnnotationContents(saved);
    EXPECT_EQ(listed.size(), 2u);
    // The text box is written as a /Stamp annotation and the note as /Text. The count guard turns
    // a missing entry into a failed comparison, where at() would throw.
    EXPECT_EQ(listed.count(QStringLiteral("/Stamp")) ? listed.at(QStringLiteral("/Stamp")) : QString(), greek);
    const QString noteContents = listed.count(QStringLiteral("/Text")) ? listed.at(QStringLiteral("/Text")) : QString();
    EXPECT_TRUE(noteContents.startsWith(QStringLiteral("Check the totals"))) << noteContents.toStdString();
    EXPECT_TRUE(noteContents.contains(QStringLiteral("Agreed"))) << noteContents.toStdString();

    // Reopened, the box is one of our editable marks; pdftoppm draws it where it lies.
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(saved, std::nullopt, true)), nullptr);
    std::vector<PdfMark> marks = MarksOfFirstPage();
    const auto box = std::find_if(
        marks.begin(), marks.end(), [](const PdfMark &mark) { return mark.Kind == PdfMarkKind::TextBox; });
    ASSERT_NE(box, marks.end());
    EXPECT_EQ(box->Text, greek) << "trailing line ends are not kept";
    EXPECT_FALSE(box->Foreign);
    EXPECT_GT(
        DarkPixels(saved, m_dir.filePath(QStringLiteral("saved")), box->Left, box->Bottom, box->Right, box->Top), 20);
    // The same rectangle is blank in the source file, so the dark pixels counted above come from
    // the text box and not from the page's own content. The different stems keep the two renders
    // apart.
    EXPECT_EQ(
        DarkPixels(original, m_dir.filePath(QStringLiteral("original")), box->Left, box->Bottom, box->Right, box->Top),
        0);

    // A copy, because refilling marks below invalidates the box iterator, while the Id and Author
    // are still needed for comparison.
    const PdfMark before = *box;
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->EditMarkTextAsync(Tab()->Pages().front(), before)));
    ASSERT_NE(m_reader->Notes()->TextDraft(), nullptr);
    EXPECT_EQ(m_reader->Notes()->TextDraft()->Text(), greek);
    m_reader->Notes()->TextDraft()->SetText(greek + QStringLiteral("!"));
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));
    marks = MarksOfFirstPage();
    // Searching by the old Id shows that the edit kept the mark's identity; the count further down
    // shows that no second box was added beside it.
    const auto edited
        = std::find_if(marks.begin(), marks.end(), [&](const PdfMark &mark) { return mark.Id == before.Id; });
    ASSERT_NE(edited, marks.end());
    EXPECT_EQ(edited->Text, greek + QStringLiteral("!"));
    EXPECT_EQ(edited->Author, before.Author);
    EXPECT_EQ(
        std::count_if(marks.begin(), marks.end(), [](const PdfMark &m) { return m.Kind == PdfMarkKind::TextBox; }), 1);
    EXPECT_TRUE(Notices(true).isEmpty()) << Notices(true).join(u'\n').toStdString();
}

TEST_F(NotesControllerWorkerTest, ACommitRefusedWhileAnotherChangeRunsKeepsTheTextAndSaysWhy)
{
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(
                  vellix::testing::FixtureThreePagePdf(m_dir), std::nullopt, true)),
        nullptr);
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().front(), 100, 100, false)));
    m_reader->Notes()->TextDraft()->SetText(greek);

    // Started but not awaited, so the commit below meets a change in progress. The task is kept to
    // be awaited later.
    auto rotating = m_reader->Editing()->RotatePagesAsync(1);
    ASSERT_TRUE(m_reader->IsBusy()) << "the rotation must still be running";
    EXPECT_FALSE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));
    ASSERT_TRUE(m_reader->Notes()->HasTextDraft()) << "a refused commit keeps the editor open";
    EXPECT_EQ(m_reader->Notes()->TextDraft()->Text(), greek);
    EXPECT_EQ(Notices(false).size(), 1);
    // value(0) gives an empty string when there is no notice, so the check fails without reading
    // past the end of the list.
    EXPECT_TRUE(Notices(false).value(0).startsWith(QStringLiteral("Your text is still open")));
    // Opening another editor is refused too, and the typed one stays.
    EXPECT_FALSE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().front(), 300, 300, true)));
    EXPECT_EQ(m_reader->Notes()->TextDraft()->Text(), greek);

    ASSERT_TRUE(AwaitInTest(std::move(rotating)));
    ASSERT_TRUE(m_reader->Notes()->HasTextDraft()) << "the editor follows the new tab over the rotated document";
    // Compares addresses: the draft's page must belong to the tab now selected, so that the commit
    // below goes into the rotated document.
    EXPECT_EQ(&m_reader->Notes()->TextDraft()->Page()->Owner(), Tab());
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    const std::vector<PdfMark> marks = MarksOfFirstPage();
    // Exactly one mark shows that the refused commit added nothing and the repeated one added the
    // text once.
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().Text, greek);
}

TEST_F(NotesControllerWorkerTest, ABlankEditorIsDiscardedAndDeletingARowRemovesItsMark)
{
    ASSERT_NE(AwaitInTest(
                  m_reader->TabsFeature()->OpenPathAsync(vellix::testing::FixturePlainPdf(m_dir), std::nullopt, true)),
        nullptr);
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().front(), 100, 100, false)));
    m_reader->Notes()->TextDraft()->SetText(QStringLiteral("  \n "));
    EXPECT_FALSE(m_reader->Notes()->CanAddDraft());
    // Discarding a blank draft reports success, unlike the refusal in the test above, which
    // returns false and keeps the editor.
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->CommitOrCancelDraftAsync()));
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    // The history of a freshly opened document already counts 1, and an added text raises it to 2.
    EXPECT_EQ(Tab()->History().Count(), 1) << "a blank editor changes nothing";

    ASSERT_TRUE(AddText(100, 100, true, QStringLiteral("Remove me")));
    m_reader->Notes()->SetShowCommentsPanel(true);
    AwaitInTest(m_reader->Notes()->LoadCommentsAsync());
    ASSERT_EQ(m_reader->Notes()->Comments().size(), 1u);
    EXPECT_EQ(m_reader->Notes()->CommentCount(), QStringLiteral("1 comment"));
    // A reply of spaces is refused with false.
    EXPECT_FALSE(AwaitInTest(
        m_reader->Notes()->AddReplyAsync(m_reader->Notes()->Comments().front().Mark(), QStringLiteral("   "))));
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->DeleteCommentAsync(m_reader->Notes()->Comments().front())));
    AwaitInTest(m_reader->Notes()->LoadCommentsAsync());
    EXPECT_TRUE(m_reader->Notes()->Comments().empty());
    EXPECT_TRUE(m_reader->Notes()->HasNoComments());
}

TEST_F(NotesControllerWorkerTest, AnotherToolCommitsTheTextAndAChosenRowLeadsToItsMark)
{
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(
                  vellix::testing::FixtureThreePagePdf(m_dir), std::nullopt, true)),
        nullptr);
    m_reader->Panels()->SetShowOutlinePanel(true);
    m_reader->Notes()->SetShowCommentsPanel(true);
    EXPECT_FALSE(m_reader->Panels()->ShowOutlinePanel()) << "the comments take the bookmarks' place";
    EXPECT_FALSE(m_reader->Panels()->ShowThumbnailsPanel());
    EXPECT_TRUE(m_reader->Panels()->ShowThumbnails());

    // A click with the note tool while a text box has text saves the box, then opens the note.
    m_reader->Marks()->SetTool(MarkTool::Text);
    EXPECT_TRUE(m_reader->Notes()->IsTextTool());
    // Pages() is indexed from 0, so at(2) is the third page, while GoToPage() and CurrentPage()
    // count from 1.
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().at(2), 100, 100, false)));
    m_reader->Notes()->TextDraft()->SetText(QStringLiteral("Third page"));
    ASSERT_TRUE(AwaitInTest(m_reader->Notes()->StartTextAsync(Tab()->Pages().at(2), 100, 300, true)));
    ASSERT_TRUE(m_reader->Notes()->TextDraft()->IsNote());
    // The step from 1 to 2 is the text box, committed by opening the note; the note itself is
    // still a draft.
    EXPECT_EQ(Tab()->History().Count(), 2);

    // Only spaces, then another tool: the note closes and the document stays as it was.
    m_reader->Notes()->TextDraft()->SetText(QStringLiteral("   "));
    // Nothing is awaited before the checks that follow, so a blank draft has to be closed by the
    // time this call returns.
    m_reader->Notes()->SetIsTextTool(false);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    EXPECT_FALSE(m_reader->Notes()->HasTextDraft());
    EXPECT_EQ(Tab()->History().Count(), 2);

    AwaitInTest(m_reader->Notes()->LoadCommentsAsync());
    ASSERT_EQ(m_reader->Notes()->Comments().size(), 1u);
    const QString id = m_reader->Notes()->Comments().front().Mark().Id;
    // Moves to the first page and picks the pen, so that the page and tool checks at the end can
    // pass only if choosing the row changed both.
    Tab()->GoToPage(1);
    m_reader->Marks()->SetTool(MarkTool::Pen);
    m_reader->Notes()->SetSelectedComment(0);
    // Choosing a row returns nothing to await, so the test runs until the mark is selected before
    // it reads the mark, page and tool.
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); }));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Id, id);
    EXPECT_EQ(Tab()->CurrentPage(), 3);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
}

} // namespace
