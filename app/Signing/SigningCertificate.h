#pragma once

#include "engine/signing/NssCertificateStore.h"
#include "engine/signing/X509Certificate.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::signing {

// One certificate the signing dialog offers: with its private key, or for one from the user's certificate
// database, with the database entry that signs where the key is; for one from a file, the file's further
// certificates to embed. The list shows Name and Details as plain text (a subject is anyone's to
// choose). Copies share the certificate and its key.
class SigningCertificate
{
    Q_GADGET
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString details READ Details CONSTANT)

public:
    SigningCertificate() = default;
    SigningCertificate(quorin::pdfengine::signing::X509Certificate certificate, bool fromFile);
    explicit SigningCertificate(quorin::pdfengine::signing::NssCertificateStore::Entry entry);

    // Whether a certificate may sign: it has a private key and AllowsSigning.
    [[nodiscard]] static bool CanSign(const quorin::pdfengine::signing::X509Certificate &certificate);
    // Whether, when it names its key usages, digital signature or non-repudiation is among them.
    [[nodiscard]] static bool AllowsSigning(const quorin::pdfengine::signing::X509Certificate &certificate);

    [[nodiscard]] const quorin::pdfengine::signing::X509Certificate &Certificate() const { return *m_certificate; }
    [[nodiscard]] bool FromFile() const { return m_fromFile; }
    // The certificate database entry whose key signs; none for a certificate from a file.
    [[nodiscard]] const std::optional<quorin::pdfengine::signing::NssCertificateStore::Entry> &StoreEntry() const
    {
        return m_storeEntry;
    }
    [[nodiscard]] const std::vector<quorin::pdfengine::signing::X509Certificate> &Chain() const { return m_chain; }
    void SetChain(std::vector<quorin::pdfengine::signing::X509Certificate> chain) { m_chain = std::move(chain); }

    [[nodiscard]] QString Name() const;
    [[nodiscard]] QString Issuer() const;
    // "Issued by {0} · valid until {1}", the date in the short pattern of the current culture.
    [[nodiscard]] QString Details() const;
    [[nodiscard]] bool IsSelfSigned() const;

private:
    std::optional<quorin::pdfengine::signing::X509Certificate> m_certificate; // always set but when default-made
    bool m_fromFile = false;
    std::vector<quorin::pdfengine::signing::X509Certificate> m_chain;
    std::optional<quorin::pdfengine::signing::NssCertificateStore::Entry> m_storeEntry;
};

} // namespace lumivelle::signing

Q_DECLARE_METATYPE(lumivelle::signing::SigningCertificate)
