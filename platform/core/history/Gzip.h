#pragma once

#include <QByteArray>

namespace quorin::core::filesystem::Gzip {

// The bytes as one gzip member (RFC 1952) at zlib's strongest level with the default strategy.
[[nodiscard]] QByteArray Compress(const QByteArray &bytes);

// The content of a gzip stream, all members of it. A stream that is damaged or cut short throws
// InvalidDataException: a partial result is never returned as if it were the whole.
[[nodiscard]] QByteArray Decompress(const QByteArray &gzip);

} // namespace quorin::core::filesystem::Gzip
