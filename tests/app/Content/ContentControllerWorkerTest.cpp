// Content editing through a real worker process: selecting links before page objects, retyping text that
// pdftotext then reads, moving, replacing and deleting a picture as the render shows, adding and removing
// links that qpdf lists, and following a document's links, asking first for an address that is not a
// web or e-mail address.

#include "app/Content/ContentController.h"
#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/Content/ContentFixture.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using quorin::pdfengine::PdfLinkInfo;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::RunProgram;

namespace {

// Every /URI of the file, as qpdf reads it.
QStringList Uris(const QString &path)
{
    // Asks for version 2 of qpdf's JSON, whose layout the walk below relies on.
    const auto json = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), path});
    EXPECT_EQ(json.ExitCode, 0) << json.Output.left(400).toStdString();
    // The last argument turns parse exceptions off, so output that is not JSON gives a discarded
    // value. Uris then returns an empty list, and the calling test fails on its comparison instead
    // of on an exception.
    const nlohmann::json parsed = nlohmann::json::parse(json.Output.toStdString(), nullptr, false);
    QStringList uris;
    // A std::function and not auto, because the lambda calls itself by name through the reference
    // capture.
    const std::function<void(const nlohmann::json &)> walk = [&](const nlohmann::json &node) {
        if (node.is_object()) {
            for (const auto &[key, value] : node.items()) {
                // Only a string under the key counts. In an action such as "/S /URI /URI (...)"
                // the first /URI is the value of /S, a name, and must not be taken for an address.
                if (key == "/URI" && value.is_string()) {
                    // qpdf writes text strings as "u:…".
                    uris.append(QString::fromStdString(value.get<std::string>()).mid(2));
                } else {
                    walk(value);
                }
            }
        } else if (node.is_array()) {
            for (const nlohmann::json &item : node) {
                walk(item);
            }
        }
    };
    if (!parsed.is_discarded()) {
        // In this layout "qpdf" is an array with a header at 0 and the map of all objects at 1.
        // Walking the whole map finds the addresses wherever an edit has put their objects.
        walk(parsed.at("qpdf").at(1));
    }
    // The walk yields addresses in the order of the object keys, which an edit may change. Sorting
    // lets the tests compare against fixed lists.
    uris.sort();
    return uris;
}

// Opens the fixture page at zoom 1 with content editing on, and gives the tests helpers that take
// PDF points. Results are checked from outside the controllers as well: in the render, in
// pdftotext's output and in qpdf's listing.
class ContentControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the tests can
        // use SelectedDocument() without a null check.
        ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(
                      vellix::testing::ContentFixturePdf(m_dir), std::nullopt, true)),
            nullptr);
        // The constant k converts points for zoom 1 only; at another zoom the points passed to
        // SelectAt would land elsewhere.
        m_reader->SelectedDocument()->SetZoom(1);
        // Records addresses in m_opened in place of starting a browser or a program. Returning
        // true reports a successful opening, which the tests on following links rely on.
        m_reader->Content()->SetLinkOpener([this](const QUrl &address) {
            m_opened.append(address.toString());
            return true;
        });
        m_reader->Content()->SetIsEditingContent(true);
    }

    [[nodiscard]] quorin::ui::AsyncRelayCommand *ContentCommand(const char *name) const
    {
        // The cast gives null for a command of another type, and callers dereference the result at
        // once, so the name must be that of an AsyncRelayCommand.
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Content()->Command(name));
    }
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }
    [[nodiscard]] QString WorkingCopy() const { return m_reader->SelectedDocument()->Document().Path(); }
    // Starts at 1, not 0, for a document just opened: tests expect 1 after no edit, 2 after the
    // first and 3 after the second.
    [[nodiscard]] int Changes() const { return m_reader->SelectedDocument()->History().Count(); }

    // Selects at a point given in PDF points (zoom 1, upright view).
    bool SelectAt(double x, double y)
    {
        // PDF points count up from the bottom of the 792 point page, the view counts down from its
        // top. The point (115, 705) becomes 115 * 4/3 = 153.3 across and 87 * 4/3 = 116 down.
        return AwaitInTest(m_reader->Content()->SelectContentAtAsync(FirstPage(), x * k, (792 - y) * k));
    }

    // The rendered colour at a point given in PDF points, one pixel per point.
    [[nodiscard]] QColor RenderedAt(double x, double y) const
    {
        const QByteArray pixels = AwaitInTest(m_reader->SelectedDocument()->Document().RenderAsync(0, 612, 792, 0));
        // QImage only borrows the buffer, so pixels has to outlive it; the colour is returned by
        // value, which lets both go at the end of the call.
        const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), 612, 792, QImage::Format_ARGB32);
        // Row 0 is the top of the page. A y of 0 would ask for row 792, one past the last, so
        // points must lie inside the page and not on its bottom edge.
        return image.pixelColor(qRound(x), qRound(792 - y));
    }

    // Joins each notification as "title | message", so that one comparison covers both parts and
    // the number of notices.
    [[nodiscard]] QStringList Notices() const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            messages.append(item->Title() + QStringLiteral(" | ") + item->Message());
        }
        return messages;
    }

    // The final "-" sends the text to standard output. simplified() reduces each run of white
    // space to one space, so the padding that -layout adds cannot break a search.
    [[nodiscard]] QString PageText() const
    {
        return RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), WorkingCopy(), QStringLiteral("-")})
            .Output.simplified();
    }

    // View units per PDF point at zoom 1: 96 / 72 = 4/3.
    static constexpr double k = 96.0 / 72.0;
    QStringList m_opened;
};

