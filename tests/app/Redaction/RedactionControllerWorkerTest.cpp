// Redaction over a real worker process on real files: every occurrence of a word marked, applied and
// saved leaves no trace that pdftotext or an uncompressed qpdf copy could show, with black boxes where the
// word was; undo brings the marks back; the refusals and the signed-document warning; and a marking that
// cannot cover every place at once says so and, once applied, marks the rest.

#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Redaction/RedactionController.h"
#include "app/Tabs/TabsController.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::ui::shell::NotificationItem;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// Helpers for redaction tests that run against a worker process and files in m_dir. An edit puts a
// new tab view model in the place of the old one, so the helpers and tests ask m_reader for the
// selected document again after a change instead of keeping the pointer they opened.
class RedactionControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    // The returned pointer stands for the document up to its first edit. If opening fails, the
    // reader's errors are printed with the failure, and the caller still has to check for null
    // before going on.
    PdfTabViewModel *Open(const QString &path)
    {
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        EXPECT_NE(tab, nullptr) << Errors().join(u'\n').toStdString();
        return tab;
    }

    // The newest notice.
    [[nodiscard]] const NotificationItem *Last() const
    {
        // The list has the newest notice at the front. Null means that no notice has been shown,
        // which one test relies on to prove that nothing happened.
        const auto items = m_app->Shell->Notifications()->Items();
        return items.isEmpty() ? nullptr : items.front();
    }

    // Presses the notice's button, agrees to apply the marks, and waits until the selected document's edit
    // history holds entries entries and no error was reported.
    void GoOnWith(const NotificationItem &notice, int entries)
    {
        // The answer has to be queued before the command runs, because the confirmation is asked
        // while the command is under way.
        m_dialogs->ConfirmAnswers.push_back(true);
        // The command is called by its slot name, as a button would do it, and the work goes on
        // after this call returns; that is why the wait below is needed.
        QMetaObject::invokeMethod(notice.Actions().front().Command, "execute", Qt::DirectConnection);
        // Both conditions count: the history can reach its length while the reader is still busy
        // with the rest of the change. The entries include the state the document was opened or
        // saved in, so a fresh document has 1. An ASSERT here leaves just this helper, so callers
        // check HasFatalFailure before they go on.
        ASSERT_TRUE(vellix::testing::RunUntil(
            [&] { return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == entries; }, 60000))
            << Errors().join(u'\n').toStdString();
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    }

    // The redaction marks of the selected tab's document, read from the worker.
    [[nodiscard]] std::vector<PdfMark> Redactions() const
    {
        PdfTabViewModel *tab = m_reader->SelectedDocument();
        std::vector<PdfMark> found;
        // Pages count from 0 here and in PdfMark::Page, while the command line tools count from 1.
        for (int page = 0; page < tab->PageCount(); ++page) {
            for (PdfMark &mark : AwaitInTest(tab->Document().GetMarksAsync(page))) {
                // A page may carry marks of other kinds as well, such as comments, which must not
                // be counted.
                if (mark.Kind == PdfMarkKind::Redact) {
                    found.push_back(std::move(mark));
                }
            }
        }
        return found;
    }

    // The text of all pages as pdftotext reads it from the file on disk, not from the reader's
    // state. Pages are separated by form feeds, so section(u'\f', n, n) is the text of page n,
    // counted from 0.
    [[nodiscard]] QString Text(const QString &path) const
    {
        const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_EQ(text.ExitCode, 0);
        return text.Output;
    }
};

