/*
 * Opens an NSS certificate database read-only, lists the certificates that have a private key, and
 * makes detached CMS signatures with those keys. Open hands out one shared store per process, with
 * openLock guarding the record of which one is open. Each entry's handle holds a reference to the
 * store, so NSS is shut down only after the last entry has gone. Before signing, a caller asks
 * NeedsPassword and, if so, calls Unlock; otherwise a locked key shows up as a failure in
 * SignDetached.
 */
#include "engine/signing/NssCertificateStore.h"

#include "engine/signing/CryptographicException.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

// NSS names a structure member "slots", which Qt's headers define as a keyword.
#pragma push_macro("slots")
#undef slots
#include <cert.h>
#include <cms.h>
#include <nss.h>
#include <pk11pub.h>
#include <prerror.h>
#pragma pop_macro("slots")

#include <mutex>

namespace quorin::pdfengine::signing {

namespace {

// NSS keeps one database per process: a second store may open only once the first has closed.
std::mutex openLock;
// Set once a store has opened and cleared after NSS is shut down. It can outlast openStore, whose
// weak pointer expires before the store's destructor runs.
QString openDirectory;
std::weak_ptr<NssCertificateStore> openStore;

// NSS's own words for its last error, for the log behind a plain sentence.
QString LastError()
{
    const PRErrorCode code = PR_GetError();
    const char *name = PR_ErrorToName(code);
    return QStringLiteral("NSS error %1 (%2)").arg(code).arg(QString::fromLatin1(name ? name : "unknown"));
}

Q_LOGGING_CATEGORY(nssLog, "quorin.signing.nss")

// The sentence is for the user; NSS's own words go to the log.
[[noreturn]] void Fail(const QString &sentence)
{
    // LastError reads the thread's latest NSS error, so Fail belongs right after the call that
    // failed, before another NSS call can replace it.
    qCWarning(nssLog) << sentence << LastError();
    throw CryptographicException(sentence);
}

struct CertificateDeleter {
    void operator()(CERTCertificate *certificate) const { CERT_DestroyCertificate(certificate); }
};
using CertificatePtr = std::unique_ptr<CERTCertificate, CertificateDeleter>;

struct CertificateListDeleter {
    void operator()(CERTCertList *list) const { CERT_DestroyCertList(list); }
};

// The signed data and signer info are allocated from the message's own pool and go with it, which
// is why SignDetached holds them as plain pointers.
struct MessageDeleter {
    void operator()(NSSCMSMessage *message) const { NSS_CMSMessage_Destroy(message); }
};

struct ArenaDeleter {
    void operator()(PLArenaPool *arena) const { PORT_FreeArena(arena, PR_FALSE); }
};

// Borrows the bytes without copying: the array must outlive the item, and NSS must only read
// through it, since the const is cast away.
SECItem Item(const QByteArray &bytes)
{
    return SECItem {siBuffer, reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData())),
        static_cast<unsigned int>(bytes.size())};
}

} // namespace

struct NssCertificateStore::Context {
    NSSInitContext *Nss = nullptr;
};

// Members are destroyed in reverse order, so the certificate is released while NSS is still up;
// dropping the store may shut NSS down.
struct NssCertificateStore::Entry::Handle {
    std::shared_ptr<const NssCertificateStore> Store; // destroyed after the certificate below
    CertificatePtr Certificate;
};

NssCertificateStore::NssCertificateStore(std::unique_ptr<Context> context)
    : m_context(std::move(context))
{ }

NssCertificateStore::~NssCertificateStore()
{
    // Held through the shutdown, so that an Open on another thread cannot initialise NSS halfway
    // through it.
    const std::lock_guard lock(openLock);
    NSS_ShutdownContext(m_context->Nss);
    openDirectory.clear();
}

QString NssCertificateStore::DefaultDirectory()
{
    return QDir::home().filePath(QStringLiteral(".pki/nssdb"));
}

std::shared_ptr<NssCertificateStore> NssCertificateStore::Open(const QString &directory)
{
    const std::lock_guard lock(openLock);
    // The same directory gets the store that is already open, so callers share one NSS context.
    if (std::shared_ptr<NssCertificateStore> open = openStore.lock(); open && openDirectory == directory) {
        return open;
    }
    if (!openDirectory.isEmpty()) {
        throw CryptographicException(
            QStringLiteral("Another certificate database is open already (%1).").arg(openDirectory));
    }
    // Tested first, so that a missing database gets its own sentence instead of the general one
    // for a failed NSS start.
    if (!QFileInfo::exists(QDir(directory).filePath(QStringLiteral("cert9.db")))) {
        throw CryptographicException(QStringLiteral("There is no certificate database in %1.").arg(directory));
    }
    auto context = std::make_unique<Context>();
    // The "sql:" prefix selects the SQLite format, the one kept in cert9.db.
    const QByteArray configuration = (QStringLiteral("sql:") + directory).toUtf8();
    context->Nss = NSS_InitContext(configuration.constData(), "", "", "", nullptr, NSS_INIT_READONLY);
    if (context->Nss == nullptr) {
        Fail(QStringLiteral("The certificate database could not be opened."));
    }
    // From here on the store's destructor closes the context. When NSS_InitContext fails there is
    // nothing to close yet.
    std::shared_ptr<NssCertificateStore> store(new NssCertificateStore(std::move(context)));
    // Recorded only after success, so a failed attempt does not block opening another directory.
    openDirectory = directory;
    openStore = store;
    return store;
}