// The fixture's picture has 0x80 in every sample. A tolerance of 16 accepts 113 to 143, which
// leaves room for rendering differences and still excludes white paper and a black path.
bool IsGrey(const QColor &colour)
{
    return std::abs(colour.red() - 0x80) < 16 && std::abs(colour.green() - 0x80) < 16;
}

// The link spans x 60 to 90 and the text starts at 72, so x = 80 lies on both and x = 115 on the
// text alone. The two presses therefore differ only in whether a link is there.
TEST_F(ContentControllerWorkerTest, ALinkIsChosenBeforeTextAndTheSmallestObjectWithinItsMarginOtherwise)
{
    // On the start of "Total", which a link covers: the link.
    ASSERT_TRUE(SelectAt(80, 705));
    ASSERT_TRUE(m_reader->Content()->HasSelectedLink());
    EXPECT_EQ(m_reader->Content()->SelectedLink()->Uri, QStringLiteral("https://example.org/a"));
    EXPECT_FALSE(m_reader->Content()->HasSelectedContent());
    ASSERT_TRUE(FirstPage()->Frame().has_value());
    EXPECT_FALSE(FirstPage()->Frame()->Resizable);
    // The frame is in view units: the link's left edge at 60 points is 80 units. The text's own
    // edge at 72 points would give 96, so this also shows whose frame it is.
    EXPECT_NEAR(FirstPage()->Frame()->Left, 60 * k, 0.5);
    // A selected link counts as a selected item for the marks too, which is what lets the mark
    // commands act on it.
    EXPECT_TRUE(m_reader->Marks()->HasSelectedItem());

    // Further right on the text: the text object, whose commands can run now.
    ASSERT_TRUE(SelectAt(115, 705));
    ASSERT_TRUE(m_reader->Content()->IsTextContentSelected());
    EXPECT_FALSE(m_reader->Content()->HasSelectedLink());
    EXPECT_EQ(m_reader->Content()->SelectedContent()->Text.trimmed(), QStringLiteral("Total"));
    EXPECT_TRUE(ContentCommand("editContentTextCommand")->CanExecute());
    EXPECT_FALSE(ContentCommand("replaceContentImageCommand")->CanExecute());

    // 1.5 points left of the picture still takes it; the black rectangle, a path, is never chosen.
    ASSERT_TRUE(SelectAt(vellix::testing::PictureLeft - 1.5, 330));
    // The press is at x = 298.5, outside the picture's box, which starts at 300.
    EXPECT_TRUE(m_reader->Content()->IsImageContentSelected());
    EXPECT_TRUE(ContentCommand("replaceContentImageCommand")->CanExecute());
    // The centre of the 40 x 20 rectangle at (400, 100). The press finds nothing, and it also
    // clears the picture selected just before, as the next two checks show.
    EXPECT_FALSE(SelectAt(420, 110));
    EXPECT_FALSE(m_reader->Marks()->HasSelectedItem());
    EXPECT_FALSE(FirstPage()->Frame().has_value());

    // Leaving the mode drops the selection with its frame.
    ASSERT_TRUE(SelectAt(115, 705));
    m_reader->Content()->SetIsEditingContent(false);
    EXPECT_FALSE(m_reader->Content()->HasSelectedContent());
    EXPECT_FALSE(FirstPage()->Frame().has_value());
    // Selecting, missing and leaving the mode are not edits, so the history still holds only its
    // first entry.
    EXPECT_EQ(Changes(), 1);
}