TEST_F(RedactionControllerWorkerTest, EveryOccurrenceMarkedAppliedAndSavedLeavesNoTraceAndBlackBoxes)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString word = QStringLiteral("Seward");
    // Fixes the starting count, so that the 0 found after applying means something was removed,
    // and the 8 found after undo means all of it came back.
    ASSERT_EQ(Text(manual).count(word, Qt::CaseInsensitive), 8);
    PdfTabViewModel *tab = Open(manual);
    ASSERT_NE(tab, nullptr);

    // The spaces and the odd letter case are deliberate: the answer must be trimmed and matched
    // without regard to case to find the 8 occurrences.
    m_dialogs->PromptAnswers.push_back(QStringLiteral("  seWARD "));
    AwaitInTest(m_reader->Redaction()->RedactTextAsync());
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    const std::vector<PdfMark> marks = Redactions();
    // At least 8 and not exactly 8, because a hit that runs over a line end is covered by more
    // than one rectangle.
    ASSERT_GE(marks.size(), 8U) << "one mark per hit rectangle, in any case";
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2) << "all marks are one change";
    EXPECT_EQ(Last()->Title(), QStringLiteral("%1 places marked").arg(marks.size()));
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Mark text for redaction"));

    // Picks the tool for drawing redaction areas, so that the check further down can show that
    // applying goes back to the Select tool.
    m_reader->Marks()->UseTool(MarkTool::Redact);
    m_dialogs->ConfirmAnswers.push_back(true);
    // Takes the selected document and not tab, which marking has replaced.
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    EXPECT_TRUE(m_dialogs->Asked.back().Message.startsWith(
        QStringLiteral("The content under %1 marked areas on ").arg(marks.size())))
        << m_dialogs->Asked.back().Message.toStdString();
    EXPECT_FALSE(m_dialogs->Asked.back().Message.contains(QStringLiteral("signed")));
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    EXPECT_EQ(Last()->Title(), QStringLiteral("%1 areas redacted").arg(marks.size()));
    EXPECT_TRUE(Redactions().empty()) << "applying consumes the marks";
    // The word is gone from the working copy as soon as the marks are applied, before anything is
    // saved.
    EXPECT_EQ(Text(m_reader->SelectedDocument()->WorkingPath()).count(word, Qt::CaseInsensitive), 0);

    // Undo brings marks and text back; redo removes them again.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    // Applying is one history step that covers both the marks and the page content, so a single
    // undo has to restore the two together.
    EXPECT_EQ(Redactions().size(), marks.size());
    EXPECT_EQ(Text(m_reader->SelectedDocument()->WorkingPath()).count(word, Qt::CaseInsensitive), 8);
    AwaitInTest(m_reader->Editing()->StepAsync(false));
    ASSERT_TRUE(Redactions().empty());

    const QString saved = m_dir.filePath(QStringLiteral("redacted.pdf"));
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveAsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(Text(saved).count(word, Qt::CaseInsensitive), 0);
    // Pages without a mark keep their text as it was.
    int unmarked = 0;
    // Finds the first page without a mark. With marks on pages 0 and 1, say, the loop stops at 2,
    // and that page's text is compared with the original.
    while (std::any_of(marks.begin(), marks.end(), [unmarked](const PdfMark &mark) { return mark.Page == unmarked; })) {
        ++unmarked;
    }
    EXPECT_EQ(Text(saved).section(u'\f', unmarked, unmarked), Text(manual).section(u'\f', unmarked, unmarked));
    const QString qdf = m_dir.filePath(QStringLiteral("redacted-qdf.pdf"));
    // The qdf form writes the streams uncompressed, and without object streams the other objects
    // stand in the file as plain bytes too. The search below can then see what pdftotext does not
    // show. qpdf ends with 3 when it has warnings, so asking for 0 also demands a file it finds
    // nothing wrong with.
    const ProgramResult expanded = RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), saved, qdf});
    ASSERT_EQ(expanded.ExitCode, 0) << expanded.Output.toStdString();
    QFile expandedFile(qdf);
    ASSERT_TRUE(expandedFile.open(QIODevice::ReadOnly));
    // Lower case on both sides catches the word in whatever case it was written.
    EXPECT_FALSE(expandedFile.readAll().toLower().contains("seward"));

    // Each marked place renders black.
    for (const PdfMark &mark : marks) {
        const QString stem = m_dir.filePath(QStringLiteral("page%1").arg(mark.Page));
        const QString page = QString::number(mark.Page + 1);
        // At 72 dots per inch one pixel is one point, so mark coordinates can be used as pixels
        // without scaling. With -singlefile the image is named stem.png, with no page number
        // added.
        const ProgramResult rendered = RunProgram(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
                QStringLiteral("-singlefile"), QStringLiteral("-png"), saved, stem});
        ASSERT_EQ(rendered.ExitCode, 0) << rendered.Output.toStdString();
        const QImage image(stem + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        // PDF measures up from the bottom edge and the image down from the top, so y is flipped.
        // On a page 792 high, a mark from 700 to 712 has its centre at 792 - 706 = 86.
        const QPoint centre(static_cast<int>((mark.Left + mark.Right) / 2),
            static_cast<int>(image.height() - (mark.Bottom + mark.Top) / 2));
        // Gray runs from 0 for black to 255 for white; the margin up to 40 leaves room for how the
        // box is rendered.
        EXPECT_LT(qGray(image.pixel(centre)), 40) << "page " << mark.Page + 1;
    }
}

