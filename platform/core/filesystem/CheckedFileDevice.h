#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace quorin::core::filesystem {

// The steps at which a disk can refuse a file's content.
enum class DiskStep { Write, Sync, Close };

// A new file opened for writing in which no failure goes unnoticed. Writes are gathered in a buffer of
// BufferBytes and handed to the system in large pieces. The first failure of any step (a write, the flush
// to the disk, the close) is kept with the system's error number, and every later write fails at once, so
// a writer that ignores one failed write cannot leave a file with a hole in it. The kept failure is thrown
// as the platform's error about the target the file stands in for: a full disk or quota is "There is not
// enough free space on …", naming the target's folder. Used by one thread at a time, whichever it is.
class CheckedFileDevice : public QIODevice
{
public:
    static constexpr qsizetype BufferBytes = 65536;

    // Creates path as a new file (a file of that name must not exist) with mode 0666 less the umask and
    // opens the device for writing. target is the file whose failures the messages name. Throws the
    // platform's error when the file cannot be created.
    CheckedFileDevice(const QString &path, QString target);
    // Closes the file without checking; Finish is the checked way.
    ~CheckedFileDevice() override;
    CheckedFileDevice(const CheckedFileDevice &) = delete;
    CheckedFileDevice &operator=(const CheckedFileDevice &) = delete;

    [[nodiscard]] bool isSequential() const override { return true; }

    // The path the file was created at.
    [[nodiscard]] const QString &FileName() const noexcept { return m_path; }
    // The descriptor of the open file, or -1 once it is closed.
    [[nodiscard]] int Handle() const noexcept { return m_fd; }
    [[nodiscard]] bool Failed() const noexcept { return m_error != 0; }
    // Throws the kept failure; nothing when every step so far succeeded.
    void ThrowIfFailed() const;
    // Hands the buffer to the system, flushes the file to the disk and closes it, each step checked;
    // throws the first failure of these or of any earlier write.
    void Finish();

    // A seam for tests: fault is asked before every step of every such file in this process, with the
    // target the file stands in for, and answers 0 to let the step run, or an errno value to make it fail
    // with that error as the disk would. An empty function removes the seam.
    using DiskFault = std::function<int(DiskStep step, const QString &target)>;
    static void SetDiskFaultForTests(DiskFault fault);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // Hands the buffer to the system; false after a failure, which is kept.
    bool Drain();
    // Keeps error as the device's failure unless one is kept already; always false.
    bool Fail(int error);

    int m_fd = -1;
    QString m_path;
    QString m_target;
    QByteArray m_buffer;
    int m_error = 0; // the errno value of the first failure; 0 while none
};

} // namespace quorin::core::filesystem
