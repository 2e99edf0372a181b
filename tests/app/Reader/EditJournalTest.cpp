// The record an edit history keeps in a run's work folder: rewritten after every change while something is
// unsaved, gone when nothing is, and never in the way of the user's work.

#include "app/Reader/EditJournal.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/StateJson.h"
#include "tests/platform/core/logging/CapturingLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::reader::EditHistory;
using lumivelle::reader::EditJournal;
using lumivelle::reader::HistoryRecord;

namespace {

class EditJournalTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_folder)); }

    // A file in the work folder, as the reader writes a working copy there.
    [[nodiscard]] QString Copy(const QString &name) const
    {
        const QString path = QDir(m_folder).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // A journal for history; the path of its record.
    QString Attach(EditHistory &history, const QString &folder) const
    {
        auto journal = std::make_unique<EditJournal>(folder, m_logger);
        const QString record = journal->RecordPath();
        history.SetJournal(std::move(journal));
        return record;
    }

    // The record as a later run reads it, or nothing when there is none.
    [[nodiscard]] static std::optional<HistoryRecord> Stored(const QString &record)
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return lumivelle::reader::StateJson::Parse(QString::fromUtf8(file.readAll())).get<HistoryRecord>();
    }

    QTemporaryDir m_dir;
    QString m_folder = m_dir.filePath(QStringLiteral("run"));
    std::shared_ptr<vellix::testing::CapturingLogger> m_logger = std::make_shared<vellix::testing::CapturingLogger>();
};

TEST_F(EditJournalTest, EveryChangeIsRecordedWhileSomethingIsUnsavedAndTheRecordGoesWithTheHistory)
{
    const QString original = m_dir.filePath(QStringLiteral("report.pdf"));
    EditHistory history(original, true);
    const QString record = Attach(history, m_folder);
    EXPECT_EQ(QFileInfo(record).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(record)) << "nothing is unsaved yet";

    const auto expect = [&](QStringList copies, int index) {
        return std::optional<HistoryRecord>(HistoryRecord {original, false, true, std::move(copies), index});
    };
    const QString one = QStringLiteral("one.pdf");
    const QString two = QStringLiteral("two.pdf");
    history.Push(Copy(one));
    EXPECT_EQ(Stored(record), expect({one}, 1));
    history.Push(Copy(two));
    EXPECT_EQ(Stored(record), expect({one, two}, 2));
    (void)history.Undo();
    EXPECT_EQ(Stored(record), expect({one, two}, 1));
    (void)history.Undo();
    EXPECT_EQ(Stored(record), std::nullopt) << "the opened file shown: nothing unsaved";
    (void)history.Redo();
    (void)history.Redo();
    EXPECT_EQ(Stored(record), expect({one, two}, 2));
    history.DiscardLast();
    EXPECT_EQ(Stored(record), expect({one}, 1));

    history.DeleteWorkingCopies();
    EXPECT_EQ(Stored(record), std::nullopt);
    EXPECT_TRUE(QDir(m_folder).isEmpty());
    EXPECT_TRUE(m_logger->Records().empty());
}

TEST_F(EditJournalTest, ANewDocumentIsRecordedFromTheStartByItsPlaceInTheFolder)
{
    EditHistory history(Copy(QStringLiteral("0a1b/Untitled.pdf")));
    const QString record = Attach(history, m_folder);
    EXPECT_EQ(Stored(record), (HistoryRecord {QStringLiteral("0a1b/Untitled.pdf"), true, false, {}, 0}));
    history.Push(Copy(QStringLiteral("one.pdf")));
    EXPECT_EQ(Stored(record),
        (HistoryRecord {QStringLiteral("0a1b/Untitled.pdf"), true, false, {QStringLiteral("one.pdf")}, 1}));
    // Closed or saved elsewhere: the history is done with, and so is its record.
    history.DeleteWorkingCopies();
    EXPECT_EQ(Stored(record), std::nullopt);
}

TEST_F(EditJournalTest, WhatCannotBeRecordedIsLeftOutAndAFailureNeverStopsTheChange)
{
    // A working copy outside the folder could not be given back from a record.
    EditHistory elsewhere(m_dir.filePath(QStringLiteral("report.pdf")));
    const QString record = Attach(elsewhere, m_folder);
    elsewhere.Push(m_dir.filePath(QStringLiteral("copy.pdf")));
    EXPECT_EQ(Stored(record), std::nullopt);

    // A folder that cannot hold the record (its place is taken by a file): the change goes on, a warning says why.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EditHistory history(m_dir.filePath(QStringLiteral("report.pdf")));
    (void)Attach(history, blocked);
    EXPECT_NO_THROW(history.Push(blocked + QStringLiteral("/one.pdf")));
    EXPECT_EQ(history.Index(), 1);
    const auto records = m_logger->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Level, quorin::core::LogLevel::Warning);
    EXPECT_TRUE(records[0].Message.startsWith(QStringLiteral("Could not keep the record of unsaved changes")));
}

} // namespace
