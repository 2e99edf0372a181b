#include "app/Reader/EditHistory.h"

#include "platform/core/Errors.h"

#include <QFile>

namespace lumivelle::reader {

EditHistory::EditHistory(QString openedFile, bool openedProtected)
    : m_versions {std::move(openedFile)}
    , m_openedProtected(openedProtected)
{ }

void EditHistory::Push(const QString &path)
{
    while (Count() - 1 > m_index) {
        Delete(m_versions.takeLast());
    }
    m_versions.append(path);
    m_index = Count() - 1;
    while (Count() > MaxVersions + 1) {
        Delete(m_versions.takeAt(1));
        --m_index;
    }
}

void EditHistory::DiscardLast()
{
    if (m_index == 0 || m_index != Count() - 1) {
        return;
    }
    Delete(m_versions.takeLast());
    --m_index;
}

QString EditHistory::Undo()
{
    if (!CanUndo()) {
        throw quorin::core::InvalidOperationException(QStringLiteral("There is nothing to undo."));
    }
    --m_index;
    return Current();
}

QString EditHistory::Redo()
{
    if (!CanRedo()) {
        throw quorin::core::InvalidOperationException(QStringLiteral("There is nothing to redo."));
    }
    ++m_index;
    return Current();
}

void EditHistory::DeleteWorkingCopies()
{
    for (qsizetype i = 1; i < m_versions.size(); ++i) {
        Delete(m_versions.at(i));
    }
    m_versions.resize(1);
    m_index = 0;
}

void EditHistory::Delete(const QString &path)
{
    QFile::remove(path);
}

} // namespace lumivelle::reader
