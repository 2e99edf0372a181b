#pragma once

#include <QDateTime>
#include <QString>

namespace quorin::core::filesystem {

// One stored version of a document. Everything here is read back from the snapshot's file name;
// nothing else is stored about a snapshot.
struct HistoryEntry {
    QString DocumentKey; // the document's folder name
    QString FileName;
    QDateTime Time; // UTC, to the millisecond
    QString Reason;
    qint64 Size = 0; // length of the uncompressed content
    QString Hash;    // first 16 hex digits of the content's SHA-256

    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

} // namespace quorin::core::filesystem
