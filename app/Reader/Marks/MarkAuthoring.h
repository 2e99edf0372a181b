#pragma once

#include <QString>

namespace lumivelle::reader::MarkAuthoring {

// A new mark id: 32 lowercase hexadecimal digits, no separators.
[[nodiscard]] QString NewMarkId();
// The user's name as the operating system knows it, written as the author of every new or changed
// mark; empty when the system names nobody.
[[nodiscard]] QString UserName();

} // namespace lumivelle::reader::MarkAuthoring
