#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

class QIODevice;

namespace quorin::core::filesystem {

// SHA-256 digests of files and streams as 64 lower-case hexadecimal characters, with progress from 0
// to 1 (called on the hashing thread). The async forms hash on the thread pool.
namespace FileHasher {

using Progress = std::function<void(double fraction)>;

// Hashes from the stream's position to its end; progress is relative to the stream's length when it
// can seek. The stream must not be used elsewhere until this returns.
[[nodiscard]] QString Sha256(QIODevice &stream, const Progress &progress = {}, std::stop_token stop = {});
[[nodiscard]] QString Sha256File(const QString &path, const Progress &progress = {}, std::stop_token stop = {});

[[nodiscard]] QCoro::Task<QString> Sha256Async(QString path, Progress progress, std::stop_token stop);
// stream must outlive the task.
[[nodiscard]] QCoro::Task<QString> Sha256Async(QIODevice *stream, Progress progress, std::stop_token stop);

} // namespace FileHasher

} // namespace quorin::core::filesystem
