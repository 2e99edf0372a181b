/*
 * Keeps versions of a document as compressed files whose names carry time, reason, hash and size,
 * so listing, ordering and finding duplicates need no file contents. A save lists the folder under
 * the lock, compares with the newest entry, renames or writes one file, updates the description
 * and then prunes by age, count and total size. Nothing is cached between calls: the folders are
 * the record, and each step that needs the current state lists them again. Keys and file names
 * from callers become paths through DocumentFolder and SnapshotPath, which check them first.
 */
#include "platform/core/history/FileHistoryStore.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/PrivateAccess.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/history/Gzip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace quorin::core::filesystem {

namespace {

constexpr int minimumPerDocument = 1;
constexpr qint64 minimumTotalBytes = 1024;
constexpr QLatin1String untitledPrefix("untitled:");
constexpr QStringView timePattern = u"yyyyMMdd'T'HHmmssfff'Z'";
// Eight date digits, "T", nine time digits down to milliseconds and "Z": 8 + 1 + 9 + 1 = 19. It
// must change together with timePattern and the offsets in ParseTime.
constexpr qsizetype timeLength = 19;
constexpr qint64 hourMs = 60LL * 60 * 1000;
constexpr qint64 dayMs = 24 * hourMs;

QString Extension()
{
    return QString::fromLatin1(FileHistoryStore::Extension);
}

QString Sha256Hex(const QByteArray &bytes, qsizetype digits)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(digits));
}

// Lower-cased and reduced to a-z, 0-9 and "-", so the reason can never add a "_" part to the name.
QString CleanReason(const QString &reason)
{
    QString clean;
    for (const QChar c : reason.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') {
            clean += c;
        }
    }
    return clean;
}

// The time comes first and has a fixed width, so comparing names as text also compares times;
// KeepWithinBudget relies on that. The size is that of the uncompressed content, so 2,048 bytes
// saved as "autosave" end in "_autosave_<hash>_2048.snapshot.gz".
QString SnapshotName(const QDateTime &time, const QString &reason, const QString &hash, qint64 size)
{
    return QStringList{Format::DateTime(time.toUTC(), timePattern), CleanReason(reason), hash, QString::number(size)}
               .join(QLatin1Char('_'))
         + Extension();
}

