#pragma once

#include "engine/signing/X509Certificate.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace quorin::pdfengine::signing {

// The user's NSS certificate database (the store that browsers, mail clients and office suites share on
// Linux, "sql:" format) with the PKCS #11 modules it loads, such as smart cards. It lists the certificates
// whose private key sits in the database or on a token and signs with that key where it is: the key is
// never read out. One database is open per process at a time; NSS shuts down when its store is released.
class NssCertificateStore : public std::enable_shared_from_this<NssCertificateStore>
{
public:
    // A certificate whose private key is in the store. It keeps the store open while it lives.
    class Entry
    {
    public:
        [[nodiscard]] const X509Certificate &Certificate() const { return m_certificate; }
        // The database's or token's name, as NSS shows it ("NSS Certificate DB", a card's label).
        [[nodiscard]] QString TokenName() const;
        // Whether the key needs the database or token password before it signs.
        [[nodiscard]] bool NeedsPassword() const;
        // Unlocks the database or token with its password; false when the password is wrong.
        [[nodiscard]] bool Unlock(const QString &password) const;
        // The DER of a detached CMS signed data over content (SHA-256, the signing time, the chain the
        // store knows and extra) signed by the key in its database or token. Throws
        // CryptographicException when the key is locked or refuses to sign.
        [[nodiscard]] QByteArray SignDetached(
            const QByteArray &content, const std::vector<X509Certificate> &extra = {}) const;

    private:
        friend class NssCertificateStore;
        struct Handle;
        Entry(std::shared_ptr<const Handle> handle, X509Certificate certificate);

        std::shared_ptr<const Handle> m_handle;
        X509Certificate m_certificate;
    };

    // The database in directory (without the "sql:" prefix); the user's own is DefaultDirectory. The store
    // already open when it is the same database. Throws CryptographicException when it cannot be opened
    // (no database there, another database open already).
    [[nodiscard]] static std::shared_ptr<NssCertificateStore> Open(const QString &directory);
    // "~/.pki/nssdb" of the current user.
    [[nodiscard]] static QString DefaultDirectory();

    ~NssCertificateStore();
    NssCertificateStore(const NssCertificateStore &) = delete;
    NssCertificateStore &operator=(const NssCertificateStore &) = delete;

    // The certificates that have a private key in the database or on one of its tokens, in NSS's order.
    [[nodiscard]] std::vector<Entry> Certificates() const;

private:
    struct Context;
    explicit NssCertificateStore(std::unique_ptr<Context> context);

    std::unique_ptr<Context> m_context;
};

} // namespace quorin::pdfengine::signing
