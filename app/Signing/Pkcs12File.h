#pragma once

#include "engine/signing/X509Certificate.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::signing {

// Reads a certificate with its private key from a PKCS #12 file (".pfx", ".p12") into memory. The file
// comes from anywhere, so its cost is bounded before the password is tried: a file over MaxFileBytes, or
// one whose key derivations ask for more than MaxIterations rounds in all (a crafted count would keep a
// thread busy for hours), is refused unread. The password is neither kept nor logged.
namespace Pkcs12File {

// Real certificate files hold a key and a few certificates: a few kilobytes.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;
// Common tools use 2,048 to 600,000 rounds for each of the file's three derivations (integrity, key,
// certificates).
inline constexpr qint64 MaxIterations = 3'000'000;

enum class Status {
    Loaded, // Certificate holds the certificate with its key
    NoKey, // the password is right but the file holds no private key
    Failed, // a wrong password, or not a readable PKCS #12 file
    TooCostly, // over MaxFileBytes or MaxIterations: not opened
};

struct Contents {
    Status Result = Status::Failed;
    std::optional<quorin::pdfengine::signing::X509Certificate> Certificate;
    // The file's other certificates that carry no private key of their own, in file order, without any
    // copy of Certificate.
    std::vector<quorin::pdfengine::signing::X509Certificate> Chain;
};

// Blocks (the key derivations take time by design): call it from a background thread. Throws
// IOException when the file cannot be read.
[[nodiscard]] Contents Load(const QString &path, const QString &password);

// The same for bytes already read.
[[nodiscard]] Contents Read(const QByteArray &data, const QString &password);

} // namespace Pkcs12File

} // namespace lumivelle::signing
