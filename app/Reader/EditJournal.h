#pragma once

#include "app/Reader/HistoryRecord.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorin::core {
class ILogger;
}

namespace lumivelle::reader {

class EditHistory;

// Keeps the record of one edit history in a run's work folder, as a file of its own: rewritten atomically
// after every change while the history has unsaved changes, deleted when it has none or is done with. A run
// that ends normally removes its whole folder; after a crash the records are what a later run offers back.
// A failure to write is logged and otherwise ignored: the record is a safety net and must never stop the
// user's work. UI thread.
class EditJournal
{
public:
    // The record is a new file in folder; nothing is written before the first Write.
    EditJournal(QString folder, std::shared_ptr<quorin::core::ILogger> logger);

    [[nodiscard]] const QString &RecordPath() const { return m_record; }

    // Records the history as it is now, or deletes the record when the history has nothing unsaved.
    void Write(const EditHistory &history);
    // Deletes the record.
    void Remove();

    // The record of history in folder, or nothing when it has no unsaved changes or its working copies are not
    // all files of folder (a record could not give them back).
    [[nodiscard]] static std::optional<HistoryRecord> RecordOf(const EditHistory &history, const QString &folder);

private:
    QString m_folder;
    QString m_record;
    std::shared_ptr<quorin::core::ILogger> m_logger;
};

} // namespace lumivelle::reader