bool AllDigits(QStringView text)
{
    // The emptiness test is needed because all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "yyyyMMddTHHmmssfffZ", exactly, as a UTC time.
std::optional<QDateTime> ParseTime(QStringView text)
{
    // The length is tested first, which keeps the fixed positions 8 and 18 in range. Testing for
    // digits rules out signs and blanks that toInt would accept.
    if (text.size() != timeLength || text[8] != u'T' || text[18] != u'Z' || !AllDigits(text.left(8))
        || !AllDigits(text.mid(9, 9))) {
        return std::nullopt;
    }
    const auto number = [&](qsizetype at, qsizetype length) { return text.mid(at, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2), number(15, 3));
    // Digits alone do not make a time: month 13 or hour 25 gets this far and is refused here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

std::optional<HistoryEntry> ParseSnapshotName(const QString &documentKey, const QString &fileName)
{
    if (fileName.size() <= 11 || !fileName.endsWith(Extension())) {
        return std::nullopt;
    }
    const QStringList parts = fileName.chopped(Extension().size()).split(QLatin1Char('_'));
    // CleanReason removes "_", so a name built by SnapshotName has exactly four parts. A reason
    // with no usable characters leaves an empty second part, which split keeps.
    if (parts.size() != 4) {
        return std::nullopt;
    }
    const std::optional<QDateTime> time = ParseTime(parts[0]);
    bool sizeOk = false;
    // A number too large for 64 bits leaves sizeOk false, as does a part that is not all digits,
    // and the file is then not taken for a snapshot.
    const qint64 size = AllDigits(parts[3]) ? parts[3].toLongLong(&sizeOk) : 0; // no sign, no blanks
    if (!time || !sizeOk) {
        return std::nullopt;
    }
    return HistoryEntry{documentKey, fileName, *time, parts[1], size, parts[2]};
}

// Snapshot files by name, letter case included, hidden ones too; directly in folder, or below it.
QDirIterator SnapshotFiles(const QString &folder, bool recursive)
{
    return QDirIterator(folder, {QStringLiteral("*") + Extension()},
                        QDir::Files | QDir::Hidden | QDir::CaseSensitive | QDir::NoDotAndDotDot,
                        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
}

// Counts by the file name's ending alone, so a file whose name List could not parse is counted
// too.
qsizetype SnapshotCount(const QString &folder)
{
    qsizetype count = 0;
    for (QDirIterator files = SnapshotFiles(folder, false); files.hasNext(); files.next()) {
        ++count;
    }
    return count;
}

// Pruning never fails a save: a file that cannot be deleted simply stays.
void TryDelete(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// A key or file name comes back to us from callers; it must stay one name inside its folder, or a
// delete could reach outside the store.
void RequireSingleName(const QString &name, const QString &paramName)
{
    // A NUL is refused because it would end the path early once it reaches unlink as a C string;
    // "." and ".." would name the store's root or its parent instead of an entry.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0))
        || name == QLatin1String(".") || name == QLatin1String("..")) {
        throw ArgumentException(QStringLiteral("The value must be a single file name."), paramName);
    }
}

} // namespace

FileHistoryStore::FileHistoryStore(QString root, int maxPerDocument, qint64 maxTotalBytes, Clock clock)
    : m_root(std::move(root))
    , m_maxPerDocument(std::max(maxPerDocument, minimumPerDocument))
    , m_maxTotalBytes(std::max(maxTotalBytes, minimumTotalBytes))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    // Tests the member, not the parameter, which has been moved from by now.
    if (m_root.trimmed().isEmpty()) {
        throw ArgumentException(QStringLiteral("The history folder must not be empty."), QStringLiteral("root"));
    }
}

QString FileHistoryStore::KeyFor(const QString &pathOrId)
{
    if (pathOrId.isEmpty()) {
        throw ArgumentException(QStringLiteral("The path or id must not be empty."), QStringLiteral("pathOrId"));
    }
    // An id such as "untitled:3" names no file, so it is hashed as it stands; FullPath would treat
    // it as a path.
    const bool untitled = pathOrId.startsWith(untitledPrefix);
    return Sha256Hex((untitled ? pathOrId : PathGuard::FullPath(pathOrId)).toUtf8(), 24);
}

QString FileHistoryStore::HashOf(const QByteArray &bytes)
{
    return Sha256Hex(bytes, 16);
}

std::optional<HistoryEntry> FileHistoryStore::Save(const QString &documentKey,
                                                   const std::optional<QString> &displayName,
                                                   const std::optional<QString> &filePath, const QString &text,
                                                   const QString &reason, const std::optional<QDateTime> &time)
{
    return SaveBytes(documentKey, displayName, filePath, text.toUtf8(), reason, time);
}

std::optional<HistoryEntry> FileHistoryStore::SaveBytes(const QString &documentKey,
                                                        const std::optional<QString> &displayName,
                                                        const std::optional<QString> &filePath,
                                                        const QByteArray &bytes, const QString &reason,
                                                        const std::optional<QDateTime> &time)
{
    // The key is checked, the content hashed and the time read before the lock is taken, so a bad
    // key throws before anything is created and a large document does not hold up other saves
    // while it is hashed.
    const QString folder = DocumentFolder(documentKey);
    const QString hash = HashOf(bytes);
    const QDateTime when = (time ? *time : m_clock()).toUTC();
    const HistoryDocument description{documentKey, displayName, filePath, when};

    // The mutex is not recursive. List can be called below only because it takes no lock itself;
    // adding one there would deadlock every save.
    const std::lock_guard lock(m_lock);
    CreatePrivateFolder(folder);
    const std::vector<HistoryEntry> entries = List(documentKey);
    // Only the newest entry counts as unchanged. Saving A, then B, then A again does not stop
    // here, because B is in front; StoreSnapshot then finds the first A and renames it.
    if (!entries.empty() && entries.front().Hash == hash) {
        WriteDescription(folder, description);
        return std::nullopt;
    }
    const QString name = SnapshotName(when, reason, hash, bytes.size());
    StoreSnapshot(folder, entries, name, bytes, bytes.size(), hash);
    WriteDescription(folder, description);
    // Pruning comes after storing, so the new file counts towards the limits. The save's own time
    // serves as the present, which gives the new snapshot age 0 and keeps it out of thinning.
    Prune(documentKey, when);
    // Parsing the name back gives the caller the same values that List reads later, with the
    // reason already cleaned and the time in milliseconds.
    return ParseSnapshotName(documentKey, name);
}

// Expects entries as listed before this save and the lock held by SaveBytes; otherwise the file to
// be renamed could be deleted in between.
void FileHistoryStore::StoreSnapshot(const QString &folder, const std::vector<HistoryEntry> &entries,
                                     const QString &name, const QByteArray &bytes, qint64 size,
                                     const QString &hash) const
{
    const QDir dir(folder);
    const auto identical = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry &entry) {
        return entry.Hash == hash && entry.Size == size;
    });
    if (identical != entries.end()) {
        // The older copy moves to the new time and reason: identical content is never stored twice.
        MoveNoReplace(dir.filePath(identical->FileName), dir.filePath(name));
        return;
    }
    // Compressing first means that a failure of the compressor is thrown before any file is begun.
    const QByteArray compressed = Gzip::Compress(bytes);
    AtomicFileWriter::Write(
        dir.filePath(name),
        [&compressed](QIODevice &output, std::stop_token) {
            // A short write is treated as a failure, so a truncated snapshot is reported to the
            // writer instead of being accepted as complete.
            if (output.write(compressed) != compressed.size()) {
                throw IOException(QStringLiteral("Could not write the stored version: %1").arg(output.errorString()));
            }
        },
        true);
    // A stored version is a full copy of the user's document: readable by the user alone.
    PrivateAccess::MakePrivate(dir.filePath(name));
}

