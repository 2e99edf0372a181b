#include "app/Versions/PdfVersionHistory.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/history/FileHistoryStore.h"
#include "platform/core/logging/Logging.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace lumivelle::versions {

namespace {

using quorin::core::filesystem::FileHistoryStore;
using quorin::core::filesystem::HistoryEntry;

// The whole file, or nothing when it is missing or too large to keep. The file may change or vanish
// while it is read: a short read is a read failure, never a partial version.
std::optional<QByteArray> ReadKeepable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() > PdfVersionHistory::MaxSnapshotBytes) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError) {
            throw quorin::core::UnauthorizedAccessException(file.errorString());
        }
        throw quorin::core::IOException(file.errorString());
    }
    const qint64 size = file.size();
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        throw quorin::core::IOException(QStringLiteral("The file could not be read to its end."));
    }
    return bytes;
}

// Runs one step of a snapshot. A read or write failure is logged and answered with its message; nothing
// may escape onto the queue's thread, and a fault of ours is logged as one.
template<typename Step>
std::optional<QString> Logged(quorin::core::ILogger &logger, Step step)
{
    try {
        step();
        return std::nullopt;
    } catch (const quorin::core::IOException &error) {
        logger.Warning(error, u"Could not store a PDF history snapshot");
        return error.Message();
    } catch (const quorin::core::UnauthorizedAccessException &error) {
        logger.Warning(error, u"Could not store a PDF history snapshot");
        return error.Message();
    } catch (const std::exception &error) {
        logger.Error(error, u"Unexpected failure while storing a PDF history snapshot");
        return std::nullopt;
    }
}

// Stores one snapshot; the reason when the store could not keep it. A content file that cannot be read
// is the document's trouble, not the history's, and is only logged.
std::optional<QString> StoreSnapshot(FileHistoryStore &store, quorin::core::ILogger &logger, const QString &userFile,
    const QString &content, const QString &reason)
{
    std::optional<QByteArray> bytes;
    if (Logged(logger, [&] { bytes = ReadKeepable(content); }) || !bytes) {
        return std::nullopt;
    }
    return Logged(logger, [&] {
        (void)store.SaveBytes(
            FileHistoryStore::KeyFor(userFile), QFileInfo(userFile).fileName(), userFile, *bytes, reason);
    });
}

// A working copy may be deleted (its tab closed, the document saved) before the snapshot's turn comes: a
// second link to it, made when the snapshot is queued, keeps the content until the snapshot has read it.
// The user's own file is read where it is. Nothing when the link cannot be made; the snapshot then reads
// the copy itself, if it is still there.
std::optional<QString> Pin(const QString &userFile, const QString &content)
{
    if (content == userFile) {
        return std::nullopt;
    }
    const QString pinned
        = content + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pin");
    if (::link(QFile::encodeName(content).constData(), QFile::encodeName(pinned).constData()) != 0) {
        return std::nullopt;
    }
    return pinned;
}

QCoro::Task<> AwaitQueued(QFuture<void> queued)
{
    co_await queued;
}

} // namespace

// The failure handler and whether it has been told; the flag is touched on the queue's one thread only.
struct PdfVersionHistory::FailureNotice {
    FailureHandler Handler;
    bool Told = false;

    void Tell(const QString &reason)
    {
        if (!Told && Handler) {
            Told = true;
            Handler(reason);
        }
    }
};

PdfVersionHistory::PdfVersionHistory(std::shared_ptr<FileHistoryStore> store,
    std::shared_ptr<quorin::core::ILogger> logger, FailureHandler onFirstFailure)
    : m_store(std::move(store))
    , m_logger(std::move(logger))
    , m_failure(std::make_shared<FailureNotice>(FailureNotice {std::move(onFirstFailure)}))
    , m_queue(std::make_unique<QThreadPool>())
    , m_pending(QtFuture::makeReadyFuture())
{
    m_queue->setMaxThreadCount(1);
}

PdfVersionHistory::~PdfVersionHistory() = default;

QString PdfVersionHistory::KeyFor(const QString &path)
{
    return FileHistoryStore::KeyFor(path);
}

QString PdfVersionHistory::ReasonId(PdfHistoryReason reason)
{
    switch (reason) {
    case PdfHistoryReason::Opened:
        return QStringLiteral("opened");
    case PdfHistoryReason::Change:
        return QStringLiteral("change");
    case PdfHistoryReason::Saved:
        return QStringLiteral("saved");
    default:
        return QStringLiteral("before-restore");
    }
}

QFuture<void> PdfVersionHistory::Queue(const QString &userFile, const QString &content, PdfHistoryReason reason)
{
    const std::optional<QString> pinned = Pin(userFile, content);
    m_pending = QtConcurrent::run(m_queue.get(),
        [store = m_store, logger = m_logger, failure = m_failure, userFile, content = pinned.value_or(content), pinned,
            reason = ReasonId(reason)] {
            quorin::core::diagnostics::FatalSignalHandler::PrepareThread();
            if (const std::optional<QString> failed = StoreSnapshot(*store, *logger, userFile, content, reason)) {
                failure->Tell(*failed);
            }
            if (pinned) {
                QFile::remove(*pinned);
            }
        });
    return m_pending;
}

QCoro::Task<> PdfVersionHistory::SnapshotAsync(QString userFile, QString content, PdfHistoryReason reason)
{
    return AwaitQueued(Queue(userFile, content, reason));
}

void PdfVersionHistory::Snapshot(const QString &userFile, const QString &content, PdfHistoryReason reason)
{
    (void)Queue(userFile, content, reason);
}

QCoro::Task<std::vector<HistoryEntry>> PdfVersionHistory::ListAsync(QString userFile)
{
    // The queue has one thread: the listing runs after every snapshot queued so far.
    return quorin::core::RunOnPool(
        *m_queue, [store = m_store, key = KeyFor(userFile)] { return std::as_const(*store).List(key); });
}

} // namespace lumivelle::versions