TEST_F(ContentControllerWorkerTest, RetypedTextIsWhatPdftotextReadsAndUndoBringsTheOldTextBack)
{
    ASSERT_TRUE(SelectAt(115, 705));
    // The answer has to be queued before the command runs, because the prompt is answered while
    // the call is awaited.
    m_dialogs->PromptAnswers.push_back(QStringLiteral("  Grand total  "));
    AwaitInTest(m_reader->Content()->EditContentTextAsync());
    ASSERT_EQ(m_dialogs->Asked.size(), 1U);
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Edit text"));
    // The prompt starts from the object's present text.
    EXPECT_EQ(m_dialogs->Asked.front().Texts, QStringList {QStringLiteral("Total")});
    EXPECT_EQ(Changes(), 2) << Notices().join(u'\n').toStdString();
    EXPECT_FALSE(m_reader->Content()->HasSelectedContent())
        << "the object numbering may change, so nothing is reselected";
    EXPECT_TRUE(PageText().contains(QStringLiteral("Grand total"))) << PageText().toStdString();

    AwaitInTest(m_reader->Editing()->StepAsync(true));
    // The search is case-sensitive: "Grand total" has a small t, so a capital "Total" can only be
    // the old text.
    EXPECT_TRUE(PageText().contains(QStringLiteral("Total")));
    EXPECT_FALSE(PageText().contains(QStringLiteral("Grand"))) << PageText().toStdString();
}

TEST_F(ContentControllerWorkerTest, BlankTextChangesNothingAndTextTheFontCannotWriteIsRefusedWithAWarning)
{
    ASSERT_TRUE(SelectAt(115, 705));
    // A copy, so that both calls below work on the same object whatever happens to the selection.
    const quorin::pdfengine::PdfContentObject text = *m_reader->Content()->SelectedContent();
    // Blank text returns false silently, while the unwritable text further down returns false with
    // a notice; the caller cannot tell the two apart by the result.
    EXPECT_FALSE(AwaitInTest(m_reader->Content()->SetContentTextAsync(FirstPage(), text, QStringLiteral("   "))));
    EXPECT_TRUE(Notices().isEmpty());
    EXPECT_FALSE(AwaitInTest(m_reader->Content()->SetContentTextAsync(FirstPage(), text, QStringLiteral("合計"))));
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_TRUE(Notices().front().startsWith(QStringLiteral("The document's font cannot write this text | Helvetica")))
        << Notices().front().toStdString();
    EXPECT_EQ(Changes(), 1);
    EXPECT_TRUE(PageText().contains(QStringLiteral("Total")));
}

TEST_F(ContentControllerWorkerTest, MovingAndDeletingAPictureChangeTheRender)
{
    // At x = 310 the move by 100 points leads to 410, beyond the picture's old right edge at 380.
    // Grey found there can then only come from the moved picture.
    const double inside = vellix::testing::PictureLeft + 10;
    ASSERT_TRUE(IsGrey(RenderedAt(inside, 330)));
    ASSERT_TRUE(SelectAt(inside, 330));
    // Less than one DIP in all is no move.
    EXPECT_FALSE(AwaitInTest(m_reader->Marks()->MoveSelectedMarkAsync(0.4, 0.4)));
    EXPECT_EQ(Changes(), 1);
    // The mark operations route to the selected object: 100 points right.
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->MoveSelectedMarkAsync(100 * k, 0)));
    EXPECT_EQ(Changes(), 2);
    EXPECT_FALSE(IsGrey(RenderedAt(inside, 330))) << "the old place is empty";
    EXPECT_TRUE(IsGrey(RenderedAt(inside + 100, 330)));

    // Selects afresh at the new place, so that the deletion below acts on the moved picture.
    ASSERT_TRUE(SelectAt(inside + 100, 330));
    ASSERT_TRUE(
        qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Marks()->Command("deleteMarkCommand"))->CanExecute());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->DeleteMarkAsync()));
    EXPECT_EQ(Changes(), 3);
    // White is the bare page, so the picture is gone and not merely covered by another colour.
    EXPECT_EQ(RenderedAt(inside + 100, 330), QColor(Qt::white));
    EXPECT_TRUE(PageText().contains(QStringLiteral("Total"))) << "the rest of the page stays";
}

