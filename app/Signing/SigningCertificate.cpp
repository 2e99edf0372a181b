/*
 * Decides whether a certificate may sign and whether it is self-signed, and supplies the texts
 * shown for it. The texts come from the wrapped certificate, while key usage and self-signing are
 * judged on a fresh OpenSSL parse of its DER bytes, freed when the call ends. A default-made
 * object holds no certificate: its texts are empty and it does not count as self-signed.
 */
#include "app/Signing/SigningCertificate.h"

#include "platform/core/Formatting.h"
#include "platform/localization/Localizer.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace lumivelle::signing {

namespace {

using quorin::pdfengine::signing::X509Certificate;

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr Parse(const X509Certificate &certificate)
{
    // Held in a local because cursor points into it during the parse. d2i_X509 returns null for
    // bytes it cannot read, which callers must test.
    const QByteArray der = certificate.Der();
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &cursor, long(der.size())));
}

QByteArray NameDer(const X509_NAME *name)
{
    const unsigned char *bytes = nullptr;
    size_t length = 0;
    if (name == nullptr || X509_NAME_get0_der(name, &bytes, &length) != 1) {
        return {};
    }
    // Copied, since the bytes belong to the name and go when the parsed certificate is freed.
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
}

} // namespace

SigningCertificate::SigningCertificate(X509Certificate certificate, bool fromFile)
    : m_certificate(std::move(certificate))
    , m_fromFile(fromFile)
{ }

// m_certificate is declared before m_storeEntry and so is initialised first, while entry is still
// intact; with the members swapped, Certificate() would be called on a moved-from entry.
SigningCertificate::SigningCertificate(quorin::pdfengine::signing::NssCertificateStore::Entry entry)
    : m_certificate(entry.Certificate())
    , m_storeEntry(std::move(entry))
{ }

bool SigningCertificate::CanSign(const X509Certificate &certificate)
{
    return certificate.HasPrivateKey() && AllowsSigning(certificate);
}

bool SigningCertificate::AllowsSigning(const X509Certificate &certificate)
{
    const X509Ptr parsed = Parse(certificate);
    if (!parsed) {
        return false;
    }
    if ((X509_get_extension_flags(parsed.get()) & EXFLAG_KUSAGE) == 0) {
        return true; // no key-usage extension: every use is allowed
    }
    // Either bit is enough: non-repudiation alone passes, key encipherment alone does not.
    return (X509_get_key_usage(parsed.get()) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

QString SigningCertificate::Name() const
{
    return m_certificate ? m_certificate->DisplayName() : QString();
}

QString SigningCertificate::Issuer() const
{
    return m_certificate ? m_certificate->IssuerDisplayName() : QString();
}

QString SigningCertificate::Details() const
{
    if (!m_certificate) {
        return {};
    }
    const quorin::localization::Localizer &texts = quorin::localization::Localizer::Current();
    const QString until
        = quorin::core::Format::DateTime(m_certificate->NotAfter().toLocalTime(), u"d", texts.FormatCulture());
    return texts.Format(QStringLiteral("pdf.cert.details"), {Issuer(), until});
}

bool SigningCertificate::IsSelfSigned() const
{
    const X509Ptr parsed = m_certificate ? Parse(*m_certificate) : nullptr;
    return parsed && NameDer(X509_get_subject_name(parsed.get())) == NameDer(X509_get_issuer_name(parsed.get()));
}

} // namespace lumivelle::signing
