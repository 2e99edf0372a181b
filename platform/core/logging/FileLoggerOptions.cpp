/*
 * Gives the logger options a readable text form and a hash over the same fields that equality
 * compares, so equal options hash alike.
 */
#include "platform/core/logging/FileLoggerOptions.h"

#include <QHashFunctions>

namespace quorin::core::diagnostics {

QString FileLoggerOptions::ToString() const
{
    return QStringLiteral("FileLoggerOptions { Directory = %1, FilePrefix = %2, MinimumLevel = %3, MaxFileBytes = %4, "
                          "RetainedFiles = %5 }")
        .arg(Directory, FilePrefix, LogLevelName(MinimumLevel))
        .arg(MaxFileBytes)
        .arg(RetainedFiles);
}

size_t qHash(const FileLoggerOptions &options, size_t seed)
{
    // A field added to the struct joins the defaulted equality by itself, but the hash only when
    // listed here.
    return qHashMulti(seed, options.Directory, options.FilePrefix, static_cast<int>(options.MinimumLevel),
                      options.MaxFileBytes, options.RetainedFiles);
}

} // namespace quorin::core::diagnostics