TEST_F(ContentControllerWorkerTest, APictureIsReplacedUpToThirtyMebibytesAndALargerFileIsRefused)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&png, "PNG"));
    // Exactly the limit: a PNG followed by padding, which decoders skip after the image's end.
    QByteArray bytes = png.data();
    // The padding is the limit less the size of the PNG, which makes the file exactly as long as
    // the limit allows.
    bytes.append(QByteArray(lumivelle::content::ContentController::MaxReplacementImageBytes - bytes.size(), '\0'));
    const QString atLimit = m_dir.filePath(QStringLiteral("at-limit.png"));
    const QString tooLarge = m_dir.filePath(QStringLiteral("too-large.png"));
    // The second value is the number of extra bytes: 0 keeps the file at the limit, 1 takes it
    // just over. The pair tests both sides of the boundary.
    for (const auto &[path, extra] : {std::pair {atLimit, 0}, std::pair {tooLarge, 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.write(QByteArray(extra, '\0'));
    }

    ASSERT_TRUE(SelectAt(330, 330));
    m_dialogs->OpenFilesAnswers.push_back({tooLarge});
    AwaitInTest(m_reader->Content()->ReplaceContentImageAsync());
    ASSERT_EQ(m_dialogs->Asked.size(), 1U);
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Choose the new picture"));
    EXPECT_EQ(m_dialogs->Asked.front().Filters->front().Patterns.size(), 6);
    // Comparing the whole list also shows that the refusal was reported once only.
    EXPECT_EQ(
        Notices(), QStringList {QStringLiteral("The change could not be made | Choose a picture smaller than 30 MB.")});
    EXPECT_EQ(Changes(), 1);
    EXPECT_TRUE(m_reader->Content()->IsImageContentSelected()) << "a refused file keeps the selection";

    // Works without a new SelectAt because the refused file left the picture selected.
    ASSERT_TRUE(AwaitInTest(m_reader->Content()->ReplaceContentImageWithAsync(atLimit)))
        << Notices().join(u'\n').toStdString();
    EXPECT_EQ(Changes(), 2);
    const QColor replaced = RenderedAt(330, 330);
    // The old grey has red near 128 and fails here; white would pass this check but fail the next
    // one on green.
    EXPECT_GT(replaced.red(), 200);
    EXPECT_LT(replaced.green(), 60);

    // A file that vanished is reported, and nothing changes.
    ASSERT_TRUE(SelectAt(330, 330));
    EXPECT_FALSE(
        AwaitInTest(m_reader->Content()->ReplaceContentImageWithAsync(m_dir.filePath(QStringLiteral("gone.png")))));
    EXPECT_EQ(Changes(), 2);
    // Looks at the last notice because the one about the large file is still in the list.
    EXPECT_TRUE(Notices().last().startsWith(QStringLiteral("The change could not be made |")));
}

TEST_F(ContentControllerWorkerTest, TheLinkToolAddsACompletedAddressAndALinkIsRemovedAgain)
{
    m_reader->Marks()->UseTool(MarkTool::Link);
    // Takes the corners in PDF points and hands them to the marks controller as a finished drag,
    // with the same conversion as SelectAt.
    const auto drag = [this](double x0, double y0, double x1, double y1) {
        return AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
            FirstPage(), MarkTool::Link, {QPointF(x0 * k, (792 - y0) * k), QPointF(x1 * k, (792 - y1) * k)}));
    };
    // 3 by 50 points is a slip: the user learns how to draw a link, and nobody is asked for an address.
    EXPECT_FALSE(drag(300, 500, 303, 550));
    EXPECT_EQ(Notices(), QStringList {QStringLiteral("Add link | Drag over the area the link should cover.")});
    EXPECT_TRUE(m_dialogs->Asked.empty());
    // The untouched prompt adds nothing.
    m_dialogs->PromptAnswers.push_back(QStringLiteral("https://"));
    // The area of 100 by 30 points is large enough, so it is the unchanged address that stops the
    // link.
    EXPECT_FALSE(drag(300, 500, 400, 530));
    ASSERT_EQ(m_dialogs->Asked.size(), 1U);
    EXPECT_EQ(m_dialogs->Asked.front().Texts, QStringList {QStringLiteral("https://")});

    m_dialogs->PromptAnswers.push_back(QStringLiteral("example.com/docs"));
    ASSERT_TRUE(drag(400, 530, 300, 500)) << Notices().join(u'\n').toStdString();
    // The slip and the untouched prompt left no entry; this is the first edit.
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(Uris(WorkingCopy()),
        (QStringList {QStringLiteral("file:///tmp/run.desktop"), QStringLiteral("https://example.com/docs"),
            QStringLiteral("https://example.org/a")}));

    // Selected in content editing, the first link goes with the delete command.
    m_reader->Marks()->UseTool(MarkTool::Link);
    // Choosing the Link tool while it is active switches back to Select.
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    // The point lies on the link and on the text "Total", and the link wins, so the deletion below
    // removes the link.
    ASSERT_TRUE(SelectAt(75, 700));
    ASSERT_TRUE(m_reader->Content()->HasSelectedLink());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->DeleteMarkAsync()));
    EXPECT_EQ(Uris(WorkingCopy()),
        (QStringList {QStringLiteral("file:///tmp/run.desktop"), QStringLiteral("https://example.com/docs")}));
}

