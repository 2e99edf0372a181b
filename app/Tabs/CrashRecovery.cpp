/*
 * Finds unsaved changes in the work folders of ended runs and gives them to the current one. The
 * constructor reads the records into m_documents, oldest change first, and removes folders with
 * nothing pending. TakeOver links a document's files into a new folder and leaves the old ones in
 * place; Settle deletes the old ones, and the folder with its last document. To keep the changes,
 * call TakeOver before Settle.
 */
#include "app/Tabs/CrashRecovery.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/EditJournal.h"
#include "app/Reader/StateJson.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lumivelle::reader {

namespace {

using quorin::core::filesystem::WorkFolder;
using quorin::core::filesystem::PathGuard::FullPath;

// A record is a few hundred bytes; anything far larger is not one of ours.
constexpr qint64 maxRecordSize = 1 << 20;

HistoryRecord ParseRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The record could not be read: %1").arg(file.errorString()));
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > maxRecordSize) {
        throw quorin::core::InvalidDataException(QStringLiteral("The record is too large."));
    }
    // Covers both the parse and the conversion to HistoryRecord, so a field of the wrong type
    // counts as damage too.
    try {
        return StateJson::Parse(QString::fromUtf8(file.readAll())).get<HistoryRecord>();
    } catch (const quorin::core::Json::exception &error) {
        throw quorin::core::InvalidDataException(
            QStringLiteral("The record is damaged: %1").arg(QString::fromUtf8(error.what())));
    }
}

// Keeps the working copies still on disk, the index moving with the one shown; a history whose shown entry is
// gone cannot be given back.
HistoryRecord KeepExisting(HistoryRecord record, const QString &folder)
{
    QStringList kept;
    int index = 0;
    for (qsizetype i = 0; i < record.Copies.size(); ++i) {
        if (QFileInfo(QDir(folder).filePath(record.Copies.at(i))).isFile()) {
            kept.append(record.Copies.at(i));
            // Index counts copies from 1; 0 stands for the original. With copies a, b, c and Index
            // 3, a missing b leaves a, c and index 2; a missing c leaves index at 0, which the
            // check below refuses.
            if (i + 1 == record.Index) {
                index = static_cast<int>(kept.size());
            }
        }
    }
    // With Index 0 the original is shown. Only a new document keeps its original in the work
    // folder, so only then is its presence checked here.
    const bool shownKept
        = record.Index == 0 ? !record.IsNew || QFileInfo(QDir(folder).filePath(record.Original)).isFile() : index > 0;
    if (!shownKept) {
        throw quorin::core::InvalidDataException(QStringLiteral("The copy with the changes no longer exists."));
    }
    record.Copies = kept;
    record.Index = index;
    return record;
}

// A second name for the file (a copy where the file system has none to give); the file is then the new run's
// as well as the old one's, and deleting the old name loses nothing.
void LinkOrCopy(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return;
    }
    // Saved at once, because QFile::copy may overwrite errno. A taken target name or a missing
    // path would defeat a copy as well, so none is tried; after other errors, such as a different
    // file system, the copy decides, and if it fails the link's error is reported.
    const int error = errno;
    if (error == EEXIST || error == ENOENT || !QFile::copy(from, to)) {
        quorin::core::ThrowForErrno(error, QStringLiteral("Could not take over the file %1:").arg(from));
    }
}

} // namespace

CrashRecovery::CrashRecovery(
    std::vector<std::unique_ptr<WorkFolder>> ended, std::shared_ptr<quorin::core::ILogger> logger)
    : m_folders(std::move(ended))
    , m_logger(std::move(logger))
{
    for (const std::unique_ptr<WorkFolder> &folder : m_folders) {
        Read(*folder);
    }
    // Stable, so documents with equal times stay in the order they were read.
    std::stable_sort(m_documents.begin(), m_documents.end(),
        [](const UnsavedDocument &a, const UnsavedDocument &b) { return a.Changed < b.Changed; });
    // The paths are collected first because RemoveIfSettled erases from m_folders, which would
    // invalidate a loop running over it.
    QStringList paths;
    for (const std::unique_ptr<WorkFolder> &folder : m_folders) {
        paths.append(folder->Path());
    }
    for (const QString &path : paths) {
        RemoveIfSettled(path);
    }
}

CrashRecovery::~CrashRecovery() = default;

void CrashRecovery::Read(const WorkFolder &folder)
{
    for (const QString &recordPath : folder.Records()) {
        // Caught for each record, so one that is damaged does not hide the others. Its file is
        // deleted, and a folder left without any usable record is then removed by the constructor.
        try {
            m_documents.push_back(ReadDocument(folder.Path(), recordPath));
        } catch (const quorin::core::Exception &error) {
            m_logger->Warning(error, u"Unsaved changes left by a crash cannot be given back: {Record}", recordPath);
            QFile::remove(recordPath);
        }
    }
}

