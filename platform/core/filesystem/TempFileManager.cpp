/*
 * Hands out unique paths in one private folder and deletes the files that have grown old there. It
 * keeps no list of the paths it issued. Cleanup goes by modification time alone, so maxAge must be
 * longer than a file may stay in use without being written.
 */
#include "platform/core/filesystem/TempFileManager.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUuid>

namespace quorin::core::filesystem {

// The root is made absolute once, so a later change of the working folder does not move it.
TempFileManager::TempFileManager(const QString &folder, Clock clock)
    : m_root(PathGuard::FullPath(folder))
    , m_clock(std::move(clock))
{
    CreatePrivateFolder(m_root);
}

QString TempFileManager::CreateTempFilePath(const QString &extension) const
{
    if (extension.isNull()) {
        throw ArgumentNullException(QStringLiteral("extension"));
    }
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return QDir(m_root).filePath(QUuid::createUuid().toString(QUuid::Id128) + suffix);
}

int TempFileManager::Cleanup(std::chrono::seconds maxAge) const
{
    // With the clock at 12:00 and a maxAge of 3600 seconds the cut-off is 11:00; a file written at
    // exactly 11:00 stays.
    const QDateTime cutOff = m_clock().addSecs(-maxAge.count());
    int deleted = 0;
    QDirIterator files(
        m_root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.isSymLink() || !PathGuard::IsInside(m_root, file.absoluteFilePath())) {
            continue;
        }
        const QDateTime written = file.lastModified().toUTC();
        if (written.isValid() && written < cutOff && QFile::remove(file.absoluteFilePath())) {
            ++deleted;
        }
    }
    return deleted;
}

} // namespace quorin::core::filesystem