TEST_F(RedactionControllerWorkerTest, NothingToMarkOrApplyChangesNothingAndADeclinedApplyKeepsTheMarks)
{
    PdfTabViewModel *tab = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("plain.pdf"),
        vellix::testing::TextPdf({vellix::testing::TextPage({QStringLiteral("Alpha beta")})})));
    ASSERT_NE(tab, nullptr);

    // A blank answer, then a cancelled prompt, do nothing.
    m_dialogs->PromptAnswers = {QStringLiteral("   "), std::nullopt};
    // The two calls take the two queued answers in order, first the blank text and then the
    // cancelled prompt.
    AwaitInTest(m_reader->Redaction()->RedactTextAsync());
    AwaitInTest(m_reader->Redaction()->RedactTextAsync());
    EXPECT_EQ(Last(), nullptr);

    // No hit is not an error: the call returns 0 and says so in a notice, with the text as it was
    // given.
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("gamma"))), 0);
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->Title(), QStringLiteral("Nothing to redact"));
    EXPECT_EQ(Last()->Message(), QStringLiteral("\"gamma\" does not occur in this document."));

    // Without marks the apply is refused before the confirmation, so the dialogs asked so far are
    // still the two prompts.
    EXPECT_FALSE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(Last()->Message(), QStringLiteral("Mark areas first: draw boxes with Mark area, or use Mark text."));
    EXPECT_EQ(m_dialogs->AskedKinds(), (std::vector {DialogKind::Prompt, DialogKind::Prompt}))
        << "no confirmation without marks";

    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(
                  m_reader->SelectedDocument(), QStringLiteral("BETA"))),
        1);
    // Declining returns false and leaves the mark in place. The history stays at 2, the opened
    // state and the marking, so the refusal adds no step.
    m_dialogs->ConfirmAnswers.push_back(false);
    EXPECT_FALSE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(Redactions().size(), 1U);
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(RedactionControllerWorkerTest, ApplyingOnASignedDocumentWarnsThatTheSignaturesBreak)
{
    // In this one-page file the added objects start at number 6, so 6 0 R is the signature field
    // below. Its /Contents holds a few bytes and no real signature; a signature field with a value
    // is enough to bring the warning.
    const QByteArray catalog = "/AcroForm << /Fields [ 6 0 R ] /SigFlags 3 >>";
    const std::vector<QByteArray> fields {
        "<< /FT /Sig /T (signed) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
        "/ByteRange [0 10 20 10] /Contents <3082000102> >> /Rect [0 0 0 0] /Subtype /Widget >>",
    };
    PdfTabViewModel *tab = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("signed.pdf"),
        vellix::testing::TextPdf(
            {vellix::testing::TextPage({QStringLiteral("Secret number 4711")})}, catalog, fields)));
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("4711"))), 1);
    // The answer is no because the test is about the question itself, and the mark must still be
    // there afterwards.
    m_dialogs->ConfirmAnswers.push_back(false);
    EXPECT_FALSE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    // The start of the message carries the number of marked areas, so the comparison covers the
    // end, from the page count on. The sentence about signatures comes last; the first test checks
    // that it is absent for an unsigned document.
    EXPECT_TRUE(m_dialogs->Asked.back().Message.endsWith(QStringLiteral(
        " on 1 page is removed for good and replaced by black boxes: text, pictures and drawings there "
        "cannot be recovered from the saved file. Text that shares a line with a removed part stays "
        "visible, as a picture.\n\nWhere the marked text also occurs outside the pages (bookmark titles, "
        "document properties, comments, form field values) it is replaced there too, and XMP metadata "
        "that holds it is removed.\n\nThis document is signed: its signatures will no longer be valid.")))
        << m_dialogs->Asked.back().Message.toStdString();
    EXPECT_EQ(
        m_dialogs->Asked.back().Texts, (QStringList {QStringLiteral("Remove for good"), QStringLiteral("Cancel")}));
    EXPECT_EQ(Redactions().size(), 1U);
}

