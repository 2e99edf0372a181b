/*
 * Runs the organizer's page model against a real worker process and judges the PDFs it writes with
 * command line tools instead of the model's own account of them. A typical test puts source PDFs
 * into a temporary folder, adds them as cards, changes the cards, has the result written and
 * compares the pages that Check reads back. Dialog answers are queued in m_dialogs before the call
 * that will ask for them. Coroutines are run to their end with AwaitInTest, while thumbnails,
 * which arrive later on their own, are waited for with RunUntil. Several tests hash the sources
 * before and after, since the organizer must leave them unchanged.
 */
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using lumivelle::organizer::OrganizerPage;
using lumivelle::organizer::OrganizerPageViewModel;
using lumivelle::organizer::SplitMode;

namespace vellix::testing {

namespace {

// One page of a written file as the independent checkers see it.
struct CheckedPage {
    // Empty for a blank page, and also when pdftotext gave no section for the page.
    QString Text; // pdftotext, trimmed
    QString Size; // pdfinfo, "612 x 792"
    int Rotate = 0; // pdfinfo
};

// The organizer over a real worker process, with scripted dialogs; every written file is checked with
// qpdf, pdfinfo and pdftotext.
class OrganizerPageViewModelWorkerTest : public WorkerProcessTest
{
protected:
    static void SetUpTestSuite() { AddStringTables(); }

    // The order matters: the organizer is built from the context and the worker client, so the
    // base class and the app context are set up before it.
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        m_app = std::make_unique<AppTestContext>();
        // The context and the test share one dialog service, so a test can still queue answers and
        // read the questions asked after the organizer exists.
        m_app->Context->SetDialogs(m_dialogs);
        m_organizer = std::make_unique<OrganizerPageViewModel>(*m_app->Context, m_client, nullptr);
    }