UnsavedDocument CrashRecovery::ReadDocument(const QString &folder, const QString &recordPath) const
{
    UnsavedDocument document;
    document.Folder = FullPath(folder);
    document.RecordPath = recordPath;
    document.Record = KeepExisting(ParseRecord(recordPath), document.Folder);
    document.Changed = QFileInfo(recordPath).lastModified().toUTC();
    // Tested after KeepExisting, which may have shortened the copies and moved the index.
    if (!document.Record.HasUnsavedChanges()) {
        throw quorin::core::InvalidDataException(QStringLiteral("The record holds no unsaved changes."));
    }
    return document;
}

// All or nothing: if any step throws, the names made so far in the new folder are removed again
// and the old files are untouched.
std::shared_ptr<EditHistory> CrashRecovery::TakeOver(const UnsavedDocument &document, const QString &folder) const
{
    const QDir from(document.Folder);
    const QDir to(folder);
    QStringList made;
    QString madeFolder;
    // Captures by reference, so it sees what is added later. Files go first because rmdir removes
    // only an empty folder.
    auto undo = qScopeGuard([&made, &madeFolder] {
        for (const QString &path : made) {
            QFile::remove(path);
        }
        if (!madeFolder.isEmpty()) {
            QDir().rmdir(madeFolder);
        }
    });
    QStringList versions;
    if (document.Record.IsNew) {
        const QString target = to.filePath(document.Record.Original);
        madeFolder = QFileInfo(target).absolutePath();
        quorin::core::CreatePrivateFolder(madeFolder);
        LinkOrCopy(from.filePath(document.Record.Original), target);
        // Listed only once the link exists: if the name was already taken, LinkOrCopy throws and
        // the undo must not delete that other file.
        made.append(target);
        versions.append(target);
    } else {
        versions.append(document.Record.Original);
    }
    for (const QString &copy : document.Record.Copies) {
        LinkOrCopy(from.filePath(copy), to.filePath(copy));
        made.append(to.filePath(copy));
        versions.append(to.filePath(copy));
    }
    // versions holds the original at 0 and the copies after it, so the record's Index fits
    // unchanged: 2 is the second copy.
    auto history = std::make_shared<EditHistory>(versions, document.Record.Index, document.Record.OpenedProtected);
    history->SetJournal(std::make_unique<EditJournal>(folder, m_logger));
    // Comes last, so that a failure while making the history or its journal still undoes the
    // links.
    undo.dismiss();
    return history;
}

void CrashRecovery::Settle(const UnsavedDocument &document)
{
    // Copied: the document may be an element of the list that changes here.
    const UnsavedDocument settled = document;
    const QDir folder(settled.Folder);
    for (const QString &copy : settled.Record.Copies) {
        QFile::remove(folder.filePath(copy));
    }
    if (settled.Record.IsNew) {
        const QString file = folder.filePath(settled.Record.Original);
        QFile::remove(file);
        // Original may lie in a subfolder of its own, which goes once empty. When it lies directly
        // in the work folder, that folder is left to RemoveIfSettled.
        if (const QString parent = QFileInfo(file).absolutePath(); parent != settled.Folder) {
            QDir().rmdir(parent);
        }
    }
    QFile::remove(settled.RecordPath);
    // Matched by record path, since one folder can hold several documents. It must happen before
    // RemoveIfSettled, or this document would still count as pending and keep its folder.
    std::erase_if(m_documents, [&settled](const UnsavedDocument &d) { return d.RecordPath == settled.RecordPath; });
    RemoveIfSettled(settled.Folder);
}

void CrashRecovery::RemoveIfSettled(const QString &folder)
{
    // Compared in one form: a folder is never removed while a document of it is pending.
    const QString full = FullPath(folder);
    const bool pending = std::any_of(m_documents.cbegin(), m_documents.cend(),
        [&full](const UnsavedDocument &document) { return FullPath(document.Folder) == full; });
    if (pending) {
        return;
    }
    const auto found = std::find_if(m_folders.begin(), m_folders.end(),
        [&full](const std::unique_ptr<WorkFolder> &owned) { return FullPath(owned->Path()) == full; });
    // A folder already removed is no longer in the list, so a repeated call does nothing. Remove
    // runs before erase, which destroys the WorkFolder object.
    if (found != m_folders.end()) {
        (*found)->Remove();
        m_folders.erase(found);
    }
}

} // namespace lumivelle::reader