TEST_F(ContentControllerWorkerTest, AWebLinkOpensAtOnceAndAnyOtherAddressOnlyAfterTheUserAgreed)
{
    m_reader->Content()->SetIsEditingContent(false);
    // The point (450, 450) lies in neither link, and false tells that there was nothing to follow.
    EXPECT_FALSE(AwaitInTest(m_reader->Content()->FollowLinkAtAsync(FirstPage(), 450 * k, (792 - 450) * k)));
    EXPECT_TRUE(AwaitInTest(m_reader->Content()->FollowLinkAtAsync(FirstPage(), 75 * k, (792 - 700) * k)));
    EXPECT_EQ(m_opened, QStringList {QStringLiteral("https://example.org/a")});
    EXPECT_TRUE(m_dialogs->Asked.empty());

    // The file link: the user is asked, with the address as the document wrote it, and declines.
    m_dialogs->ConfirmAnswers.push_back(false);
    // True although the user declines: the result tells that a link was hit, not that it was
    // opened. OpenLinkAsync, in the next test, returns false for a declined address.
    EXPECT_TRUE(AwaitInTest(m_reader->Content()->FollowLinkAtAsync(FirstPage(), 100 * k, (792 - 210) * k)));
    ASSERT_EQ(m_dialogs->AskedKinds(), std::vector {DialogKind::Confirm});
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Open this link?"));
    EXPECT_TRUE(m_dialogs->Asked.front().Message.contains(QStringLiteral("\nfile:///tmp/run.desktop\n")));
    EXPECT_EQ(m_opened.size(), 1) << "declined: nothing was opened";

    // The earlier refusal is not remembered; the same link can be followed again and opens once
    // the user agrees.
    m_dialogs->ConfirmAnswers.push_back(true);
    EXPECT_TRUE(AwaitInTest(m_reader->Content()->FollowLinkAtAsync(FirstPage(), 100 * k, (792 - 210) * k)));
    EXPECT_EQ(m_opened.last(), QStringLiteral("file:///tmp/run.desktop"));
}

TEST_F(ContentControllerWorkerTest, DocumentAddressesOfEveryKindAreAskedAboutUnlessTheyAreWebOrEmail)
{
    // Asks stands for two expectations, a question and no opening, because every question in the
    // loop is declined.
    struct Case {
        const char *Name;
        const char *Uri;
        bool Asks;
    };
    const Case cases[] = {
        {"Https", "https://example.org/", false},
        {"Mailto", "mailto:ana@example.com", false},
        {"Script", "javascript:alert(1)", true},
        {"Share", "smb://host/share/tool", true},
        {"Relative", "setup.sh", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_dialogs->Asked.clear();
        m_opened.clear();
        // Queued for every case, even those that should not ask, so that an unexpected question is
        // declined and shows up in the checks. An unused answer is cleared at the end of the
        // round, or it would pile up for the next case.
        m_dialogs->ConfirmAnswers.push_back(false);
        PdfLinkInfo link;
        link.Uri = QString::fromLatin1(c.Uri);
        const bool opened = AwaitInTest(m_reader->Content()->OpenLinkAsync(link));
        EXPECT_EQ(m_dialogs->Asked.size(), c.Asks ? 1U : 0U);
        EXPECT_EQ(opened, !c.Asks);
        EXPECT_EQ(m_opened.size(), c.Asks ? 0 : 1);
        m_dialogs->ConfirmAnswers.clear();
    }
    // A link to a page goes there, asking nothing.
    PdfLinkInfo inside;
    inside.TargetPage = 0;
    // False because no address was opened.
    EXPECT_FALSE(AwaitInTest(m_reader->Content()->OpenLinkAsync(inside)));
}

} // namespace