    void TearDown() override
    {
        // The organizer is null when SetUp stopped before making it; the resets below do no harm
        // then.
        if (m_organizer) {
            AwaitInTest(m_organizer->ClearAsync());
            // No thumbnail render may still be on its way from the worker when the worker goes.
            EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails(); }));
        }
        // Taken down in the reverse order of SetUp: the organizer was given a reference to the
        // app's context, so it goes before the app, and both go before the base class ends its
        // part.
        m_organizer.reset();
        m_app.reset();
        WorkerProcessTest::TearDown();
    }

    // A PDF whose pages read the given texts, of size width x height points.
    QString TextFile(const QString &name, const QStringList &texts, double width = 612, double height = 792)
    {
        std::vector<TextPage> pages;
        for (const QString &text : texts) {
            TextPage page({text});
            page.Width = width;
            page.Height = height;
            pages.push_back(page);
        }
        return WriteTestFile(m_dir, name, TextPdf(pages));
    }

    // A failed assertion here leaves only this helper, not the test that called it, so the test
    // goes on with whatever cards there are.
    void Add(const QStringList &paths) { ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync(paths, false))); }

    // Positions count from 1 as on the cards, while the list counts from 0: Card(1) is At(0). The
    // pointer is borrowed from the list, so fetch it again after a step that may replace cards,
    // such as a page edit or an undo.
    [[nodiscard]] OrganizerPage *Card(int position) const { return m_organizer->Pages().At(position - 1).get(); }

    // Makes the selection exactly these 1-based positions: cards not named are deselected, and a
    // position without a card is silently ignored. The flags are set on the cards directly, so the
    // organizer is refreshed once at the end.
    void Select(std::initializer_list<int> positions)
    {
        for (const auto &card : m_organizer->Pages()) {
            card->SetIsSelected(std::find(positions.begin(), positions.end(), card->Position()) != positions.end());
        }
        m_organizer->Refresh();
    }

    [[nodiscard]] static QByteArray Hash(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened fails the test but does not stop it; the hash is then that
        // of no data.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Checks a written file with qpdf and reads every page with pdfinfo and pdftotext.
    [[nodiscard]] static std::vector<CheckedPage> Check(const QString &path)
    {
        // Only exit code 0 passes, so a file that qpdf reads with warnings fails as well.
        const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        const ProgramResult pages = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
        // Unreadable output gives 0 and thus an empty result, which is why tests assert the page
        // count before they index into it.
        const int count = pages.Output.trimmed().toInt();
        // Given a page range, pdfinfo prints numbered size and rotation lines for each page, which
        // the patterns below rely on; without one it prints a single line with no number.
        const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(count), path});
        // In content order, so that a turned watermark reads as one word.
        const ProgramResult text
            = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
        // pdftotext ends every page with a form feed, so three pages split into four pieces, the
        // last one empty. Only the first count pieces are used.
        const QStringList texts = text.Output.split(u'\f');
        std::vector<CheckedPage> checked(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            checked[static_cast<size_t>(i)].Text = i < texts.size() ? texts[i].trimmed() : QString();
        }
        // From "Page    1 size: 612 x 792 pts (letter)" this captures "1" and "612 x 792". The
        // multiline option lets ^ match at the start of each line instead of only at the start of
        // the output.
        const QRegularExpression size(
            QStringLiteral(R"(^Page\s+(\d+) size:\s+([\d.]+ x [\d.]+) pts)"), QRegularExpression::MultilineOption);
        for (auto match = size.globalMatch(info.Output); match.hasNext();) {
            const auto found = match.next();
            // pdfinfo counts pages from 1 and the vector from 0. A page number beyond the count
            // makes at() throw instead of writing past the end.
            checked.at(static_cast<size_t>(found.captured(1).toInt() - 1)).Size = found.captured(2);
        }
        const QRegularExpression rotate(
            QStringLiteral(R"(^Page\s+(\d+) rot:\s+(\d+))"), QRegularExpression::MultilineOption);
        for (auto match = rotate.globalMatch(info.Output); match.hasNext();) {
            const auto found = match.next();
            checked.at(static_cast<size_t>(found.captured(1).toInt() - 1)).Rotate = found.captured(2).toInt();
        }
        return checked;
    }

    [[nodiscard]] static QStringList Texts(const std::vector<CheckedPage> &pages)
    {
        QStringList texts;
        for (const CheckedPage &page : pages) {
            texts.append(page.Text);
        }
        return texts;
    }

    [[nodiscard]] QString Written(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }

    // Joins title and message of each error notification, so that a failed assertion can print
    // what went wrong.
    [[nodiscard]] QStringList Errors() const
    {
        QStringList errors;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                errors.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return errors;
    }

    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::unique_ptr<AppTestContext> m_app;
    // Declared after m_app and therefore destroyed before it, even if TearDown did not reset it.
    std::unique_ptr<OrganizerPageViewModel> m_organizer;
};

TEST_F(OrganizerPageViewModelWorkerTest, ThreeManualsFromThePickerBecomeOneCheckedPdf)
{
    const QStringList manuals {RealPdf(m_dir, QStringLiteral("bzip2/manual.pdf")),
        RealPdf(m_dir, QStringLiteral("fontconfig/fontconfig-user.pdf")),
        RealPdf(m_dir, QStringLiteral("shared-mime-info/shared-mime-info-spec.pdf"))};
    std::map<QString, QByteArray> before;
    int total = 0;
    for (const QString &manual : manuals) {
        before[manual] = Hash(manual);
        // The expected total comes from qpdf, so the card count is compared with a figure the
        // organizer had no part in.
        total += RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), manual}).Output.trimmed().toInt();
    }
    // One answer holding three paths: the picker is asked once and returns all the manuals
    // together.
    m_dialogs->OpenFilesAnswers = {manuals};
    AwaitInTest(m_organizer->AddFilesAsync());
    ASSERT_EQ(m_organizer->Pages().Count(), total);
    EXPECT_EQ(m_organizer->Summary(), QStringLiteral("%1 pages from 3 files \u00B7 0 selected").arg(total));
    EXPECT_EQ(Card(1)->Label(), QStringLiteral("Page 1 \u00B7 manual.pdf"));
    // Thumbnails arrive at the card box's size.
    ASSERT_TRUE(RunUntil([this] { return Card(1)->HasThumbnail(); }));
    EXPECT_EQ(Card(1)->Thumbnail().width(), 132);

    // The first page of each manual, turned, then everything written.
    Select({1});
    m_organizer->RotateRight();
    EXPECT_EQ(m_organizer->SaveAsName(), QStringLiteral("merged.pdf"));
    m_dialogs->SaveFileAnswers = {Written(QStringLiteral("merged.pdf"))};
    AwaitInTest(m_organizer->SaveAsAsync());
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    const std::vector<CheckedPage> pages = Check(Written(QStringLiteral("merged.pdf")));
    ASSERT_EQ(static_cast<int>(pages.size()), total);
    // Compared modulo 360, so that a rotation written as 450 would count as 90.
    EXPECT_EQ(pages[0].Rotate % 360, 90);
    EXPECT_EQ(pages[1].Rotate % 360, 0);
    for (const QString &manual : manuals) {
        EXPECT_EQ(Hash(manual), before[manual]) << manual.toStdString();
    }
}