TEST_F(RedactionControllerWorkerTest, ATurnedAndCroppedPageLosesTheWordAndKeepsItsOtherLines)
{
    vellix::testing::TextPage page({QStringLiteral("Account 4711 of Jane"), QStringLiteral("Public line")});
    // With a quarter turn and a crop box that does not start at 0,0, the page as shown and the
    // page's own coordinates differ in direction and origin. An area placed without allowing for
    // both would cover the wrong spot and leave the number readable.
    page.Rotate = 90;
    page.PageExtra = "/CropBox [20 30 600 780]";
    PdfTabViewModel *tab
        = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("turned.pdf"), vellix::testing::TextPdf({page})));
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("4711"))), 1);
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    const QString text = Text(m_reader->SelectedDocument()->WorkingPath());
    EXPECT_FALSE(text.contains(QStringLiteral("4711"))) << text.toStdString();
    // This line shares nothing with the marked word, so it must still be there as text. Text on
    // the same line as a removed part may stay as a picture instead, so the rest of the first line
    // is not checked here.
    EXPECT_TRUE(text.contains(QStringLiteral("Public line"))) << text.toStdString();
}

// A page of 3-point text with count occurrences of "zq", a hundred to a line.
QByteArray DenseContent(int count)
{
    // Text starts at 20,770 and moves down 3.6 points a line. For a count of 450 the loop writes
    // four lines of 100 and a last one of min(100, 450 - 400) = 50.
    QByteArray content = "BT /F1 3 Tf 3.6 TL 20 770 Td\n";
    for (int written = 0; written < count; written += 100) {
        content += "(" + QByteArray("zq ").repeated(std::min(100, count - written)) + ") Tj T*\n";
    }
    return content + "ET";
}

// Builds a PDF with one page for each count. The objects are numbered by their place in the
// vector, starting at 1: catalog, page tree and font are 1 to 3, then page i is 4 + 2i and its
// content 5 + 2i. Three pages thus take the numbers 4 to 9. Adding an object before the pages
// would shift all of these references.
QByteArray DensePdf(const std::vector<int> &counts)
{
    QByteArray kids;
    std::vector<QByteArray> objects {"<< /Type /Catalog /Pages 2 0 R >>", {},
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const QByteArray content = DenseContent(counts[i]);
        kids += QByteArray::number(static_cast<qulonglong>(4 + 2 * i)) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents "
            + QByteArray::number(static_cast<qulonglong>(5 + 2 * i)) + " 0 R >>");
        objects.push_back(
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // The page tree got an empty place at the start to hold number 2, and is filled in now that
    // the list of pages is known.
    objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count "
        + QByteArray::number(static_cast<qulonglong>(counts.size())) + " >>";
    return vellix::testing::BuildPdf(objects);
}

TEST_F(RedactionControllerWorkerTest, AMarkingCutShortByTheMarkLimitSaysSoAndMarksTheRestOnceApplied)
{
    // 1,350 places, more than one change can carry: the marks stop at a whole page.
    PdfTabViewModel *tab
        = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("dense.pdf"), DensePdf({450, 450, 450})));
    ASSERT_NE(tab, nullptr);
    // Two pages make 900 marks and the third would make 1,350, which is too many, so it is left
    // out whole rather than marked in part.
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("zq"))), 900);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    const NotificationItem *partial = Last();
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->IsWarning());
    EXPECT_EQ(partial->Title(), QStringLiteral("900 places marked, more remain"));
    EXPECT_TRUE(
        partial->Message().startsWith(QStringLiteral("\"zq\" occurs in more places than one marking can cover")));
    ASSERT_EQ(partial->Actions().size(), 1U);
    EXPECT_EQ(partial->Actions().front().Text, QStringLiteral("Apply and mark again"));
    const std::vector<PdfMark> first = Redactions();
    EXPECT_EQ(first.size(), 900U);
    EXPECT_TRUE(std::none_of(first.begin(), first.end(), [](const PdfMark &mark) { return mark.Page == 2; }));

    // The four entries are the opened state, the first marking, the apply and the second marking.
    // The button thus leads to two changes after the confirmation.
    GoOnWith(*partial, 4);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(m_dialogs->Asked.back().Title, QStringLiteral("Apply redactions?"));
    EXPECT_TRUE(Last()->IsInfo());
    // What was left fits into one marking, so this notice is plain information and no warning.
    EXPECT_EQ(Last()->Title(), QStringLiteral("450 places marked"));
    const std::vector<PdfMark> rest = Redactions();
    EXPECT_EQ(rest.size(), 450U);
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](const PdfMark &mark) { return mark.Page == 2; }));
    const QString text = Text(m_reader->SelectedDocument()->WorkingPath());
    EXPECT_FALSE(text.section(u'\f', 0, 1).contains(QStringLiteral("zq")));
    // The third page is marked again but not applied, so its 450 words are still in the text.
    EXPECT_EQ(text.count(QStringLiteral("zq")), 450);
}

