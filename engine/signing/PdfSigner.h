#pragma once

#include "engine/signing/PdfSignRequest.h"
#include "engine/signing/X509Certificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorin::pdfengine::signing {

// Signs the bytes of a PDF file with a certificate: one incremental update adds the signature field
// and its widget, then a detached CMS (SHA-256, signing time, the whole chain, optionally an RFC 3161
// time-stamp) is written into the space reserved for it. The input stays untouched at the front of the
// result, so earlier signatures stay valid. Stateless and safe to call from several threads.
class PdfSigner
{
public:
    // Receives the DER of an RFC 3161 time-stamp request and returns the server's DER reply. It runs on
    // the signing thread; its own errors (an unreachable server) end the signing unchanged.
    using TimestampCallback = std::function<QByteArray(const QByteArray &request)>;

    // Makes a detached CMS signed data over content with a key that stays where it is (a certificate
    // database or a token); the time-stamp, when asked for, is added to what it returns.
    using CmsMaker = std::function<QByteArray(const QByteArray &content)>;

    static constexpr int ContentsCapacity = 32768; // bytes of CMS; the placeholder holds twice as many digits
    static constexpr char ByteRangePlaceholder[] = "[0 9999999999 9999999999 9999999999]";
    static constexpr char TimestampTokenOid[] = "1.2.840.113549.1.9.16.2.14";

    // The whole signed file as a new buffer. password: the one the document was opened with, when it is
    // encrypted. chain: further certificates to embed (a PKCS #12 file's others). Throws PdfException
    // for a certificate without key, a page that does not exist, an unusable time-stamp reply or a
    // signature too large; the reader's errors for an unreadable file; CryptographicException when the
    // key refuses to sign; InvalidOperationException when no field name is free.
    [[nodiscard]] static QByteArray Sign(const QByteArray &pdf, const PdfSignRequest &request,
        const X509Certificate &certificate, const TimestampCallback &timestamp = {},
        const std::optional<QString> &password = std::nullopt, const std::vector<X509Certificate> &chain = {});

    // The same with a key that is never handed over: makeCms signs, certificate names the signer.
    [[nodiscard]] static QByteArray Sign(const QByteArray &pdf, const PdfSignRequest &request,
        const X509Certificate &certificate, const CmsMaker &makeCms, const TimestampCallback &timestamp = {},
        const std::optional<QString> &password = std::nullopt);

    // "D:yyyyMMddHHmmss" followed by "Z" at offset zero, else the offset as +HH'mm' or -HH'mm'.
    [[nodiscard]] static QString PdfDate(const QDateTime &time);

    // The first BER element of contents (a signature's "Contents" without its zero padding); contents
    // unchanged when it does not begin with a readable element.
    [[nodiscard]] static QByteArray TrimDer(const QByteArray &contents);
};

} // namespace quorin::pdfengine::signing
