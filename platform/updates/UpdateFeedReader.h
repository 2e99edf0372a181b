#pragma once

#include "platform/updates/UpdateFeed.h"

#include <QByteArray>

#include <optional>

namespace quorin::core::updates::UpdateFeedReader {

// Reads a feed strictly: member names compare exactly and unknown ones are ignored; no comments or
// trailing commas; "schema" and "size" must be integer literals in their range (no quotes, fractions or
// exponents) and "mandatory" a literal boolean, none of the three null; a member given twice takes its
// later value; nesting deeper than 64 levels is refused. Any other null reads as no value: an empty text,
// no date, an empty map, and a null release or map entry is left out. The literal null gives no feed.
// Throws FormatException for a document that breaks these rules.
[[nodiscard]] std::optional<UpdateFeed> Read(const QByteArray &bytes);

// How deep objects and arrays may nest.
inline constexpr int MaxDepth = 64;

} // namespace quorin::core::updates::UpdateFeedReader
