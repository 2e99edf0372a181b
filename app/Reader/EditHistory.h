#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lumivelle::reader {

class EditJournal;

// The undo and redo stack of one document tab: the opened file followed by the working copies that
// every change wrote. Undo and redo only move the position; the caller reopens the path they return.
// The history owns the working copies and deletes each one when it drops out of the list; the opened
// file (entry 0) is never deleted. With a journal, every change is recorded at once, so that a run that
// crashes can give the changes back. A plain object on the UI thread: whoever shows CanUndo or CanRedo
// reads them again after each operation.
class EditHistory
{
public:
    // Working copies kept; the list holds at most one more entry, the opened file.
    static constexpr int MaxVersions = 50;

    // openedProtected: the opened file is encrypted, while the working copies the engine writes are not.
    explicit EditHistory(QString openedFile, bool openedProtected = false);
    // A history taken over from an earlier run: versions holds the opened file then the working copies,
    // oldest first; index is the entry shown. An ArgumentOutOfRangeException when index is not an entry.
    EditHistory(QStringList versions, int index, bool openedProtected);
    ~EditHistory();
    EditHistory(const EditHistory &) = delete;
    EditHistory &operator=(const EditHistory &) = delete;

    [[nodiscard]] int Index() const { return m_index; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_versions.size()); }
    [[nodiscard]] const QString &Current() const { return m_versions.at(m_index); }
    [[nodiscard]] const QString &Original() const { return m_versions.constFirst(); }
    [[nodiscard]] bool IsModified() const { return m_index > 0; }
    [[nodiscard]] bool CanUndo() const { return m_index > 0; }
    [[nodiscard]] bool CanRedo() const { return m_index < Count() - 1; }
    [[nodiscard]] bool IsOpenedProtected() const { return m_openedProtected; }
    // The opened file and every working copy, oldest first.
    [[nodiscard]] const QStringList &Versions() const { return m_versions; }

    // Drops the redo branch (deleting its files), appends path as the current entry and deletes the
    // oldest working copies beyond MaxVersions.
    void Push(const QString &path);
    // Takes back the last Push when its copy could not be shown: the entry goes and its file is deleted;
    // the entry before it becomes current. Nothing when the current entry is not the last working copy.
    void DiscardLast();
    // Drops the working copy of a change that failed: with its entry when it was pushed, else the file alone.
    void DropFailed(bool pushed, const QString &workingCopy);
    // Step back or forward and answer the path to show. Stepping where CanUndo or CanRedo is false is
    // an InvalidOperationException.
    [[nodiscard]] QString Undo();
    [[nodiscard]] QString Redo();
    // Deletes every working copy and returns to the opened file: the history is done with (its document
    // closed or saved elsewhere), so its record goes too.
    void DeleteWorkingCopies();

    // From now on journal records every change; it records the current state at once.
    void SetJournal(std::unique_ptr<EditJournal> journal);

    // Deletes a file; a file that is gone, locked or not ours to delete is left alone without a word,
    // because housekeeping must never stop the user's work.
    static void Delete(const QString &path);

private:
    void Record() const;

    QStringList m_versions;
    int m_index = 0;
    bool m_openedProtected;
    std::unique_ptr<EditJournal> m_journal;
};

} // namespace lumivelle::reader
