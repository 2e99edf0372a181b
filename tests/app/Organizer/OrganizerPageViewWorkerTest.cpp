// The organizer page from end to end, through a worker process of this build: real manuals added with the
// picker and by dropping, their cards showing rendered pages, a page moved by dragging and another by the
// keyboard, and Save as, whose result qpdf, pdfinfo and pdftotext check; the manuals stay as they were.

#include "tests/app/Organizer/OrganizerViewFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/commands/FeatureController.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

using lumivelle::organizer::PagePointer;

namespace {

QByteArray Sha256(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The text of one page, as pdftotext reads it, with its white space made simple.
QString PageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    const vellix::testing::ProgramResult text = vellix::testing::RunProgram(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
    EXPECT_EQ(text.ExitCode, 0) << text.Output.toStdString();
    return text.Output.simplified();
}

class OrganizerPageViewWorkerTest : public vellix::testing::OrganizerViewFixture
{
protected:
    OrganizerPageViewWorkerTest()
        : OrganizerViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(vellix::testing::WorkerProgram()))
    {
        m_app.Context->SetDialogs(m_dialogs);
    }

    void ClickButton(const QString &name)
    {
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, At(name).toPoint());
        m_view.Settle();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
};

TEST_F(OrganizerPageViewWorkerTest, ManualsAddedMovedAndSavedAsANewPdf)
{
    const QString fontconfig = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("fontconfig/fontconfig-user.pdf"));
    const QString mime
        = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("shared-mime-info/shared-mime-info-spec.pdf"));
    const QString crc = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("zlib1g-dev/crc-doc.1.0.pdf"));
    std::map<QString, QByteArray> before;
    for (const QString &manual : {fontconfig, mime, crc}) {
        before[manual] = Sha256(manual);
    }
    Load({1100, 800});

    // Two manuals through the empty state's button and the picker, the third dropped (with a file that is
    // not a PDF, which is left out).
    m_dialogs->OpenFilesAnswers.push_back({fontconfig, mime});
    ClickButton(QStringLiteral("emptyAddFiles"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Organizer()->Pages().Count() == 15 + 17; }));
    ASSERT_TRUE(vellix::testing::AwaitInTest(
        Organizer()->HandleFilesDroppedAsync({crc, m_app.PlainFile(QStringLiteral("notes.txt"))})));
    const int total = 15 + 17 + 29;
    ASSERT_EQ(Organizer()->Pages().Count(), total);
    const std::vector<PagePointer> cards = Organizer()->Pages().Items();
    ASSERT_TRUE(vellix::testing::RunUntil([&] {
        return std::all_of(cards.begin(), cards.end(), [](const PagePointer &card) { return card->HasThumbnail(); });
    }));
    ShowCards(0);
    EXPECT_EQ(m_view.Read(QStringLiteral("summary"), "text").toString(),
        QStringLiteral("61 pages from 3 files · 0 selected"));
    QObject *first = m_view.Find(Card(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QQmlProperty::read(first, QStringLiteral("Accessible.name"), qmlContext(first)).toString(),
        QStringLiteral("Page 1 · fontconfig-user.pdf"));

    // The first card shows its page: the sheet holds dark print, not only white paper.
    const QImage shot = m_view.Window()->grabWindow();
    auto *sheet = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("sheet"), m_view.Find(Card(0))));
    ASSERT_NE(sheet, nullptr);
    const double ratio = double(shot.width()) / m_view.Window()->width();
    const QRect area = QRectF(sheet->mapToScene(QPointF(0, 0)) * ratio, sheet->size() * ratio).toRect();
    int dark = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 50);
    m_view.Screenshot(QStringLiteral("organizer-manuals.png"));

    // The first page dragged after the third; then the last page moved one place earlier by the keyboard.
    const QPointF start = At(Card(0));
    Press(start);
    MoveTo(start + QPointF(10, 0));
    MoveTo(At(Card(2), 0.8));
    Release(At(Card(2), 0.8));
    m_view.Window()->requestActivate();
    QMetaObject::invokeMethod(Item(QStringLiteral("Cards")), "positionViewAtEnd");
    const int last = total - 1;
    ShowCards(last);
    Click(last);
    ASSERT_EQ(Selected(), std::vector<int> {last});
    QTest::keyClick(m_view.Window(), Qt::Key_Left, Qt::ControlModifier);
    m_view.Settle();
    std::vector<int> expected(total);
    std::iota(expected.begin(), expected.end(), 0);
    std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 3); // 1 2 0 3 …
    std::swap(expected[last - 1], expected[last]);
    EXPECT_EQ(Order(cards), expected);

    // Save as: the new file holds every page in the new order, and opens in the reader.
    const QString target = m_dir.filePath(QStringLiteral("organized.pdf"));
    m_dialogs->SaveFileAnswers.push_back(target);
    ClickButton(QStringLiteral("home.saveAs"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(Organizer()->Commands()->Command("saveAsCommand"))
            ->CanExecute();
    }));
    // Pages from several files are suggested to go to "merged.pdf".
    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("merged.pdf")});
    ASSERT_TRUE(QFileInfo::exists(target));
    const vellix::testing::ProgramResult check
        = vellix::testing::RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), target});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const vellix::testing::ProgramResult info = vellix::testing::RunProgram(QStringLiteral("pdfinfo"), {target});
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Pages:           61"))) << info.Output.toStdString();
    const struct {
        int Output;
        QString Source;
        int Page;
    } pages[] = {{1, fontconfig, 2}, {2, fontconfig, 3}, {3, fontconfig, 1}, {4, fontconfig, 4}, {16, mime, 1},
        {total - 1, crc, 29}, {total, crc, 28}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.Output);
        EXPECT_EQ(PageText(target, page.Output), PageText(page.Source, page.Page));
    }
    for (const auto &[manual, hash] : before) {
        EXPECT_EQ(Sha256(manual), hash) << manual.toStdString();
    }
}

} // namespace
