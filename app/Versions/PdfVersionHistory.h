#pragma once

#include "platform/core/history/HistoryEntry.h"

#include <QFuture>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace quorin::core {
class ILogger;
}
namespace quorin::core::filesystem {
class FileHistoryStore;
}

namespace lumivelle::versions {

// Why a version was kept; the stored text of each is ReasonId's.
enum class PdfHistoryReason : int { Opened = 0, Change = 1, Saved = 2, BeforeRestore = 3 };

// The versions of the user's PDFs on disk: a snapshot of a file for a document, kept in the file-history
// store under the document's key. Snapshots run on a private one-thread queue, strictly in the order they
// were asked for; a listing queues behind them, so it sees every snapshot asked for before it. A failed
// snapshot is logged and dropped and never holds up the ones after it; the first snapshot that the store
// could not keep (a full disk, a refused folder) is also told to the failure handler, once for the life of
// the history, so that the user learns that versions are not being kept. A content file other than the user
// file (a working copy) gets a second link when its snapshot is queued, so deleting the copy meanwhile
// loses no version.
//
// Called on the UI thread. The store and the logger are shared with the queued work, which may outlive
// a caller; destroying the history waits for the queued snapshots, so none is lost at exit.
class PdfVersionHistory
{
public:
    // A file larger than this is not kept; one of exactly this size is.
    static constexpr qint64 MaxSnapshotBytes = 64 * 1024 * 1024;

    // Called on the snapshot queue's thread with the reason (the store's error message).
    using FailureHandler = std::function<void(const QString &reason)>;

    PdfVersionHistory(std::shared_ptr<quorin::core::filesystem::FileHistoryStore> store,
        std::shared_ptr<quorin::core::ILogger> logger, FailureHandler onFirstFailure = {});
    ~PdfVersionHistory();
    PdfVersionHistory(const PdfVersionHistory &) = delete;
    PdfVersionHistory &operator=(const PdfVersionHistory &) = delete;

    [[nodiscard]] quorin::core::filesystem::FileHistoryStore &Store() const { return *m_store; }
    [[nodiscard]] const std::shared_ptr<quorin::core::filesystem::FileHistoryStore> &SharedStore() const
    {
        return m_store;
    }

    // The store's key of a document's path: every version of that file gathers under it.
    [[nodiscard]] static QString KeyFor(const QString &path);
    // "opened", "change", "saved", "before-restore"; an unknown value is "before-restore".
    [[nodiscard]] static QString ReasonId(PdfHistoryReason reason);

    // Keeps the bytes of content as a version of the document userFile (the file the user works on; the
    // content may be a working copy of it). Completes once the snapshot has been stored, skipped (a
    // missing content file, one over MaxSnapshotBytes, content equal to the newest version) or dropped
    // after a read or write failure, which is logged: it never fails.
    [[nodiscard]] QCoro::Task<> SnapshotAsync(QString userFile, QString content, PdfHistoryReason reason);
    // The same for a caller that does not wait.
    void Snapshot(const QString &userFile, const QString &content, PdfHistoryReason reason);
    // The versions of the document, newest first, once every snapshot queued before this call has run.
    [[nodiscard]] QCoro::Task<std::vector<quorin::core::filesystem::HistoryEntry>> ListAsync(QString userFile);
    // Completes when the most recently queued snapshot has.
    [[nodiscard]] QFuture<void> Pending() const { return m_pending; }

private:
    struct FailureNotice;

    [[nodiscard]] QFuture<void> Queue(const QString &userFile, const QString &content, PdfHistoryReason reason);

    std::shared_ptr<quorin::core::filesystem::FileHistoryStore> m_store;
    std::shared_ptr<quorin::core::ILogger> m_logger;
    std::shared_ptr<FailureNotice> m_failure; // shared with the queued work
    std::unique_ptr<QThreadPool> m_queue; // one thread: the order of the calls is the order on disk
    QFuture<void> m_pending;
};

} // namespace lumivelle::versions
