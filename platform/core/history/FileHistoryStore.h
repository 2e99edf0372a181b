#pragma once

#include "platform/core/history/HistoryDocument.h"
#include "platform/core/history/HistoryEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace quorin::core::filesystem {

// Earlier versions of documents as gzip snapshots on disk. Each document has a folder named by its
// key, holding "document.json" and one "<time>_<reason>_<hash>_<size>.snapshot.gz" file per version.
// Saving skips content equal to the newest snapshot, renames an older identical snapshot instead of
// storing it twice, thins old autosaves, keeps at most MaxPerDocument snapshots per document and
// keeps all snapshots under MaxTotalBytes, never deleting a document's last snapshot for that.
//
// Every operation opens and closes its own files and blocks; call it from a pool thread. One lock
// serialises saving, deleting and clearing; listing and loading take none. Two processes writing one
// root at the same time are not guarded against.
class FileHistoryStore
{
public:
    static constexpr const char *MetaFile = "document.json";
    static constexpr const char *Extension = ".snapshot.gz";
    static constexpr const char *AutosaveReason = "autosave";

    // The present time, UTC; replaceable so that thinning can be tested.
    using Clock = std::function<QDateTime()>;

    // The root is created by the first save. A blank root throws ArgumentException ("root"); fewer
    // than 1 snapshot per document is raised to 1 and a budget below 1,024 bytes to 1,024.
    FileHistoryStore(QString root, int maxPerDocument, qint64 maxTotalBytes, Clock clock = {});

    [[nodiscard]] const QString &Root() const { return m_root; }
    [[nodiscard]] int MaxPerDocument() const { return m_maxPerDocument; }
    [[nodiscard]] qint64 MaxTotalBytes() const { return m_maxTotalBytes; }

    // 24 hex digits of the SHA-256 of the document's full path, or of an id starting with "untitled:"
    // taken as it is. Paths are taken exactly: "Report.pdf" and "report.pdf" are two documents.
    [[nodiscard]] static QString KeyFor(const QString &pathOrId);
    // The first 16 hex digits of the SHA-256 of the content.
    [[nodiscard]] static QString HashOf(const QByteArray &bytes);

    // Stores a version and returns its entry, or nothing when the content equals the newest snapshot
    // (then only the description's time moves). The time defaults to the clock's. A failure to create
    // the folder, rename or write the snapshot throws; the description and the pruning never fail
    // the save.
    std::optional<HistoryEntry> SaveBytes(const QString &documentKey, const std::optional<QString> &displayName,
                                          const std::optional<QString> &filePath, const QByteArray &bytes,
                                          const QString &reason, const std::optional<QDateTime> &time = {});
    // SaveBytes with the text as UTF-8.
    std::optional<HistoryEntry> Save(const QString &documentKey, const std::optional<QString> &displayName,
                                     const std::optional<QString> &filePath, const QString &text,
                                     const QString &reason, const std::optional<QDateTime> &time = {});

    // The document's snapshots, newest first; files whose names do not parse are left out.
    [[nodiscard]] std::vector<HistoryEntry> List(const QString &documentKey) const;
    // Every document with a readable description, most recently saved first.
    [[nodiscard]] std::vector<HistoryDocument> Documents() const;

    // The snapshot's content. A missing file throws FileNotFoundException, a damaged one
    // InvalidDataException.
    [[nodiscard]] QByteArray LoadBytes(const HistoryEntry &entry) const;
    [[nodiscard]] QString Load(const HistoryEntry &entry) const;

    // Deletes the snapshot's file; one already gone is no error while its folder exists.
    void Delete(const HistoryEntry &entry);
    // Deletes the document's folder with everything in it.
    void Clear(const QString &documentKey);

    // The size on disk of every snapshot file under the root.
    [[nodiscard]] qint64 TotalBytes() const;

    // Among entries ordered newest first, the autosaves to delete: every autosave of the last hour is
    // kept, then the newest of each hour of the last day, then the newest of each earlier day.
    [[nodiscard]] static std::vector<HistoryEntry> ThinnedAutosaves(const std::vector<HistoryEntry> &entries,
                                                                    const QDateTime &now);

private:
    [[nodiscard]] QString DocumentFolder(const QString &documentKey) const;
    [[nodiscard]] QString SnapshotPath(const HistoryEntry &entry) const;
    void WriteDescription(const QString &folder, const HistoryDocument &document) const;
    void StoreSnapshot(const QString &folder, const std::vector<HistoryEntry> &entries, const QString &name,
                       const QByteArray &bytes, qint64 size, const QString &hash) const;
    void Prune(const QString &documentKey, const QDateTime &now) const;
    void KeepWithinBudget() const;

    QString m_root;
    int m_maxPerDocument;
    qint64 m_maxTotalBytes;
    Clock m_clock;
    std::mutex m_lock; // serialises SaveBytes, Delete and Clear
};

} // namespace quorin::core::filesystem
