#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

class QIODevice;

namespace quorin::core::filesystem {

// Writes files so that readers never see them half written: the content goes to a hidden temporary
// file beside the target (".<name>.<32 hex digits>.partial"), is flushed to the disk and then moved
// over the target in one step. Every write, the flush to the disk and the close are checked, also when
// the content writer ignores a failed write: a full disk or quota fails with "There is not enough free
// space on <the target's folder>.", other failures with the system's reason. On any failure or
// cancellation the temporary file is removed and the target keeps its previous content.
class AtomicFileWriter
{
public:
    static constexpr const char *PartialSuffix = ".partial";

    using ContentWriter = std::function<void(QIODevice &output, std::stop_token stop)>;
    using AsyncContentWriter = std::function<QCoro::Task<>(QIODevice &output, std::stop_token stop)>;
    // Checks the complete temporary file at writtenPath before it is moved into place; throwing leaves
    // the target untouched and removes the file.
    using Verifier = std::function<QCoro::Task<>(QString writtenPath)>;

    // Blocking form, for pool threads and the worker. Without overwrite, an existing target fails with
    // IOException before anything is written, and a file that appears meanwhile is never replaced.
    static void Write(
        const QString &targetPath, const ContentWriter &writeContent, bool overwrite, std::stop_token stop = {});
    static void WriteAllText(const QString &targetPath, const QString &text, bool overwrite, std::stop_token stop = {});
    static void WriteAllBytes(
        const QString &targetPath, const QByteArray &bytes, bool overwrite, std::stop_token stop = {});

    // The flush to the disk and the move run on the thread pool; verify, when given, runs on the
    // caller's thread between them.
    [[nodiscard]] static QCoro::Task<> WriteAsync(QString targetPath, AsyncContentWriter writeContent, bool overwrite,
        std::stop_token stop, Verifier verify = {});
    // Writes the text as UTF-8 without a byte-order mark; the blocking work runs on the thread pool.
    [[nodiscard]] static QCoro::Task<> WriteAllTextAsync(
        QString targetPath, QString text, bool overwrite, std::stop_token stop);
};

// Moves source to target without ever replacing an existing target, atomically: fails with
// IOException ("The file already exists: …") when target exists.
void MoveNoReplace(const QString &source, const QString &target);

// Moves source over target in one step, replacing it, and makes the change durable.
void MoveReplace(const QString &source, const QString &target);

} // namespace quorin::core::filesystem