TEST_F(OrganizerPageViewModelWorkerTest, EveryOperationShowsInTheWrittenFileAndUndoRedoComeBackToIt)
{
    const QString a
        = TextFile(QStringLiteral("a.pdf"), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    // The pages of b.pdf have another size than those of a.pdf and c.pdf, so the written file also
    // shows whether each page kept its own size.
    const QString b = TextFile(QStringLiteral("b.pdf"), {QStringLiteral("B1"), QStringLiteral("B2")}, 595, 842);
    const QString c = TextFile(QStringLiteral("c.pdf"), {QStringLiteral("C1"), QStringLiteral("C2")});
    const QByteArray aHash = Hash(a);
    const QByteArray bHash = Hash(b);
    Add({a, b}); // A1 A2 A3 B1 B2
    // In the trace beside the steps, _ is the blank page. Each Click leaves its card alone
    // selected, so the step after it acts on that one page.
    m_organizer->Click(Card(2), false, false);
    m_organizer->RotateRight(); // A2 turned
    m_organizer->Click(Card(4), false, false);
    m_organizer->Duplicate(); // A1 A2 A3 B1 B1 B2
    m_organizer->Click(Card(1), false, false);
    m_organizer->Delete(); // A2 A3 B1 B1 B2
    m_organizer->Click(Card(2), false, false);
    m_organizer->InsertBlank(); // A2 A3 _ B1 B1 B2
    // With nothing selected, Reverse acts on the whole row.
    m_organizer->SelectNone();
    m_organizer->Reverse(); // B2 B1 B1 _ A3 A2
    m_organizer->Click(Card(6), false, false);
    // The index counts from 0, unlike Card: the turned A2 goes from position 6 to the front. It
    // stays selected, so MoveRight then takes it one place on.
    m_organizer->MoveSelectedTo(0); // A2 B2 B1 B1 _ A3
    m_organizer->MoveRight(); // B2 A2 B1 B1 _ A3
    // Pages of c.pdf go in after the first and second card; once c.pdf has run out, the remaining
    // cards follow unchanged, which makes 6 + 2 = 8.
    AwaitInTest(m_organizer->InterleaveWithAsync(c)); // B2 C1 A2 C2 B1 B1 _ A3
    ASSERT_EQ(m_organizer->Pages().Count(), 8);
    // The first undo takes out the interleaved pages, 8 to 6 cards, and the second takes back
    // MoveRight, which leaves the count at 6. The two redos must restore the order noted above,
    // which the written file then proves.
    m_organizer->Undo();
    m_organizer->Undo();
    EXPECT_EQ(m_organizer->Pages().Count(), 6);
    m_organizer->Redo();
    m_organizer->Redo();

    const QString target = Written(QStringLiteral("all.pdf"));
    EXPECT_EQ(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, false)), target);
    const std::vector<CheckedPage> pages = Check(target);
    EXPECT_EQ(Texts(pages),
        (QStringList {QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("A2"), QStringLiteral("C2"),
            QStringLiteral("B1"), QStringLiteral("B1"), QString(), QStringLiteral("A3")}));
    ASSERT_EQ(pages.size(), 8U);
    EXPECT_EQ(pages[0].Size, QStringLiteral("595 x 842"));
    EXPECT_EQ(pages[2].Rotate % 360, 90);
    EXPECT_EQ(pages[3].Rotate % 360, 0);
    EXPECT_EQ(pages[6].Size, QStringLiteral("612 x 792")); // the blank took A3's size
    EXPECT_EQ(Hash(a), aHash);
    EXPECT_EQ(Hash(b), bHash);
}

