#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quorin::pdfengine::native {

// The ciphers of the own reader's encryption, from OpenSSL's libcrypto bound when they are first called: a
// program that opens no encrypted document (the worker, most of the time) never loads that library.
// Every function throws FileNotFoundException or NotSupportedException when libcrypto cannot be loaded
// or lacks a function, and InvalidOperationException when it fails.
namespace CryptoLibrary {

// AES in cipher-block-chaining mode; a 32-byte key selects AES-256, any other AES-128 (a key of another
// length is cut or padded with zero bytes to 16, so the library never reads past it). Returns nothing
// only when decrypting with padding and the padding is not valid.
[[nodiscard]] std::optional<QByteArray> AesCbc(
    bool encrypt, const QByteArray &key, QByteArrayView iv, QByteArrayView data, bool padding);

// count bytes from the library's cryptographically secure generator.
[[nodiscard]] QByteArray RandomBytes(int count);

} // namespace CryptoLibrary

} // namespace quorin::pdfengine::native
