#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The memory limit a worker process runs under, so that a document that makes PDFium allocate without
// end ends its own worker instead of exhausting the machine. The application passes the limit on the
// worker's command line; the worker applies it to itself as address space (RLIMIT_AS) before it reads a
// document.
namespace quorin::pdfengine::worker::PdfWorkerMemoryLimit {

inline constexpr qint64 DefaultBytes = qint64(2048) * 1024 * 1024;
// Below this a worker could not open an ordinary document at all.
inline constexpr qint64 MinimumBytes = qint64(256) * 1024 * 1024;

// The command-line argument that gives a worker the limit; ArgumentOutOfRangeException below MinimumBytes.
[[nodiscard]] QString Argument(qint64 bytes);

// The limit given among a worker's arguments, nothing when none is given. A malformed or too small
// value is InvalidDataException, so that a worker never runs without the limit it was meant to have.
[[nodiscard]] std::optional<qint64> Read(int argc, const char *const *argv);

// Limits this process's address space to bytes, soft and hard limit alike (never raising a lower limit
// already in force); the platform error when the system refuses.
void Apply(qint64 bytes);

} // namespace quorin::pdfengine::worker::PdfWorkerMemoryLimit
