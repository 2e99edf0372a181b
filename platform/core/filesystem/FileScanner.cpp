/*
 * Walks the inputs lazily: a call to Next does just enough listing to find one more acceptable
 * file. Pending work sits in three places, drained in this order: files already listed, folders
 * still to list, inputs not yet looked at. ListFolder refills the first two, and StartInput begins
 * a folder input once both are empty. The set of reported paths lasts for the scanner's whole
 * life, so overlapping inputs yield a file once.
 */
#include "platform/core/filesystem/FileScanner.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/PathGuard.h"

#include <QDir>

#include <algorithm>

namespace quorin::core::filesystem {

FileScanner::FileScanner(QStringList inputs, ScanOptions options, std::stop_token stop)
    : m_inputs(std::move(inputs))
    , m_options(std::move(options))
    , m_stop(std::move(stop))
{
    QSet<QString> lowered;
    for (const QString &extension : std::as_const(m_options.Extensions)) {
        // Lower-cased once here because Accepts looks up a lower-cased suffix: ".PDF" in the
        // options then matches "Report.Pdf".
        lowered.insert(extension.toLower());
    }
    m_options.Extensions = lowered;
}

std::optional<ScannedFile> FileScanner::Next()
{
    for (;;) {
        if (m_stop.stop_requested()) {
            throw OperationCanceledException();
        }
        if (!m_files.empty()) {
            const QFileInfo file = m_files.front();
            m_files.pop_front();
            // Applies to files found by listing; a file named as an input goes straight to Take
            // below.
            if (file.fileName().endsWith(QLatin1String(AtomicFileWriter::PartialSuffix))) {
                continue;
            }
            if (auto taken = Take(file)) {
                return taken;
            }
        } else if (!m_folders.empty()) {
            const QString folder = m_folders.back();
            m_folders.pop_back();
            ListFolder(folder);
        } else if (m_nextInput < m_inputs.size()) {
            const QString input = m_inputs.at(m_nextInput++);
            const QFileInfo info(input);
            if (info.isFile()) {
                // The extension filter holds for named files too, so one that does not match is
                // passed over.
                if (auto taken = Take(info)) {
                    return taken;
                }
            } else if (info.isDir()) {
                StartInput(input);
            }
        } else {
            return std::nullopt;
        }
    }
}

bool FileScanner::Accepts(const QFileInfo &file) const
{
    if (m_options.Extensions.isEmpty()) {
        return true;
    }
    const QString suffix = file.suffix();
    // A name without a suffix is looked up as the empty string, so it passes a non-empty filter
    // only if that filter contains an empty entry. Only the last suffix counts: "a.tar.gz" is
    // looked up as ".gz".
    return m_options.Extensions.contains(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower());
}

std::optional<ScannedFile> FileScanner::Take(const QFileInfo &file)
{
    const QString full = PathGuard::FullPath(file.filePath());
    if (!Accepts(file) || m_reported.contains(full)) {
        return std::nullopt;
    }
    m_reported.insert(full);
    const QString suffix = file.suffix();
    return ScannedFile {full, file.fileName(), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix, file};
}

void FileScanner::StartInput(const QString &input)
{
    // The root is kept in canonical form because MayEnterLink compares it with canonical link
    // targets. Replacing it is sound only because Next gets here with no folder of the previous
    // input left to list.
    m_scanRoot = QFileInfo(input).canonicalFilePath();
    m_enteredLinkTargets.clear();
    m_folders.push_back(PathGuard::FullPath(input));
}

bool FileScanner::MayEnterLink(const QFileInfo &link)
{
    if (!m_options.FollowReparsePoints) {
        return false;
    }
    const QString target = link.canonicalFilePath();
    // The canonical path is empty when the target does not exist, so dangling links stop here.
    if (target.isEmpty() || !PathGuard::IsInside(m_scanRoot, target)) {
        return false; // a link out of the scanned folder is never followed
    }
    if (link.isDir()) {
        // With /in/a/loop pointing to /in/a, the link is entered once; listing it finds loop again
        // with the same target, which is now refused, and the walk ends.
        if (m_enteredLinkTargets.contains(target)) {
            return false;
        }
        m_enteredLinkTargets.insert(target);
    }
    return true;
}

void FileScanner::ListFolder(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    std::vector<QString> subfolders;
    // Files are queued at once while subfolders wait, so a folder's own files come out before
    // those of its subfolders.
    for (const QFileInfo &entry : entries) {
        if (!m_options.IncludeHidden && entry.fileName().startsWith(QLatin1Char('.'))) {
            continue;
        }
        if (entry.isSymLink() && !MayEnterLink(entry)) {
            continue;
        }
        if (entry.isDir()) {
            if (m_options.Recursive) {
                subfolders.push_back(entry.filePath());
            }
        } else if (entry.isFile()) {
            m_files.push_back(entry);
        }
    }
    // The last pushed is listed first, so push in reverse to keep the listing order.
    std::for_each(subfolders.rbegin(), subfolders.rend(), [this](const QString &path) { m_folders.push_back(path); });
}

} // namespace quorin::core::filesystem
