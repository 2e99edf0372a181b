#include "app/Editing/EditingController.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/core/filesystem/FileHasher.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::filesystem::FileHasher::Sha256File;
using namespace vellix::testing;

namespace {

// The text of each page of a PDF as pdftotext reads it, one entry per page.
QStringList PageTexts(const QString &path, int pages)
{
    QStringList texts;
    for (int page = 1; page <= pages; ++page) {
        const QString number = QString::number(page);
        const ProgramResult result = RunProgram(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), number, QStringLiteral("-l"), number, path, QStringLiteral("-")});
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        texts.append(result.Output.trimmed());
    }
    return texts;
}

// Reordering pages by dragging thumbnails, through a real worker process on a real file: the drop goes
// through the reader's edit pipeline, so the change lands in a working copy and undo steps back.
class ThumbnailDragTest : public ReaderViewFixture
{
protected:
    ThumbnailDragTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }
    [[nodiscard]] QQuickItem *Thumb(int index) const { return Item(QStringLiteral("thumb%1").arg(index)); }

    [[nodiscard]] QList<int> Selection() const
    {
        return m_view.Read(QStringLiteral("thumbState"), "selection").value<QList<int>>();
    }

    [[nodiscard]] QStringList Order() const { return PageTexts(Tab()->WorkingPath(), Tab()->PageCount()); }
};

TEST_F(ThumbnailDragTest, DraggingPageThreeBeforePageOneMovesItAndUndoRestoresTheOrder)
{
    const QString path = m_app.PagesPdf(QStringLiteral("pages.pdf"), 4);
    const QString original = Sha256File(path);
    OpenFiles({path});
    LoadTall();
    const QStringList before {
        QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3"), QStringLiteral("Page 4")};
    ASSERT_EQ(Order(), before);

    // Over the upper half of the first thumbnail the drop line stands before page 1.
    QQuickItem *first = Thumb(0);
    const QPoint target = first->mapToScene(QPointF(first->width() / 2, first->height() / 4)).toPoint();
    const PdfTabViewModel *opened = Tab();
    Drag(Centre(Thumb(2)), target, false, 12);
    EXPECT_TRUE(opened->Pages().at(0)->IsDropBefore());
    EXPECT_EQ(Item(QStringLiteral("dropBefore"))->isVisible(), true);
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, target);

    const QStringList moved {
        QStringLiteral("Page 3"), QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 4")};
    ASSERT_TRUE(RunUntil([&] { return Tab() != opened && Tab()->PageCount() == 4; }));
    EXPECT_EQ(Order(), moved);
    // The moved page is selected at its new place, and no drop line is left.
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Selection() == QList<int> {0};
    }));
    for (const auto *page : Tab()->Pages()) {
        EXPECT_FALSE(page->IsDropBefore() || page->IsDropAfter());
    }

    // Ctrl+Z on the page steps back to the order the file has, which was never written.
    // The swap shows the new tab before the change ends; the key only acts once undo can run.
    const PdfTabViewModel *changed = Tab();
    ASSERT_TRUE(RunUntil([this] { return !m_reader->IsBusy() && m_reader->Editing()->CanUndo(); }));
    QTest::keyClick(m_view.Window(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(RunUntil([&] { return Tab() != changed; }));
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(Sha256File(path), original);
}

TEST_F(ThumbnailDragTest, APressThatMovesLessThanTheThresholdIsAClickAndMovesNothing)
{
    OpenFiles({m_app.PagesPdf(QStringLiteral("pages.pdf"), 3)});
    LoadTall();
    const PdfTabViewModel *opened = Tab();
    const QPoint from = Centre(Thumb(1));
    Drag(from, from + QPoint(3, 2), false, 12); // 5 DIP: under the threshold
    EXPECT_FALSE(m_view.Read(QStringLiteral("thumbState"), "dragging").toBool());
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, from + QPoint(3, 2));
    Settle();
    EXPECT_EQ(Tab(), opened);
    EXPECT_EQ(Selection(), QList<int> {1});

    // Dropping over the lower half of the last thumbnail drops after the last page.
    QQuickItem *last = Thumb(2);
    const QPoint target = last->mapToScene(QPointF(last->width() / 2, last->height() * 3 / 4)).toPoint();
    Drag(Centre(Thumb(0)), target, false, 12);
    EXPECT_EQ(m_view.Read(QStringLiteral("thumbState"), "dropIndex").toInt(), 3);
    EXPECT_TRUE(opened->Pages().at(2)->IsDropAfter());
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, target);
    ASSERT_TRUE(RunUntil([&] { return Tab() != opened; }));
    EXPECT_EQ(Order(), (QStringList {QStringLiteral("Page 2"), QStringLiteral("Page 3"), QStringLiteral("Page 1")}));
}

} // namespace