TEST_F(OrganizerPageViewModelWorkerTest, PageNumbersAndAWatermarkGoThroughThePageTools)
{
    const QString a
        = TextFile(QStringLiteral("a.pdf"), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    const QByteArray aHash = Hash(a);
    Add({a});
    // Turned before any edit, so that the edit has to carry a pending turn into the page it
    // produces.
    Card(3)->SetTurns(1);
    m_organizer->Edit()->SetToolIndex(2); // page numbers "{n} / {total}" on every card
    ASSERT_TRUE(AwaitInTest(m_organizer->ApplyEditAsync()));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    // The first edit has replaced the cards, so the selection is made anew by position.
    Select({2});
    m_organizer->Edit()->SetToolIndex(4); // the watermark on the second card only
    ASSERT_TRUE(AwaitInTest(m_organizer->ApplyEditAsync()));
    EXPECT_TRUE(Card(2)->IsEdited());
    EXPECT_EQ(Card(2)->Label(), QStringLiteral("Page 2 \u00B7 a.pdf"));
    EXPECT_EQ(Card(3)->Turns(), 0); // the turn is part of the edited page now

    const QString target = Written(QStringLiteral("stamped.pdf"));
    EXPECT_EQ(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, false)), target);
    const std::vector<CheckedPage> pages = Check(target);
    ASSERT_EQ(pages.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString text = pages[static_cast<size_t>(i)].Text;
        QString joined = text;
        // Extraction may break the turned watermark with spaces or line ends, so the word is
        // looked for with all white space removed.
        joined.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(QStringLiteral("A%1").arg(i + 1))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1 / 3").arg(i + 1))) << text.toStdString();
        EXPECT_EQ(joined.contains(QStringLiteral("CONFIDENTIAL")), i == 1) << text.toStdString();
    }
    EXPECT_EQ(pages[2].Rotate % 360, 90); // the turn was composed into the edited page

    // One undo brings the unstamped second card back.
    m_organizer->Undo();
    EXPECT_EQ(Card(2)->Source(), m_organizer->Sources().at(1)); // the numbered page, before the watermark
    // The path is read while the source still exists, because ClearAsync drops the sources and
    // must delete this intermediate file from disk. The user's own a.pdf has to survive the same
    // call.
    const QString intermediate = m_organizer->Sources().back()->Document->Path();
    AwaitInTest(m_organizer->ClearAsync());
    EXPECT_FALSE(QFile::exists(intermediate));
    EXPECT_EQ(Hash(a), aHash);
}

TEST_F(OrganizerPageViewModelWorkerTest, ExtractAndSplitWriteCheckedParts)
{
    QStringList texts;
    for (int i = 1; i <= 8; ++i) {
        texts.append(QStringLiteral("P%1").arg(i));
    }
    const QString p = TextFile(QStringLiteral("pages.pdf"), texts);
    const QByteArray before = Hash(p);
    Add({p});
    Select({2, 5});
    EXPECT_EQ(m_organizer->ExtractName(), QStringLiteral("pages-extract.pdf"));
    m_dialogs->SaveFileAnswers = {Written(QStringLiteral("pages-extract.pdf"))};
    AwaitInTest(m_organizer->ExtractSelectedAsync());
    EXPECT_EQ(Texts(Check(Written(QStringLiteral("pages-extract.pdf")))),
        (QStringList {QStringLiteral("P2"), QStringLiteral("P5")}));

    m_organizer->Split()->SetMode(SplitMode::EveryN);
    // Eight pages in threes give 1-3, 4-6 and 7-8, so the last part is shorter than the rest.
    m_organizer->Split()->SetSize(3);
    const QString folder = m_dir.filePath(QStringLiteral("parts"));
    m_dialogs->OpenFolderAnswers = {folder};
    AwaitInTest(m_organizer->SplitAsync());
    // Lists the whole folder, so a surplus file fails the comparison as much as a missing one.
    const QStringList parts = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(parts,
        (QStringList {
            QStringLiteral("pages-part1.pdf"), QStringLiteral("pages-part2.pdf"), QStringLiteral("pages-part3.pdf")}));
    EXPECT_EQ(Texts(Check(QDir(folder).filePath(QStringLiteral("pages-part3.pdf")))),
        (QStringList {QStringLiteral("P7"), QStringLiteral("P8")}));
    EXPECT_EQ(Check(QDir(folder).filePath(QStringLiteral("pages-part1.pdf"))).size(), 3U);
    EXPECT_EQ(Hash(p), before);
    EXPECT_EQ(m_organizer->Pages().Count(), 8); // the cards stay as they were
}

