#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace lumivelle::batch {

class FolderWatcherCore;

struct FolderWatcherOptions {
    // After every settle check, with the number of files still pending.
    using Checked = std::function<void(int pending)>;
    static constexpr std::chrono::milliseconds DefaultSettlePeriod {2000};

    std::chrono::milliseconds SettlePeriod = DefaultSettlePeriod;
    Checked OnChecked;
};

// Watches one folder (not its subfolders) for PDF files and hands each file over once it has settled,
// and only once in the watcher's life. Three sources feed it: the kernel's notifications for the folder
// (inotify), a rescan of the folder at construction and then every interval (which also finds files whose
// notifications were lost, and watches the folder again once it is back after being removed), and a
// settle check every settle period.
//
// A reported file is handed over at a settle check when its size is above 0 and the same as at the
// previous check, it opens for reading, and no process has it open for writing. Every new notification
// for the file starts the wait again; a file closed after writing counts as checked once, so it is handed
// over at the next check. Names beginning with '.' or '~' are never reported. Paths are compared exactly:
// on Linux, names that differ only in letter case are different files; the ".pdf" ending is matched in
// any letter case.
//
// The watcher runs on a thread of its own: the found callback, the checked observer and every file-system
// call run there, one at a time. The found callback must not block on the thread that disposes the
// watcher (the batch page only posts the path to its own thread); what it throws goes to the safety net.
class FolderWatcher
{
public:
    using Found = std::function<void(const QString &path)>;
    using Checked = FolderWatcherOptions::Checked;

    static constexpr std::chrono::milliseconds DefaultSettlePeriod = FolderWatcherOptions::DefaultSettlePeriod;
    // Rescans come at most this often.
    static constexpr std::chrono::milliseconds ShortestInterval {std::chrono::minutes(1)};
    // Longer intervals are held to this (the timers' own limit, about 24 days).
    static constexpr std::chrono::milliseconds LongestInterval {0x7FFFFFFF};

    using Options = FolderWatcherOptions;

    // Starts watching at once: with includeExisting false, the PDFs in the folder now are never handed
    // over; with true they are handed over like new ones. FileNotFoundException when folder is not an
    // existing folder, IOException when the kernel refuses to watch it.
    FolderWatcher(QString folder, std::chrono::milliseconds interval, Found found, bool includeExisting,
        Options options = {});
    // Disposes.
    ~FolderWatcher();

    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    [[nodiscard]] const QString &Folder() const { return m_folder; }
    // The rescan period in effect: interval held to ShortestInterval..LongestInterval.
    [[nodiscard]] std::chrono::milliseconds Interval() const { return m_interval; }

    // Reports every PDF of the folder as a candidate, on the watcher's thread (soon after this returns).
    void Scan();
    // Stops the notifications and both timers. Waits for a check or rescan in flight, so that no file is
    // handed over once this has returned. Later calls do nothing.
    void Dispose();

private:
    QString m_folder;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<QThread> m_thread;
    FolderWatcherCore *m_core = nullptr; // lives on m_thread; deleted there when the thread ends
};

} // namespace lumivelle::batch
