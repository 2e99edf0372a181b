/*
 * Drives an EditHistory through pushes, undo, redo and discards, and checks both its list and the
 * files on disk. Entry 0 is the opened file, which is never deleted; the entries after it are
 * working copies the history owns and deletes once they drop out of the list. The index marks the
 * entry shown, and the history is modified when that isn't entry 0. Undo and redo only move the
 * index.
 */
#include "app/Reader/EditHistory.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::reader::EditHistory;

namespace {

// Real files in a temporary folder: the opened file and numbered working copies.
class EditHistoryTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Creates the file and returns its path. It uses EXPECT because ASSERT needs a function that
    // returns void.
    QString File(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\n");
        return path;
    }
    QString Copy(int number) { return File(QStringLiteral("copy-%1.pdf").arg(number)); }

    QTemporaryDir m_dir;
};

TEST_F(EditHistoryTest, ANewHistoryShowsTheOpenedFileWithNothingToUndoOrRedo)
{
    const QString opened = File(QStringLiteral("opened.pdf"));
    const EditHistory history(opened);

    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(history.Current(), opened);
    EXPECT_EQ(history.Original(), opened);
    EXPECT_FALSE(history.IsModified());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(EditHistoryTest, APushAfterUndoDeletesTheRedoBranchAndBecomesCurrent)
{
    EditHistory history(File(QStringLiteral("opened.pdf")));
    const QString first = Copy(1);
    const QString second = Copy(2);
    history.Push(first);
    history.Push(second);

    EXPECT_EQ(history.Undo(), first);
    EXPECT_EQ(history.Index(), 1);
    EXPECT_TRUE(history.CanRedo());
    // The undone copy must stay on disk, since a redo would show it again.
    EXPECT_TRUE(QFileInfo::exists(second));

    const QString third = Copy(3);
    // The push happens at index 1 with the second copy still ahead. That copy is dropped and its
    // file deleted, then the third takes its place: opened, first, third, so Count is 3 and Index
    // 2.
    history.Push(third);
    EXPECT_EQ(history.Index(), 2);
    EXPECT_EQ(history.Count(), 3);
    EXPECT_EQ(history.Current(), third);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(EditHistoryTest, UndoingBackToTheOpenedFileIsUnmodifiedWhileRedoStaysPossible)
{
    const QString opened = File(QStringLiteral("opened.pdf"));
    EditHistory history(opened);
    const QString copy = Copy(1);
    history.Push(copy);
    EXPECT_TRUE(history.IsModified());

    EXPECT_EQ(history.Undo(), opened);
    EXPECT_FALSE(history.IsModified());
    EXPECT_TRUE(history.CanRedo());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(history.Redo(), copy);
    EXPECT_TRUE(history.IsModified());
}

TEST_F(EditHistoryTest, KeepsFiftyWorkingCopiesDeletingTheOldestBeyond)
{
    const QString opened = File(QStringLiteral("opened.pdf"));
    EditHistory history(opened);
    QStringList copies;
    // MaxVersions counts working copies only: 50 copies and the opened file make the 51 entries
    // checked below.
    for (int i = 1; i <= EditHistory::MaxVersions; ++i) {
        copies.append(Copy(i));
        history.Push(copies.last());
    }
    EXPECT_EQ(history.Count(), 51);
    EXPECT_EQ(history.Index(), 50);

    // Copy 51 pushes out copy 1, the oldest entry after the opened file. One goes and one comes,
    // so Count stays at 51 and Index at 50.
    history.Push(Copy(51));
    EXPECT_EQ(history.Count(), 51);
    EXPECT_EQ(history.Index(), 50);
    EXPECT_EQ(history.Original(), opened);
    EXPECT_TRUE(QFileInfo::exists(opened));
    EXPECT_FALSE(QFileInfo::exists(copies.first()));
    EXPECT_TRUE(QFileInfo::exists(copies.at(1)));
}

TEST_F(EditHistoryTest, DeletingTheWorkingCopiesReturnsToTheOpenedFileAndKeepsIt)
{
    const QString opened = File(QStringLiteral("opened.pdf"));
    EditHistory history(opened);
    const QStringList copies {Copy(1), Copy(2), Copy(3)};
    for (const QString &copy : copies) {
        history.Push(copy);
    }
    (void)history.Undo();

    // Called at index 2 of 3, so the copies behind, at and ahead of the current entry must all go,
    // including the one kept for redo.
    history.DeleteWorkingCopies();
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Current(), opened);
    EXPECT_TRUE(QFileInfo::exists(opened));
    for (const QString &copy : copies) {
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    }
}

TEST_F(EditHistoryTest, ACopyThatCannotBeDeletedStillLeavesTheList)
{
    EditHistory history(File(QStringLiteral("opened.pdf")));
    // A folder with a file inside cannot be removed as a file: it stands for a copy that is locked.
    const QString stuck = m_dir.filePath(QStringLiteral("stuck.pdf"));
    ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inside")));
    // This file is never created, so the clean-up also meets a copy that is already missing.
    const QString gone = m_dir.filePath(QStringLiteral("gone.pdf"));
    history.Push(stuck);
    history.Push(gone);

    history.DeleteWorkingCopies();
    EXPECT_EQ(history.Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(stuck));
}

TEST_F(EditHistoryTest, SteppingPastEitherEndIsRefused)
{
    EditHistory history(File(QStringLiteral("opened.pdf")));
    // With a single entry the history is at both ends at once, so undo and redo must both throw
    // and leave the index alone.
    EXPECT_THROW((void)history.Undo(), quorin::core::InvalidOperationException);
    EXPECT_THROW((void)history.Redo(), quorin::core::InvalidOperationException);
    EXPECT_EQ(history.Index(), 0);
}

TEST_F(EditHistoryTest, DiscardingTheLastPushDeletesItsCopyAndGoesBackOneEntry)
{
    EditHistory history(File(QStringLiteral("opened.pdf")));
    const QString first = Copy(1);
    const QString second = Copy(2);
    history.Push(first);
    history.Push(second);

    history.DiscardLast();

    EXPECT_EQ(history.Versions(), (QStringList {history.Original(), first}));
    EXPECT_EQ(history.Current(), first);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(EditHistoryTest, DiscardingNeverTouchesTheOpenedFileOrAnEntryBehindTheCurrentOne)
{
    const QString opened = File(QStringLiteral("opened.pdf"));
    EditHistory history(opened);
    // At index 0 the current entry is the opened file, so discarding does nothing.
    history.DiscardLast();
    EXPECT_EQ(history.Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(opened));

    const QString copy = Copy(1);
    history.Push(copy);
    (void)history.Undo();
    // After the undo the index is 0 again, with the copy ahead of it. Discarding acts on the
    // current entry, not on the end of the list, so the copy survives for redo.
    history.DiscardLast();
    EXPECT_EQ(history.Count(), 2);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

} // namespace
