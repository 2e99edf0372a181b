#pragma once

#include "app/Tabs/UnsavedDocument.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorin::core {
class ILogger;
}
namespace quorin::core::filesystem {
class WorkFolder;
}

namespace lumivelle::reader {

class EditHistory;

// The unsaved changes that earlier runs left behind when they crashed: their work folders, claimed at
// start-up, and the documents their records describe. Taking a document over gives this run's work folder
// its files (as links, so nothing is copied) and a history over them; settling a document deletes its files
// and record from the earlier folder, which goes with its last record. A folder with documents still
// undecided is let go when this object goes, and the next start offers them again: nothing is lost until
// the user decides. Records that cannot be read, whose shown copy is gone or that hold nothing unsaved are
// logged and deleted at once. UI thread.
class CrashRecovery
{
public:
    CrashRecovery(std::vector<std::unique_ptr<quorin::core::filesystem::WorkFolder>> ended,
        std::shared_ptr<quorin::core::ILogger> logger);
    ~CrashRecovery();
    CrashRecovery(const CrashRecovery &) = delete;
    CrashRecovery &operator=(const CrashRecovery &) = delete;

    // The documents still undecided, the one changed longest ago first. Settle changes this list.
    [[nodiscard]] const std::vector<UnsavedDocument> &Documents() const { return m_documents; }

    // Links the document's files into folder (this run's work folder; copies where the file system has no
    // links) and returns its history over them, journaled in folder. The earlier files stay until Settle, so
    // a failure later on loses nothing. IOException when a file cannot be handed over; nothing is left in
    // folder then.
    [[nodiscard]] std::shared_ptr<EditHistory> TakeOver(const UnsavedDocument &document, const QString &folder) const;
    // Deletes the document's files and record from the earlier folder; the folder goes with its last record.
    void Settle(const UnsavedDocument &document);

private:
    void Read(const quorin::core::filesystem::WorkFolder &folder);
    [[nodiscard]] UnsavedDocument ReadDocument(const QString &folder, const QString &recordPath) const;
    // Removes the folder when no document of it is left.
    void RemoveIfSettled(const QString &folder);

    std::vector<std::unique_ptr<quorin::core::filesystem::WorkFolder>> m_folders;
    std::vector<UnsavedDocument> m_documents;
    std::shared_ptr<quorin::core::ILogger> m_logger;
};

} // namespace lumivelle::reader
