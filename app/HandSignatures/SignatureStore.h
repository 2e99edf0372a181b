#pragma once

#include "app/HandSignatures/HandSignature.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace quorin::core {
class ILogger;
}

namespace lumivelle::signing {

// Keeps the signatures the user chose to save in signatures.json in one folder (data/pdf), newest first,
// at most Max of them. A file that exists but cannot be read or parsed is never written over: it is
// moved aside to "signatures.json.unreadable-<time>" with a warning that names the new path (never the
// content), so a damaged file loses nothing. UI thread only.
class SignatureStore
{
public:
    static constexpr const char *FileName = "signatures.json";
    static constexpr int Max = 10;

    // Touches no file.
    SignatureStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger);

    // The saved signatures in file order; an empty list when there is no file or it is unreadable (then
    // moved aside). Reads the whole file on the calling thread.
    [[nodiscard]] std::vector<HandSignature> Load();
    // Writes the first Max signatures atomically, creating the folder. A file found unreadable is moved
    // aside first; when that fails, nothing is written and the task fails with IOException, as it does
    // when the folder or the file cannot be written (the old file then stays as it was).
    [[nodiscard]] QCoro::Task<> SaveAsync(std::vector<HandSignature> signatures);

private:
    [[nodiscard]] QString FilePath() const;
    // Moves the unreadable file aside; true when it is out of the way.
    bool SetAside();

    QString m_folder;
    std::shared_ptr<quorin::core::ILogger> m_logger;
    // The file is missing, was read, or was set aside: a save may replace whatever is there.
    bool m_replaceable = false;
};

} // namespace lumivelle::signing
