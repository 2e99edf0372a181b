#pragma once

#include <QString>

namespace quorin::pdfengine::worker {

// A regular file held open by this process, and the path by which this process's workers open that very
// file for as long as it is held, whatever becomes of its name meanwhile (replaced or removed on disk).
// Holds nothing for a path that cannot be opened or is not a regular file; the workers then open that path.
class HeldFile
{
public:
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // "/proc/<this process>/fd/<descriptor>" while a file is held; else the path given.
    [[nodiscard]] const QString &Path() const { return m_path; }

private:
    int m_descriptor = -1;
    QString m_path;
};

} // namespace quorin::pdfengine::worker
