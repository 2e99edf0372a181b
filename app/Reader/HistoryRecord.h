#pragma once

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

namespace lumivelle::reader {

// What a run keeps, in its work folder, of one edit history with unsaved changes, so that a later run can
// give the changes back after a crash. Files in the work folder are named relative to it, so the record
// still fits when the folder is handed over to another run.
struct HistoryRecord {
    // The file the user opened (a full path) or, for a document made in the application, its file's path
    // relative to the work folder.
    QString Original;
    bool IsNew = false;
    // The opened file is encrypted; its working copies need not be.
    bool OpenedProtected = false;
    // The working copies, oldest first: plain file names in the work folder.
    QStringList Copies;
    // The entry shown: 0 is the opened file, k the k-th working copy.
    int Index = 0;

    // Whether there is anything to give back: a working copy shown, or a document with no file of the user's.
    [[nodiscard]] bool HasUnsavedChanges() const { return Index > 0 || IsNew; }

    friend bool operator==(const HistoryRecord &, const HistoryRecord &) = default;
};

// Every key in the order original, isNew, protected, copies, index.
void to_json(quorin::core::Json &json, const HistoryRecord &record);
// A record comes from a file anybody could have changed: a missing key, a mistyped value, an index that is
// not an entry, a working copy that is not a plain file name or an original that does not fit IsNew (a full
// path for the user's file; a path inside the folder, without "..", for a new document) throws nlohmann's
// json::exception.
void from_json(const quorin::core::Json &json, HistoryRecord &record);

} // namespace lumivelle::reader
