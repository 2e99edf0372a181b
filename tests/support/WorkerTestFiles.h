#pragma once

#include <QString>

class QTemporaryDir;

namespace vellix::testing {

// A PDF that a Debian package ships under /usr/share/doc (gzip-compressed or
// not), unpacked into dir.
[[nodiscard]] QString WorkerRealPdf(const QTemporaryDir &dir, const QString &relative);

// A copy of source encrypted by qpdf with AES-256 and the user password
// "secret".
[[nodiscard]] QString WorkerEncryptedCopy(const QTemporaryDir &dir, const QString &source);

// The document worker program of this build.
[[nodiscard]] QString WorkerProgram();

} // namespace vellix::testing