// The description only helps to list documents; failing to write it must not fail the save.
void FileHistoryStore::WriteDescription(const QString &folder, const HistoryDocument &document) const
{
    // Only these two kinds of file error are swallowed; any other exception still reaches the
    // caller of SaveBytes.
    try {
        const QString path = QDir(folder).filePath(QString::fromLatin1(MetaFile));
        AtomicFileWriter::WriteAllText(path, SerializeHistoryDocument(document), true);
        PrivateAccess::MakePrivate(path);
    } catch (const IOException &) {
    } catch (const UnauthorizedAccessException &) {
    }
}

// Thinning runs before the count limit so that surplus autosaves make room first. With a limit of
// 10 and 12 snapshots, 3 of them thinned, 9 remain and the second loop deletes nothing; in the
// other order the two oldest would go, whatever their reason.
void FileHistoryStore::Prune(const QString &documentKey, const QDateTime &now) const
{
    for (const HistoryEntry &entry : ThinnedAutosaves(List(documentKey), now)) {
        TryDelete(SnapshotPath(entry));
    }
    // Listed again because the first loop has changed the folder, and a file it could not delete
    // must still count.
    const std::vector<HistoryEntry> entries = List(documentKey);
    // Entries are newest first, so those from this index on are the oldest. The limit is at least
    // 1, so index 0 is never deleted here.
    for (std::size_t i = static_cast<std::size_t>(m_maxPerDocument); i < entries.size(); ++i) {
        TryDelete(SnapshotPath(entries[i]));
    }
    KeepWithinBudget();
}

