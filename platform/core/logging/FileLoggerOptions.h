#pragma once

#include "platform/core/logging/Logging.h"

#include <QString>

namespace quorin::core::diagnostics {

// Where and how the rolling file logger writes. The live file is FilePrefix + ".log"; rotated file n is
// FilePrefix + "." + n + ".log", number 1 the newest.
struct FileLoggerOptions {
    QString Directory; // must be set; created by the provider
    QString FilePrefix = QStringLiteral("quorin");
    LogLevel MinimumLevel = LogLevel::Information;
    qint64 MaxFileBytes = 5 * 1024 * 1024;
    int RetainedFiles = 10;

    [[nodiscard]] QString ToString() const;

    friend bool operator==(const FileLoggerOptions &, const FileLoggerOptions &) = default;
};

[[nodiscard]] size_t qHash(const FileLoggerOptions &options, size_t seed = 0);

} // namespace quorin::core::diagnostics
