#pragma once

#include <QString>

#include <optional>

namespace lumivelle::batch {

// The passwords of one batch.
struct PdfBatchPasswords {
    QString Input; // opens the input files
    QString Open; // the open password a Protect step gives its results
    QString Permissions; // the permissions password of a Protect step; also opens the input of a first RemovePassword
    friend bool operator==(const PdfBatchPasswords &, const PdfBatchPasswords &) = default;
};

// The process-wide store of batch passwords. They live in this process's memory only: a batch's payload,
// the job database, the log and every file carry the key at most, so a batch with passwords cannot run
// after the application restarts. Every function may be called from any thread.
namespace PdfBatchSecrets {

// Keeps the three passwords (any may be empty) under a new random key of 32 lower-case hexadecimal digits
// and answers the key; two calls never share a key.
[[nodiscard]] QString Keep(const QString &input, const QString &open, const QString &permissions);
// What is kept under key; nothing for an empty or unknown key.
[[nodiscard]] std::optional<PdfBatchPasswords> Get(const QString &key);
// Drops the entry; an unknown key is no error.
void Forget(const QString &key);

} // namespace PdfBatchSecrets

} // namespace lumivelle::batch
