#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quorin::core::filesystem {

// What to do when the output file already exists.
enum class CollisionPolicy { AutoRename = 0, Skip = 1, Overwrite = 2, Fail = 3 };

enum class OutputResolution { Write = 0, Skip = 1 };

struct ResolvedOutput {
    OutputResolution Resolution = OutputResolution::Write;
    QString Path; // for Skip, the path found occupied
    bool WillOverwrite = false;
    friend bool operator==(const ResolvedOutput &, const ResolvedOutput &) = default;
};

// Turns naming templates into safe file names and decides where an output goes when its file exists,
// never onto its own source.
namespace OutputPathResolver {

inline constexpr const char *DefaultTemplate = "{name}.{ext}";

using ExistenceTest = std::function<bool(const QString &fullPath)>;

// Replaces characters that are not allowed in file names on any platform (and control characters)
// by "_" and trims trailing dots and blanks. The result may be empty.
[[nodiscard]] QString SanitizeFileName(const QString &fileName);

// Expands {name}, {ext}, {parent}, {counter[:format]} and {date[:format]} (names in any letter
// case) and returns a bare file name, never a path. Throws FormatException for an unclosed or unknown
// token, or when nothing usable is left.
[[nodiscard]] QString ExpandTemplate(const QString &nameTemplate, const QString &sourcePath,
    const QString &targetExtension, int counter, const QDateTime &date);

// Decides the output for wanted. The existence test is called once per candidate; it defaults to
// "a file exists at that path".
[[nodiscard]] ResolvedOutput Resolve(const QString &wantedPath, CollisionPolicy policy,
    const std::optional<QString> &sourcePath = std::nullopt, const ExistenceTest &exists = {});

} // namespace OutputPathResolver

} // namespace quorin::core::filesystem