// A page naming "Falcon", with a comment that says it too.
vellix::testing::TextPage FalconPage()
{
    vellix::testing::TextPage page(QStringList {QStringLiteral("Project Falcon")});
    // The comment is written straight into the page's dictionary, so it needs no object number of
    // its own and the numbers of added objects do not move.
    page.PageExtra = "/Annots [<< /Type /Annot /Subtype /Text /Rect [500 500 520 520] /Contents (Ask Falcon) >>]";
    return page;
}

// A word broken by a hyphen at a line end is marked whole and gone once applied. After applying, the document
// is searched again: a text that can still be found is named with the places that hold it instead of a
// success (here the pages one marking could not cover); one replaced everywhere, outside the pages too
// (bookmarks, properties, comments), gives the success.
TEST_F(RedactionControllerWorkerTest, AppliedRedactionsAreCheckedAndWhereATextRemainsIsNamed)
{
    const QByteArray hyphenated = vellix::testing::TextPdf({vellix::testing::TextPage(
        QStringList {QStringLiteral("Alpha begins the pat-"), QStringLiteral("tern and one more pattern")})});
    PdfTabViewModel *tab = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("hyphen.pdf"), hyphenated));
    ASSERT_NE(tab, nullptr);
    // The broken word takes one rectangle on each of its two lines and the whole word one more,
    // which makes 3.
    EXPECT_GE(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("pattern"))), 3);
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    EXPECT_TRUE(Last()->Title().endsWith(QStringLiteral("areas redacted"))) << Last()->Title().toStdString();
    QString text = Text(m_reader->SelectedDocument()->WorkingPath());
    text.remove(QStringLiteral("-\n"));
    // Looks for "pat" and not the full word, so that a first half left behind at the line end
    // would be noticed too.
    EXPECT_FALSE(text.contains(QStringLiteral("pat"))) << text.toStdString();

    // Places one marking could not cover are named.
    PdfTabViewModel *dense
        = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("dense.pdf"), DensePdf({550, 550})));
    ASSERT_NE(dense, nullptr);
    // One page of 550 fits, but both together would be 1,100, so the second page stays unmarked.
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(dense, QStringLiteral("zq"))), 550);
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    // The apply itself succeeded and returned true; that the word is still on the second page
    // shows in the notice alone.
    EXPECT_TRUE(Last()->IsWarning());
    EXPECT_EQ(Last()->Title(), QStringLiteral("Redaction incomplete"));
    EXPECT_EQ(Last()->Message(),
        QStringLiteral("\"zq\" can still be found on the pages.\nRemove it there (mark what "
                       "is left on the pages and apply again) before you share a copy."));

    // The bookmark, the title and the comment lose the word with it: the check finds nothing left.
    PdfTabViewModel *falcon = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("falcon.pdf"),
        vellix::testing::TextPdf({FalconPage()}, "/Outlines 6 0 R",
            {"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
                "<< /Title (Falcon chapter) /Parent 6 0 R /Dest [4 0 R /Fit] >>", "<< /Title (Falcon plans) >>"},
            "/Info 8 0 R")));
    ASSERT_NE(falcon, nullptr);
    // The count covers the text on the page. The bookmark, the document title and the comment hold
    // the word as well but get no mark, and applying has to replace it there by itself.
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(falcon, QStringLiteral("Falcon"))), 1);
    m_dialogs->ConfirmAnswers.push_back(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Redaction()->ApplyRedactionsAsync(m_reader->SelectedDocument())));
    EXPECT_TRUE(m_dialogs->Asked.back().Message.contains(QStringLiteral("it is replaced there too")));
    EXPECT_EQ(Last()->Title(), QStringLiteral("1 area redacted"));
    const QString working = m_reader->SelectedDocument()->WorkingPath();
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {working});
    // The six letters of the word become five blocks, so the replacement does not follow the
    // word's length. The rest of the title stays.
    static const QRegularExpression title(QStringLiteral("Title:\\s+\u2588\u2588\u2588\u2588\u2588 plans\n"));
    EXPECT_TRUE(info.Output.contains(title)) << info.Output.toStdString();
    const QString qdf = m_dir.filePath(QStringLiteral("falcon-qdf.pdf"));
    // pdftotext does not show bookmarks or document properties, so the whole file is searched in
    // its expanded form.
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"),
                  {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), working, qdf})
                  .ExitCode,
        0);
    QFile expanded(qdf);
    ASSERT_TRUE(expanded.open(QIODevice::ReadOnly));
    EXPECT_FALSE(expanded.readAll().toLower().contains("falcon"));
}

