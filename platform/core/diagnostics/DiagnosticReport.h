#pragma once

#include "platform/core/AppPaths.h"
#include "platform/core/ProductInfo.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <stop_token>

namespace quorin::core::diagnostics {

// What a user sends when asking for help: a plain-text system summary, and a zip archive holding that
// summary, the log files and the crash reports.
namespace DiagnosticReport {

// The system summary, CR LF lines, numbers and times in invariant form: product, generation time,
// operating system, architectures, runtime, processors, user-interface culture, resident memory and
// the loaded modules by base name. It is not redacted, so it carries no paths and no user text.
[[nodiscard]] QString BuildSystemSummary(const ProductInfo &product,
                                         const QDateTime &generatedUtc = QDateTime::currentDateTimeUtc());

// Writes the archive at zipPath (created or replaced): "system.txt", then "logs/<name>" for the first
// 50 files of the log folder and "crashes/<name>" for the first 50 of <root>/crashes, in listing
// order, each redacted and deflated. A missing folder adds nothing; a file that cannot be read is
// skipped, but a refused access fails the whole report with UnauthorizedAccessException. The token is
// checked before each file (OperationCanceledException). When gathering fails, the archive keeps the
// entries gathered so far and the failure reaches the caller. The archive is written through the atomic
// writer: a failure writing it (a full disk among them) leaves no file at zipPath. The work runs on the
// thread pool.
[[nodiscard]] QCoro::Task<> CreateAsync(QString zipPath, ProductInfo product, AppPaths paths, std::stop_token stop);

} // namespace DiagnosticReport

} // namespace quorin::core::diagnostics