std::vector<NssCertificateStore::Entry> NssCertificateStore::Certificates() const
{
    std::vector<Entry> out;
    const std::unique_ptr<CERTCertList, CertificateListDeleter> list(PK11_ListCerts(PK11CertListUser, nullptr));
    // A failed listing looks the same to the caller as a database without usable certificates: an
    // empty result, no exception.
    if (!list) {
        return out;
    }
    for (CERTCertListNode *node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get());
         node = CERT_LIST_NEXT(node)) {
        // A deep copy of the encoding, because the list and its references are released on return.
        const QByteArray der(reinterpret_cast<const char *>(node->cert->derCert.data), int(node->cert->derCert.len));
        auto handle = std::make_shared<Entry::Handle>();
        // Works only on a store owned by a shared_ptr, as Open creates it.
        handle->Store = shared_from_this();
        // Takes a reference of its own; the one held by the list goes with the list.
        handle->Certificate.reset(CERT_DupCertificate(node->cert));
        out.push_back(Entry(std::move(handle), X509Certificate::FromEncoded(der)));
    }
    return out;
}

NssCertificateStore::Entry::Entry(std::shared_ptr<const Handle> handle, X509Certificate certificate)
    : m_handle(std::move(handle))
    , m_certificate(std::move(certificate))
{ }

QString NssCertificateStore::Entry::TokenName() const
{
    PK11SlotInfo *slot = m_handle->Certificate->slot;
    return slot ? QString::fromUtf8(PK11_GetTokenName(slot)) : QString();
}

bool NssCertificateStore::Entry::NeedsPassword() const
{
    PK11SlotInfo *slot = m_handle->Certificate->slot;
    // A certificate without a slot reports false here, and Unlock then fails for it as well.
    return slot && PK11_NeedLogin(slot) && !PK11_IsLoggedIn(slot, nullptr);
}

bool NssCertificateStore::Entry::Unlock(const QString &password) const
{
    PK11SlotInfo *slot = m_handle->Certificate->slot;
    const QByteArray bytes = password.toUtf8();
    return slot && PK11_CheckUserPassword(slot, bytes.constData()) == SECSuccess;
}

QByteArray NssCertificateStore::Entry::SignDetached(
    const QByteArray &content, const std::vector<X509Certificate> &extra) const
{
    CERTCertificate *signer = m_handle->Certificate.get();
    const std::unique_ptr<NSSCMSMessage, MessageDeleter> message(NSS_CMSMessage_Create(nullptr));
    NSSCMSSignedData *data = message ? NSS_CMSSignedData_Create(message.get()) : nullptr;
    // Nests the signed data in the message and a plain data content in the signed data. The null
    // content with PR_TRUE marks it as detached: the signature will not carry the signed bytes.
    if (!data
        || NSS_CMSContentInfo_SetContent_SignedData(message.get(), NSS_CMSMessage_GetContentInfo(message.get()), data)
            != SECSuccess
        || NSS_CMSContentInfo_SetContent_Data(message.get(), NSS_CMSSignedData_GetContentInfo(data), nullptr, PR_TRUE)
            != SECSuccess) {
        Fail(QStringLiteral("The signature could not be made."));
    }
    // The digest algorithm must match the one given to NSS_CMSSignedData_SetDigestValue below, or
    // the signer finds no digest to sign.
    NSSCMSSignerInfo *info = NSS_CMSSignerInfo_Create(message.get(), signer, SEC_OID_SHA256);
    if (!info || NSS_CMSSignerInfo_IncludeCerts(info, NSSCMSCM_CertChain, certUsageEmailSigner) != SECSuccess
        || NSS_CMSSignerInfo_AddSigningTime(info, PR_Now()) != SECSuccess
        || NSS_CMSSignedData_AddSignerInfo(data, info) != SECSuccess) {
        Fail(QStringLiteral("The signature could not be made."));
    }
    for (const X509Certificate &other : extra) {
        // Kept in a variable because item points into it until NSS has made its copy.
        const QByteArray der = other.Der();
        SECItem item = Item(der);
        // A temporary certificate that is not stored in the database, with its own copy of the DER
        // (the final PR_TRUE).
        CertificatePtr copy(CERT_NewTempCertificate(CERT_GetDefaultCertDB(), &item, nullptr, PR_FALSE, PR_TRUE));
        if (!copy || NSS_CMSSignedData_AddCertificate(data, copy.get()) != SECSuccess) {
            Fail(QStringLiteral("A certificate could not be added to the signature."));
        }
    }
    // NSS does not see the content itself, so the digest is computed here and handed over.
    QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    SECItem digestItem = Item(digest);
    if (NSS_CMSSignedData_SetDigestValue(data, SEC_OID_SHA256, &digestItem) != SECSuccess) {
        Fail(QStringLiteral("The signature could not be made."));
    }
    const std::unique_ptr<PLArenaPool, ArenaDeleter> arena(PORT_NewArena(4096));
    SECItem out {siBuffer, nullptr, 0};
    // The private key is first used here, while encoding, so a locked or refusing key surfaces at
    // this call and not in the steps above.
    if (!arena || NSS_CMSDEREncode(message.get(), nullptr, &out, arena.get()) != SECSuccess) {
        Fail(NeedsPassword() ? QStringLiteral("The certificate's key is locked: its password is needed.")
                             : QStringLiteral("The certificate's key refused to sign."));
    }
    // Copied out before the arena, which owns the encoded bytes, is freed on return.
    return QByteArray(reinterpret_cast<const char *>(out.data), int(out.len));
}

} // namespace quorin::pdfengine::signing
