#pragma once

#include <QString>

#include <vector>

// The families text is set in, by role. Plain data, with nothing of the typesetter, so that a user
// interface can look up the same faces with its own font database.
namespace quorin::pdfengine::creation::FontRoles {

// The names tried in order for a role of the program ("Sans", "Serif", "Mono", "Hand", any case): the
// common Windows faces first, then the faces that play the same part on Linux. Any other family is its
// own only candidate.
[[nodiscard]] std::vector<QString> Candidates(const QString &family);

} // namespace quorin::pdfengine::creation::FontRoles