// Oldest first across all documents (names start with the UTC time), deleting until the store fits,
// but never a document's last snapshot.
void FileHistoryStore::KeepWithinBudget() const
{
    struct Snapshot {
        QString Name;
        QString Path;
        qint64 Size;
    };
    // Sizes here are those of the compressed files on disk, not the sizes written in their names.
    std::vector<Snapshot> snapshots;
    qint64 total = 0;
    for (QDirIterator files = SnapshotFiles(m_root, true); files.hasNext();) {
        files.next();
        const QFileInfo info = files.fileInfo();
        snapshots.push_back({info.fileName(), info.filePath(), info.size()});
        total += info.size();
    }
    // Sorted by name and not by path: a path begins with the document's folder, which would group
    // by document instead of by age.
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const Snapshot &a, const Snapshot &b) { return a.Name < b.Name; });
    // With a budget of 5,000 and files, oldest first, of 3,000 (the only one of A), 2,000 and
    // 1,500 (both of B), the total is 6,500. A's file is passed over, B's older one goes, and the
    // walk stops at 4,500. If every document is down to one snapshot, the total may stay above the
    // budget.
    for (const Snapshot &snapshot : snapshots) {
        if (total <= m_maxTotalBytes) {
            break;
        }
        // Counted on disk at each step, so deletions made earlier in this walk are taken into
        // account.
        if (SnapshotCount(QFileInfo(snapshot.Path).path()) >= 2) {
            TryDelete(snapshot.Path);
            total -= snapshot.Size; // also when the delete failed: the walk must end
        }
    }
}

std::vector<HistoryEntry> FileHistoryStore::List(const QString &documentKey) const
{
    const QString folder = DocumentFolder(documentKey);
    std::vector<HistoryEntry> entries;
    // A document that was never saved has no folder, which gives an empty list and no error.
    if (!QFileInfo(folder).isDir()) {
        return entries;
    }
    for (QDirIterator files = SnapshotFiles(folder, false); files.hasNext();) {
        if (std::optional<HistoryEntry> entry = ParseSnapshotName(documentKey, QFileInfo(files.next()).fileName())) {
            entries.push_back(std::move(*entry));
        }
    }
    // SaveBytes, Prune and ThinnedAutosaves depend on newest first. Equal times fall back to the
    // file name, which is unique in a folder, so the order is the same on every call.
    std::sort(entries.begin(), entries.end(), [](const HistoryEntry &a, const HistoryEntry &b) {
        return a.Time != b.Time ? a.Time > b.Time : a.FileName > b.FileName;
    });
    return entries;
}

std::vector<HistoryDocument> FileHistoryStore::Documents() const
{
    std::vector<HistoryDocument> documents;
    for (QDirIterator folders(m_root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); folders.hasNext();) {
        QFile meta(QDir(folders.next()).filePath(QString::fromLatin1(MetaFile)));
        if (!meta.open(QIODevice::ReadOnly)) {
            continue; // no description, or an unreadable one
        }
        // A damaged description leaves out its own document and the walk goes on; the JSON value
        // null is left out in the same way, without an exception.
        try {
            if (std::optional<HistoryDocument> document = ParseHistoryDocument(meta.readAll())) {
                documents.push_back(std::move(*document));
            }
        } catch (const FormatException &) {
        }
    }
    std::stable_sort(documents.begin(), documents.end(), [](const HistoryDocument &a, const HistoryDocument &b) {
        return a.LastSnapshot > b.LastSnapshot;
    });
    return documents;
}

QByteArray FileHistoryStore::LoadBytes(const HistoryEntry &entry) const
{
    const QString path = SnapshotPath(entry);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Listing takes no lock, so a snapshot may be pruned between List and this call; that case
        // is told apart from denied access and other errors.
        if (!file.exists()) {
            throw FileNotFoundException(QStringLiteral("The stored version no longer exists."), path);
        }
        if (file.error() == QFileDevice::PermissionsError) {
            throw UnauthorizedAccessException(QStringLiteral("The stored version cannot be read: access is denied."));
        }
        throw IOException(QStringLiteral("The stored version cannot be read: %1").arg(file.errorString()));
    }
    return Gzip::Decompress(file.readAll());
}