// Each notice goes on with its own marking, also after its document was saved under a new name (which
// starts a new edit history), and leaves the other document's marks alone.
TEST_F(RedactionControllerWorkerTest, AnUnfinishedMarkingGoesOnAfterASaveAsAndEachNoticeWithItsOwnDocument)
{
    // Both files have the same bytes and the same word is marked in them, so nothing but the
    // document itself can tell the two markings apart.
    const QByteArray dense = DensePdf({550, 550});
    PdfTabViewModel *first = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("first.pdf"), dense));
    PdfTabViewModel *second = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("second.pdf"), dense));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(first, QStringLiteral("zq"))), 550);
    const NotificationItem *firstNotice = Last();
    ASSERT_NE(firstNotice, nullptr);
    ASSERT_EQ(firstNotice->Actions().size(), 1U);
    // Marking replaced the tab that first points to, but the new one stands at the same place in
    // the row.
    PdfTabViewModel *marked = m_reader->Tabs().front();
    EXPECT_EQ(
        AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(m_reader->Tabs().back(), QStringLiteral("zq"))),
        550);
    ASSERT_NE(Last(), firstNotice);
    ASSERT_EQ(Last()->Actions().size(), 1U);
    // Two separate commands, so pressing one button cannot go on with the other document's
    // marking.
    EXPECT_NE(Last()->Actions().front().Command, firstNotice->Actions().front().Command);

    const QString saved = m_dir.filePath(QStringLiteral("first-saved.pdf"));
    // Saving gives the marked document a new path and a new history. The first notice was made
    // before that and must still find its document.
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveToAsync(marked, saved))) << Errors().join(u'\n').toStdString();
    ASSERT_EQ(m_reader->SelectedDocument()->Path(), saved);
    ASSERT_EQ(m_reader->SelectedDocument()->History().Count(), 1) << "a save starts a new history";

    // Three entries and not four as in the test above: the save made the marked state the first
    // entry, then come the apply and the second marking.
    GoOnWith(*firstNotice, 3);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(m_reader->SelectedDocument()->Path(), saved);
    EXPECT_EQ(Last()->Title(), QStringLiteral("550 places marked"));
    const std::vector<PdfMark> rest = Redactions();
    EXPECT_EQ(rest.size(), 550U);
    // The marks have moved on to the second page, since those on the first were consumed by the
    // apply.
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](const PdfMark &mark) { return mark.Page == 1; }));
    EXPECT_EQ(Text(m_reader->SelectedDocument()->WorkingPath()).count(QStringLiteral("zq")), 550);

    // The other document keeps its marks, unapplied.
    m_reader->SetSelectedDocument(m_reader->Tabs().back());
    const std::vector<PdfMark> other = Redactions();
    EXPECT_EQ(other.size(), 550U);
    EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](const PdfMark &mark) { return mark.Page == 0; }));
}

// The notice offers to go on only while its document is open: once it is closed, its button cannot be
// pressed.
TEST_F(RedactionControllerWorkerTest, ANoticeGoesOnOnlyWhileItsDocumentIsOpen)
{
    PdfTabViewModel *tab
        = Open(vellix::testing::WriteTestFile(m_dir, QStringLiteral("dense.pdf"), DensePdf({550, 550})));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(AwaitInTest(m_reader->Redaction()->MarkTextForRedactionAsync(tab, QStringLiteral("zq"))), 550);
    const NotificationItem *notice = Last();
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(notice->Actions().size(), 1U);
    // The command is kept to be asked again after the document is closed, when the notice's button
    // must no longer work.
    QObject *command = notice->Actions().front().Command;
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->property("canExecute").toBool());
    // The pointer's type is plain QObject, which does not declare this signal, so it is connected
    // by name.
    QSignalSpy changed(command, SIGNAL(CanExecuteChanged()));

    // Closing a document with unsaved changes asks what to do, so the answer must be queued before
    // the close.
    m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Secondary); // drop the marks
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return !m_reader->IsBusy(); }));
    AwaitInTest(
        m_reader->TabsFeature()->CloseAsync(m_reader->Tabs().front())); // the marks' tab replaced the opened one
    ASSERT_TRUE(m_reader->Tabs().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_FALSE(command->property("canExecute").toBool());
    // The state alone is not enough: the signal is what makes a button shown for the command look
    // again and turn itself off.
    EXPECT_GE(changed.count(), 1);
}

} // namespace
