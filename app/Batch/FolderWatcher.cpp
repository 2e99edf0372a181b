#include "app/Batch/FolderWatcher.h"

#include "app/Batch/OpenForWriting.h"
#include "app/Batch/PdfFolder.h"
#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace lumivelle::batch {

namespace {

// What the folder's notifications report: new names (created or moved in), changes of content or times,
// and a writer closing the file; and the folder itself going away.
constexpr uint32_t fileEvents = IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// Hidden and editors' lock or backup files ("~$name.pdf") are never work for the watcher.
bool IsIgnoredName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~'));
}

// The file opens for reading now (its permissions let us read it).
bool CanRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    [[nodiscard]] int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// The watcher's state and work, confined to the watcher's thread once started: no lock is needed, and a
// path moves from pending to seen within one run, so it is handed over once.
class FolderWatcherCore : public QObject
{
public:
    FolderWatcherCore(QString folder, FolderWatcher::Found found, FolderWatcher::Options options,
        std::chrono::milliseconds interval)
        : m_folder(std::move(folder))
        , m_found(std::move(found))
        , m_options(std::move(options))
        , m_interval(interval)
        , m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_inotify.Get() < 0) {
            throw quorin::core::IOException(
                QStringLiteral("The folder cannot be watched: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (!AddWatch()) {
            throw quorin::core::IOException(QStringLiteral("The folder %1 cannot be watched: %2")
                                                .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }

    // The PDFs present now are never handed over.
    void ExcludeExisting()
    {
        for (const QString &path : PdfsIn(m_folder)) {
            m_seen.insert(path);
        }
    }

    // On the watcher's thread: the notifications and both timers (children of this object) start; the first
    // rescan runs now.
    void Start()
    {
        auto *notifier = new QSocketNotifier(m_inotify.Get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { Guard([this] { ReadEvents(); }); });
        auto *settle = new QTimer(this);
        // Precise, as the fast path's single shot is: a coarse timer may fire a little early or late, which
        // would shorten the quiet time asked for or let a fast path started right after a check hand a file
        // over before the next check has seen it grow again.
        settle->setTimerType(Qt::PreciseTimer);
        settle->setInterval(m_options.SettlePeriod);
        connect(settle, &QTimer::timeout, this, [this] { Guard([this] { Check(); }); });
        settle->start();
        auto *rescan = new QTimer(this);
        rescan->setInterval(m_interval);
        connect(rescan, &QTimer::timeout, this, [this] { Guard([this] { Scan(); }); });
        rescan->start();
        Guard([this] { Scan(); });
    }

    void Scan()
    {
        if (m_watch < 0 && QFileInfo(m_folder).isDir()) {
            AddWatch(); // the folder is back after it was removed
        }
        for (const QString &path : PdfsIn(m_folder)) {
            Candidate(path, false);
        }
    }

private:
    template<typename Action>
    static void Guard(Action action)
    {
        quorin::ui::Guarded(QStringLiteral("watching a folder"), action);
    }

    bool AddWatch()
    {
        m_watch = inotify_add_watch(m_inotify.Get(), QFile::encodeName(m_folder).constData(),
            fileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        return m_watch >= 0;
    }

    void ReadEvents()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = read(m_inotify.Get(), buffer, sizeof buffer);
            if (length <= 0) {
                return; // drained (EAGAIN) or failed; the rescan covers what was missed
            }
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                Take(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void Take(const inotify_event &event)
    {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            Scan(); // notifications were lost
            return;
        }
        if ((event.mask & folderGone) != 0) {
            if (m_watch >= 0 && (event.mask & IN_IGNORED) == 0) {
                inotify_rm_watch(m_inotify.Get(), m_watch); // moved away: its names are no longer our folder's
            }
            m_watch = -1;
            return;
        }
        if (event.len == 0 || (event.mask & IN_ISDIR) != 0 || (event.mask & fileEvents) == 0) {
            return;
        }
        const QString name = QFile::decodeName(event.name);
        if (IsPdfName(name)) {
            Candidate(QDir(m_folder).filePath(name), (event.mask & IN_CLOSE_WRITE) != 0);
        }
    }

    // A report of path: its wait starts again. When a writer has just closed it and nobody else has it
    // open for writing, its size now is kept, and if nothing more is reported it is handed over one settle
    // period later, without waiting for the second regular check (the quiet time asked for is the same).
    void Candidate(const QString &path, bool closedAfterWrite)
    {
        if (IsIgnoredName(QFileInfo(path).fileName()) || m_seen.contains(path)) {
            return;
        }
        Pending &entry = m_pending[path];
        entry.Size = -1;
        entry.ClosedSize = -1;
        ++entry.Generation;
        const QFileInfo file(path);
        if (!closedAfterWrite || !file.isFile() || IsOpenForWriting(path)) {
            return;
        }
        entry.ClosedSize = file.size();
        QTimer::singleShot(m_options.SettlePeriod, Qt::PreciseTimer, this,
            [this, path, generation = entry.Generation] { Guard([&] { CheckClosed(path, generation); }); });
    }

    // The fast path's check of a file closed after writing, unless it was reported again since.
    void CheckClosed(const QString &path, quint64 generation)
    {
        const auto entry = m_pending.constFind(path);
        if (entry == m_pending.cend() || entry->Generation != generation) {
            return;
        }
        if (IsSettled(path, entry->ClosedSize)) {
            HandOver({path});
        }
    }

    // The file has the non-zero size it had at the previous check, opens, and nobody is writing it.
    [[nodiscard]] static bool IsSettled(const QString &path, qint64 previousSize)
    {
        const QFileInfo file(path);
        return file.isFile() && file.size() > 0 && file.size() == previousSize && CanRead(path)
            && !IsOpenForWriting(path);
    }

    void Check()
    {
        QStringList ready;
        for (auto entry = m_pending.begin(); entry != m_pending.end();) {
            const QFileInfo file(entry.key());
            if (!file.isFile()) {
                entry = m_pending.erase(entry); // gone, or not a file
                continue;
            }
            if (IsSettled(entry.key(), entry->Size)) {
                ready.push_back(entry.key());
            } else {
                entry->Size = file.size();
            }
            ++entry;
        }
        HandOver(ready);
        if (m_options.OnChecked) {
            m_options.OnChecked(static_cast<int>(m_pending.size()));
        }
    }

    // Moves the paths from pending to seen, then calls back once for each, in path order.
    void HandOver(QStringList paths)
    {
        for (const QString &path : paths) {
            m_pending.remove(path);
            m_seen.insert(path);
        }
        std::sort(paths.begin(), paths.end());
        for (const QString &path : paths) {
            Guard([this, &path] { m_found(path); });
        }
    }

    struct Pending {
        qint64 Size = -1; // at the last check; -1 when reported since
        qint64 ClosedSize = -1; // when its writer closed it, for the fast path
        quint64 Generation = 0; // counts its reports
    };

    const QString m_folder;
    const FolderWatcher::Found m_found;
    const FolderWatcher::Options m_options;
    const std::chrono::milliseconds m_interval;
    Descriptor m_inotify;
    int m_watch = -1;
    QSet<QString> m_seen; // handed over (or present at the start and excluded); only grows
    QHash<QString, Pending> m_pending;
};

FolderWatcher::FolderWatcher(QString folder, std::chrono::milliseconds interval, Found found, bool includeExisting,
    Options options)
    : m_folder(std::move(folder))
    , m_interval(std::clamp(interval, ShortestInterval, LongestInterval))
{
    if (!QFileInfo(m_folder).isDir()) {
        throw quorin::core::FileNotFoundException(QStringLiteral("The folder to watch does not exist."), m_folder);
    }
    auto core = std::make_unique<FolderWatcherCore>(m_folder, std::move(found), std::move(options), m_interval);
    if (!includeExisting) {
        core->ExcludeExisting();
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Folder watcher"));
    m_core = core.release();
    m_core->moveToThread(m_thread.get());
    // The core goes with its thread, on that thread, so its notifier and timers stop where they run.
    QObject::connect(m_thread.get(), &QThread::finished, m_core, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_core, [core = m_core] { core->Start(); }, Qt::QueuedConnection);
}

FolderWatcher::~FolderWatcher()
{
    Dispose();
}

void FolderWatcher::Scan()
{
    if (m_core != nullptr) {
        QMetaObject::invokeMethod(
            m_core, [core = m_core] { quorin::ui::Guarded(QStringLiteral("watching a folder"), [core] { core->Scan(); }); },
            Qt::QueuedConnection);
    }
}

void FolderWatcher::Dispose()
{
    if (m_core == nullptr) {
        return;
    }
    m_core = nullptr;
    m_thread->quit();
    m_thread->wait();
}

} // namespace lumivelle::batch