// Bytes that are not valid UTF-8 become replacement characters here, so content stored by
// SaveBytes that is not text should be read with LoadBytes.
QString FileHistoryStore::Load(const HistoryEntry &entry) const
{
    return QString::fromUtf8(LoadBytes(entry));
}

void FileHistoryStore::Delete(const HistoryEntry &entry)
{
    const QString path = SnapshotPath(entry);
    const std::lock_guard lock(m_lock);
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        return;
    }
    // Copied at once, because the file checks below may overwrite errno.
    const int error = errno;
    // ENOENT is also reported when the document's folder is missing, and that is still thrown as
    // an error.
    if (error == ENOENT && QFileInfo(DocumentFolder(entry.DocumentKey)).isDir()) {
        return; // already gone
    }
    ThrowForErrno(error, QStringLiteral("Could not delete the stored version %1:").arg(path));
}

// The description goes with the folder, so the document also leaves Documents. A missing folder is
// no error. After a failure part of the history may already be gone, as removeRecursively carries
// on past what it cannot delete.
void FileHistoryStore::Clear(const QString &documentKey)
{
    QDir folder(DocumentFolder(documentKey));
    const std::lock_guard lock(m_lock);
    if (folder.exists() && !folder.removeRecursively()) {
        throw IOException(QStringLiteral("Could not delete the history of the document."));
    }
}

// Adds up the same files as KeepWithinBudget, so the result can be compared with MaxTotalBytes;
// descriptions are not included.
qint64 FileHistoryStore::TotalBytes() const
{
    qint64 total = 0;
    for (QDirIterator files = SnapshotFiles(m_root, true); files.hasNext();) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

std::vector<HistoryEntry> FileHistoryStore::ThinnedAutosaves(const std::vector<HistoryEntry> &entries,
                                                             const QDateTime &now)
{
    std::vector<HistoryEntry> thinned;
    std::set<QString> buckets;
    for (const HistoryEntry &entry : entries) {
        // Other reasons are neither thinned nor take up a bucket. CleanReason lower-cases what is
        // stored, so a version saved as "Autosave" is matched as well.
        if (entry.Reason != QLatin1String(AutosaveReason)) {
            continue;
        }
        const qint64 age = entry.Time.msecsTo(now);
        // An entry dated after now has a negative age and is kept here too.
        if (age < hourMs) {
            continue;
        }
        const QDateTime utc = entry.Time.toUTC();
        // Buckets are UTC clock hours or calendar days, not spans counted back from now. At 12:00,
        // autosaves of 10:50, 10:20 and 09:55 fall into hours 10, 10 and 09, so only the one of
        // 10:20 is thinned.
        const QString bucket = Format::DateTime(utc, age < dayMs ? u"yyyyMMddHH" : u"yyyyMMdd");
        // The first entry to claim a bucket stays, which is the newest only because entries arrive
        // newest first.
        if (!buckets.insert(bucket).second) {
            thinned.push_back(entry);
        }
    }
    return thinned;
}

QString FileHistoryStore::DocumentFolder(const QString &documentKey) const
{
    RequireSingleName(documentKey, QStringLiteral("documentKey"));
    return QDir(m_root).filePath(documentKey);
}

// Both names are checked, the key inside DocumentFolder, so an entry put together by a caller
// cannot lead out of its document's folder.
QString FileHistoryStore::SnapshotPath(const HistoryEntry &entry) const
{
    RequireSingleName(entry.FileName, QStringLiteral("entry"));
    return QDir(DocumentFolder(entry.DocumentKey)).filePath(entry.FileName);
}

} // namespace quorin::core::filesystem
