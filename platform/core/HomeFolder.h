#pragma once

#include <QString>

#include <optional>

// The user's home folder, from which the data, configuration and desktop folders are derived. A
// process started without HOME (a service manager, "env -i") would otherwise put them under "/".
namespace quorin::core::HomeFolder {

// The home folder that the password database records for this process's real user; nothing when the
// user has no entry or the entry has no absolute home folder.
[[nodiscard]] std::optional<QString> FromPasswordDatabase();

// When HOME is unset or empty, sets it to FromPasswordDatabase(), for this process and the programs it
// starts. Returns the folder it set; nothing when HOME was already set or no folder is known. Changes the
// environment: call it first thing, while the process has a single thread.
std::optional<QString> EnsureSet();

} // namespace quorin::core::HomeFolder
