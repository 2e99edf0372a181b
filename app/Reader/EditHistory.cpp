/*
 * Keeps a list of file paths and a position in it, where entry 0 is the opened file and later
 * entries are working copies. Each operation moves the position or edits the list, deletes the
 * files that drop out, and then has the journal record the result. Callers show the path they get
 * back, and step the other way if that fails.
 */
#include "app/Reader/EditHistory.h"

#include "app/Reader/EditJournal.h"
#include "platform/core/Errors.h"

#include <QFile>

namespace lumivelle::reader {

EditHistory::EditHistory(QString openedFile, bool openedProtected)
    : m_versions {std::move(openedFile)}
    , m_openedProtected(openedProtected)
{ }

EditHistory::EditHistory(QStringList versions, int index, bool openedProtected)
    : m_versions(std::move(versions))
    , m_index(index)
    , m_openedProtected(openedProtected)
{
    // Count reads the list, which is already filled here; an empty list refuses every index.
    if (index < 0 || index >= Count()) {
        throw quorin::core::ArgumentOutOfRangeException(QStringLiteral("index"));
    }
}

EditHistory::~EditHistory() = default;

void EditHistory::Push(const QString &path)
{
    while (Count() - 1 > m_index) {
        Delete(m_versions.takeLast());
    }
    m_versions.append(path);
    m_index = Count() - 1;
    while (Count() > MaxVersions + 1) {
        // Entry 1 is the oldest copy, as entry 0 must stay. With 51 entries a push makes 52: entry
        // 1 goes and the index falls from 51 to 50.
        Delete(m_versions.takeAt(1));
        --m_index;
    }
    Record();
}

void EditHistory::DiscardLast()
{
    // At index 0 there is no copy to drop, and with redo entries behind it the current one is not
    // the last.
    if (m_index == 0 || m_index != Count() - 1) {
        return;
    }
    Delete(m_versions.takeLast());
    --m_index;
    Record();
}

void EditHistory::DropFailed(bool pushed, const QString &workingCopy)
{
    if (pushed) {
        DiscardLast();
    } else {
        Delete(workingCopy);
    }
}

QString EditHistory::Undo()
{
    if (!CanUndo()) {
        throw quorin::core::InvalidOperationException(QStringLiteral("There is nothing to undo."));
    }
    --m_index;
    Record();
    return Current();
}

QString EditHistory::Redo()
{
    if (!CanRedo()) {
        throw quorin::core::InvalidOperationException(QStringLiteral("There is nothing to redo."));
    }
    ++m_index;
    Record();
    return Current();
}

void EditHistory::DeleteWorkingCopies()
{
    for (qsizetype i = 1; i < m_versions.size(); ++i) {
        Delete(m_versions.at(i));
    }
    m_versions.resize(1);
    m_index = 0;
    if (m_journal) {
        m_journal->Remove();
    }
}

void EditHistory::SetJournal(std::unique_ptr<EditJournal> journal)
{
    m_journal = std::move(journal);
    Record();
}

void EditHistory::Record() const
{
    if (m_journal) {
        m_journal->Write(*this);
    }
}

void EditHistory::Delete(const QString &path)
{
    QFile::remove(path);
}

} // namespace lumivelle::reader
