#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

class QIODevice;

namespace quorin::core::filesystem {

// Writes files so that readers never see them half written: the content goes to a hidden temporary
// file beside the target (".<name>.<32 hex digits>.partial"), is flushed to the disk and then moved
// over the target in one step. On any failure or cancellation the temporary file is removed and the
// target keeps its previous content.
class AtomicFileWriter
{
public:
    static constexpr const char *PartialSuffix = ".partial";

    using ContentWriter = std::function<void(QIODevice &output, std::stop_token stop)>;
    using AsyncContentWriter = std::function<QCoro::Task<>(QIODevice &output, std::stop_token stop)>;

    // Blocking form, for pool threads and the worker. Without overwrite, an existing target fails with
    // IOException before anything is written, and a file that appears meanwhile is never replaced.
    static void Write(
        const QString &targetPath, const ContentWriter &writeContent, bool overwrite, std::stop_token stop = {});
    static void WriteAllText(const QString &targetPath, const QString &text, bool overwrite, std::stop_token stop = {});

    [[nodiscard]] static QCoro::Task<> WriteAsync(
        QString targetPath, AsyncContentWriter writeContent, bool overwrite, std::stop_token stop);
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
