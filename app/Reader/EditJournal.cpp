/*
 * Turns an edit history into a small JSON record in the work folder, under a random file name so
 * that several histories can share the folder. Write builds the record afresh each time and
 * replaces the file, or removes it when RecordOf yields nothing. Write failures of the platform's
 * exception type end in the log.
 */
#include "app/Reader/EditJournal.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/StateJson.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace lumivelle::reader {

namespace {

using quorin::core::filesystem::PathGuard::FullPath;

} // namespace

EditJournal::EditJournal(QString folder, std::shared_ptr<quorin::core::ILogger> logger)
    : m_folder(std::move(folder))
    , m_record(QDir(m_folder).filePath(QUuid::createUuid().toString(QUuid::Id128)
          + QLatin1String(quorin::core::filesystem::WorkFolder::RecordSuffix)))
    , m_logger(std::move(logger))
{ }

std::optional<HistoryRecord> EditJournal::RecordOf(const EditHistory &history, const QString &folder)
{
    const QString root = FullPath(folder);
    HistoryRecord record;
    // An opened file that itself lies in the work folder is marked new and stored relative to that
    // folder; any other keeps its path as given.
    record.IsNew = quorin::core::filesystem::PathGuard::IsInside(root, history.Original());
    record.Original = record.IsNew ? QDir(root).relativeFilePath(FullPath(history.Original())) : history.Original();
    record.OpenedProtected = history.IsOpenedProtected();
    record.Index = history.Index();
    for (qsizetype i = 1; i < history.Versions().size(); ++i) {
        const QFileInfo copy(FullPath(history.Versions().at(i)));
        // Only the file name is stored, so a copy must lie directly in the folder; one in a
        // subfolder makes the whole record impossible.
        if (copy.absolutePath() != root) {
            return std::nullopt;
        }
        record.Copies.append(copy.fileName());
    }
    if (!record.HasUnsavedChanges()) {
        return std::nullopt;
    }
    return record;
}

void EditJournal::Write(const EditHistory &history)
{
    const std::optional<HistoryRecord> record = RecordOf(history, m_folder);
    if (!record) {
        Remove();
        return;
    }
    try {
        quorin::core::filesystem::AtomicFileWriter::WriteAllText(
            m_record, StateJson::Write(quorin::core::Json(*record)), true);
    } catch (const quorin::core::Exception &error) {
        m_logger->Warning(error, u"Could not keep the record of unsaved changes {Record}", m_record);
    }
}

void EditJournal::Remove()
{
    // QFile::remove also fails when there is no file, which is normal before the first write, so
    // only a file still present is logged.
    if (!QFile::remove(m_record) && QFileInfo::exists(m_record)) {
        m_logger->Warning(u"Could not delete the record of unsaved changes {Record}", m_record);
    }
}

} // namespace lumivelle::reader
