#pragma once

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::core::filesystem {

struct ScanOptions {
    bool Recursive = true;
    // Accepted extensions with their dot (".pdf"), compared ignoring case; empty accepts every file.
    QSet<QString> Extensions;
    // Enter linked folders and list linked files, as long as they stay inside the scanned folder.
    bool FollowReparsePoints = false;
    bool IncludeHidden = false;
};

struct ScannedFile {
    QString FullPath;
    QString Name;
    QString Extension; // with its dot, empty when the name has none
    QFileInfo Info;
};

// Expands files and folders into the files to process, each reported once, pulled one at a time.
// Inside folders it skips hidden entries (unless asked), links (unless asked, and then only those
// that stay inside the scanned folder), special files, unreadable folders and unfinished atomic
// writes (".partial"). A file named directly in the inputs is taken whatever its attributes; inputs
// that are neither file nor folder are ignored. Blocking: run it on a pool thread.
class FileScanner
{
public:
    FileScanner(QStringList inputs, ScanOptions options, std::stop_token stop = {});

    // The next file, or nothing at the end. Throws OperationCanceledException when stopped.
    [[nodiscard]] std::optional<ScannedFile> Next();

private:
    [[nodiscard]] bool Accepts(const QFileInfo &file) const;
    [[nodiscard]] std::optional<ScannedFile> Take(const QFileInfo &file);
    void ListFolder(const QString &folder);
    [[nodiscard]] bool MayEnterLink(const QFileInfo &link);
    void StartInput(const QString &input);

    QStringList m_inputs;
    qsizetype m_nextInput = 0;
    ScanOptions m_options;
    std::stop_token m_stop;
    QSet<QString> m_reported;
    std::deque<QFileInfo> m_files; // files of the folder being listed, in order
    std::vector<QString> m_folders; // folders still to list, the next on top
    QString m_scanRoot; // real path of the folder input being scanned
    QSet<QString> m_enteredLinkTargets; // guards against link cycles
};

} // namespace quorin::core::filesystem
