#pragma once

#include <QByteArray>

namespace quorin::core {

// Hand-edited JSON (string tables, settings and state documents) may end a list or object with a comma. nlohmann/json skips comments
// but refuses such commas, so this pass blanks each comma whose next token, past white space and
// comments, closes a bracket or brace. Commas inside strings and comments are left alone, and a comma
// that follows "{", "[" or another comma is kept so that the parser still reports it. Blanking rather
// than removing keeps every byte offset, so parse errors point at the right line and column.
[[nodiscard]] QByteArray BlankTrailingCommas(QByteArray json);

} // namespace quorin::core
