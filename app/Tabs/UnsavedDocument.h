#pragma once

#include "app/Reader/HistoryRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace lumivelle::reader {

// A document whose unsaved changes an earlier run left behind when it crashed, as its record tells them.
struct UnsavedDocument {
    // The earlier run's work folder and the record in it.
    QString Folder;
    QString RecordPath;
    // Only the working copies still on disk, the index moved with them.
    HistoryRecord Record;
    // When the record was last written, in UTC.
    QDateTime Changed;

    // The file the tab showed as its own: the user's file, or a new document's file in Folder.
    [[nodiscard]] QString Path() const
    {
        return Record.IsNew ? QDir(Folder).filePath(Record.Original) : Record.Original;
    }
    [[nodiscard]] QString FileName() const { return QFileInfo(Path()).fileName(); }
};

} // namespace lumivelle::reader