TEST_F(OrganizerPageViewModelWorkerTest, AProtectedFileOpensWithItsPassword)
{
    const QString locked = FixtureEncryptedPdf(m_dir);
    // The answers are used in order: the wrong password makes the organizer ask again, and the
    // second prompt must say that the first was not correct.
    m_dialogs->PasswordAnswers = {QStringLiteral("wrong"), FixturePassword()};
    Add({locked});
    EXPECT_EQ(m_organizer->Pages().Count(), 1);
    ASSERT_EQ(m_dialogs->Asked.size(), 2U);
    EXPECT_TRUE(m_dialogs->Asked[1].Message.contains(QStringLiteral("is not correct")));
}

// A thousand cards interleaved: the row changes as one batch, so the organizer refreshes a handful of
// times, not once per card, and the written file keeps the alternating order.
TEST_F(OrganizerPageViewModelWorkerTest, AThousandPageInterleaveIsOneBatchOfChanges)
{
    QStringList odd;
    QStringList even;
    for (int i = 1; i <= 500; ++i) {
        odd.append(QStringLiteral("O%1").arg(i));
        even.append(QStringLiteral("E%1").arg(i));
    }
    const QString fronts = TextFile(QStringLiteral("fronts.pdf"), odd);
    const QString backs = TextFile(QStringLiteral("backs.pdf"), even);
    // Attached before the first file is added, so the limit of 20 below covers adding 500 cards
    // and interleaving 500 more.
    QSignalSpy refreshed(m_organizer.get(), &OrganizerPageViewModel::Refreshed);
    Add({fronts});
    // The second file is taken from its last page backwards: card 2k shows page 501 - k of
    // backs.pdf, so card 2 is E500, card 4 is E499 and card 1000 is E1.
    m_organizer->SetInterleaveReverse(true);
    AwaitInTest(m_organizer->InterleaveWithAsync(backs));
    ASSERT_EQ(m_organizer->Pages().Count(), 1000);
    EXPECT_LT(refreshed.count(), 20);
    EXPECT_EQ(Card(2)->Label(), QStringLiteral("Page 500 \u00B7 backs.pdf"));
    EXPECT_EQ(Card(1000)->Position(), 1000);

    const QString target = Written(QStringLiteral("interleaved.pdf"));
    EXPECT_EQ(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, false)), target);
    const QStringList texts = Texts(Check(target));
    ASSERT_EQ(texts.size(), 1000);
    EXPECT_EQ(texts.mid(0, 4),
        (QStringList {QStringLiteral("O1"), QStringLiteral("E500"), QStringLiteral("O2"), QStringLiteral("E499")}));
    EXPECT_EQ(texts.back(), QStringLiteral("E1"));
    // Counting starts afresh, so the next limit applies to the undo alone, which removes 500 cards
    // in one step.
    refreshed.clear();
    m_organizer->Undo();
    EXPECT_EQ(m_organizer->Pages().Count(), 500);
    EXPECT_LT(refreshed.count(), 5);
}

} // namespace

} // namespace vellix::testing
