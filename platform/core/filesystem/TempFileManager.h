#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

namespace quorin::core::filesystem {

// Unique paths in the product's temporary folder, and the sweep of old files out of it.
class TempFileManager
{
public:
    using Clock = std::function<QDateTime()>;

    // Creates the folder (and its parents, private to the user). clock gives the current UTC time.
    explicit TempFileManager(const QString &folder, Clock clock = &QDateTime::currentDateTimeUtc);

    [[nodiscard]] const QString &Root() const { return m_root; }

    // A fresh path named by a new GUID and the extension (".pdf" and "pdf" alike); no file is created.
    [[nodiscard]] QString CreateTempFilePath(const QString &extension) const;

    // Deletes files under Root last written before now - maxAge; links are neither followed nor
    // deleted, and a file that cannot be read or deleted is skipped. Returns how many were deleted.
    int Cleanup(std::chrono::seconds maxAge) const;

private:
    QString m_root;
    Clock m_clock;
};

} // namespace quorin::core::filesystem
