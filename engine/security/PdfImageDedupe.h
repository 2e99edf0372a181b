#pragma once

#include "platform/core/Json.h"

#include <QString>

#include <map>
#include <optional>
#include <stop_token>
#include <string>

namespace quorin::pdfengine::PdfImageDedupe {

// The largest dump of a file that is read; a larger file is left as it is.
inline constexpr qint64 MaxJsonBytes = 268435456;
// The deepest nesting of the dump that is parsed.
inline constexpr int MaxJsonDepth = 1024;
// Rounds of grouping: a later round catches pictures whose dictionaries only became equal once the
// references they hold (a soft mask) were merged.
inline constexpr int MaxRounds = 4;

// Object reference of a duplicate picture -> object reference of the copy kept ("12 0 R").
using MergeMap = std::map<std::string, std::string>;

struct Prepared {
    std::optional<QString> Update; // the qpdf update file, none when nothing is merged
    int Merged = 0;
};

// Whether the file at path may hold two copies of one picture: false only when our own reader finds no two
// picture streams of the same width and height (and, for JPEG data, the same length), so that the dump
// below can be skipped. A file our reader
// cannot follow (damaged, encrypted, larger than MaxJsonBytes) or a picture whose size is not a plain number
// may.
[[nodiscard]] bool MayHaveDuplicates(const QString &path);

// Dumps input through qpdf into workDir (created when missing), groups identical pictures and writes
// an update file for qpdf's --update-from-json that points every reference to a duplicate at the
// copy kept. Throws PdfException when qpdf cannot read the file, the JSON library's errors when the
// dump is not what qpdf writes, OperationCanceledException on cancellation.
[[nodiscard]] Prepared Prepare(const QString &input, const QString &workDir, std::stop_token stop = {});

// SHA-256 of a file's bytes as upper-case hexadecimal text.
[[nodiscard]] QString Fingerprint(const QString &path);
// A text equal for two dictionaries exactly when they are equal once merged references are read as
// the copies kept; /Length is left out at the top level.
[[nodiscard]] std::string Canonical(const core::Json &dict, const MergeMap &canonical);
void Append(const core::Json &element, const MergeMap &canonical, std::string &text, bool top);
// Whether the element holds a reference to a duplicate.
[[nodiscard]] bool Refers(const core::Json &element, const MergeMap &canonical);
// The element with every reference to a duplicate replaced by the copy kept.
[[nodiscard]] core::Json Rewrite(const core::Json &element, const MergeMap &canonical);

} // namespace quorin::pdfengine::PdfImageDedupe
