#pragma once

#include <QString>

namespace quorin::core::filesystem {

// Decides whether paths stay inside a folder and whether two paths name one file. Paths are compared
// exactly, letter case included: on Linux "Data" and "data" are different folders.
namespace PathGuard {

// Joins a relative path that came from outside (a file, a peer) to root, refusing anything that would
// land outside root: an absolute path, ".." parts that climb out, or a symbolic link inside root that
// points elsewhere. Backslashes count as separators, so names written on Windows cannot sneak ".."
// parts through. Throws UnauthorizedAccessException on an escape.
[[nodiscard]] QString CombineContained(const QString &root, const QString &untrustedRelative);

// Whether path lies strictly inside root (root itself and siblings such as "data2" beside "data" do not).
[[nodiscard]] bool IsInside(const QString &root, const QString &path);

// Whether both paths name the same file: by device and inode when both exist (links followed, hard
// links recognised), else by their normalised full paths.
[[nodiscard]] bool IsSameFile(const QString &first, const QString &second);

// Where an absolute path really leads: every symbolic link along it resolved, whether or not the link's
// target exists (a dangling link must not hide where a later write would land), the missing rest
// appended. A chain of more than 40 links, which the system refuses to follow, gives the path unchanged.
[[nodiscard]] QString RealPath(const QString &path);

// The absolute, cleaned form of a path ("." and ".." resolved lexically, no trailing separator).
[[nodiscard]] QString FullPath(const QString &path);

// The folder this process was started in, spelled as the user reached it: $PWD, which a shell keeps with
// the links the user went through, when it names the current folder; otherwise the current folder as the
// system resolves it.
[[nodiscard]] QString UserWorkingFolder();

// FullPath of a path typed by the user, relative ones taken against UserWorkingFolder(): no link is
// resolved, so a remembered path shows the folder names the user knows.
[[nodiscard]] QString FullPathAsTyped(const QString &path);

} // namespace PathGuard

} // namespace quorin::core::filesystem
