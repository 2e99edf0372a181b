/*
 * Reads a PKCS #12 file and gives its signing certificate and chain, or a status that tells why
 * there is none. Load checks the size and reads the bytes; Read parses them and sends a Survey
 * through the structure before X509Certificate::FromPkcs12 opens the file in full. The survey adds
 * up the rounds of the key derivations and refuses the file when the sum passes MaxIterations. It
 * also notes which certificates belong to a key, and Read uses that to leave them out of the
 * chain.
 */
#include "app/Signing/Pkcs12File.h"

#include "engine/signing/CryptographicException.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace lumivelle::signing::Pkcs12File {

namespace {

using quorin::pdfengine::signing::CryptographicException;
using quorin::pdfengine::signing::X509Certificate;

template<typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *object) const { Free(object); }
};
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Pbe2Ptr = std::unique_ptr<PBE2PARAM, Deleter<PBE2PARAM, PBE2PARAM_free>>;
using Pbkdf2Ptr = std::unique_ptr<PBKDF2PARAM, Deleter<PBKDF2PARAM, PBKDF2PARAM_free>>;
using PbeParamPtr = std::unique_ptr<PBEPARAM, Deleter<PBEPARAM, PBEPARAM_free>>;

// Frees the elements together with the stack; freeing the stack alone would leak them.
struct AuthSafesFree {
    void operator()(STACK_OF(PKCS7) * safes) const { sk_PKCS7_pop_free(safes, PKCS7_free); }
};
struct BagsFree {
    void operator()(STACK_OF(PKCS12_SAFEBAG) * bags) const { sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free); }
};
using AuthSafesPtr = std::unique_ptr<STACK_OF(PKCS7), AuthSafesFree>;
using BagsPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), BagsFree>;

// Nested safe-contents bags deeper than this are not something a real file holds.
constexpr int maxBagDepth = 3;

// None means the count does not fit 64 bits, which Charge treats as too costly. Zero and negative
// counts are raised to 1, so a count of -5 adds one round instead of lowering the total.
std::optional<qint64> Rounds(const ASN1_INTEGER *count)
{
    if (count == nullptr) {
        return 1; // the structures' default
    }
    int64_t value = 0;
    if (ASN1_INTEGER_get_int64(&value, count) != 1) {
        return std::nullopt;
    }
    return std::max<int64_t>(value, 1);
}

// The rounds a password-based algorithm derives its key with: PBES2 with PBKDF2, or the older PKCS #5
// and PKCS #12 schemes; none for an algorithm whose cost cannot be told (another key derivation, such as
// scrypt, or unreadable parameters).
std::optional<qint64> RoundsOf(const X509_ALGOR *algorithm)
{
    if (algorithm == nullptr) {
        return std::nullopt;
    }
    const ASN1_OBJECT *oid = nullptr;
    int type = 0;
    const void *value = nullptr;
    // The pointers received here are borrowed from the algorithm and must not be freed; only the
    // structures unpacked below are owned.
    X509_ALGOR_get0(&oid, &type, &value, algorithm);
    if (type != V_ASN1_SEQUENCE || value == nullptr) {
        return std::nullopt;
    }
    const auto *parameters = static_cast<const ASN1_STRING *>(value);
    // Any algorithm other than PBES2 is tried as the salt and count pair that the older schemes
    // share. If the parameters do not unpack as that, the cost is unknown.
    if (OBJ_obj2nid(oid) != NID_pbes2) {
        const PbeParamPtr pbe(static_cast<PBEPARAM *>(ASN1_item_unpack(parameters, ASN1_ITEM_rptr(PBEPARAM))));
        return pbe ? Rounds(pbe->iter) : std::nullopt;
    }
    const Pbe2Ptr pbes2(static_cast<PBE2PARAM *>(ASN1_item_unpack(parameters, ASN1_ITEM_rptr(PBE2PARAM))));
    // The parameter's value is a union, so its type must be known to be a sequence before
    // value.sequence is read below.
    if (!pbes2 || pbes2->keyfunc == nullptr || OBJ_obj2nid(pbes2->keyfunc->algorithm) != NID_id_pbkdf2
        || pbes2->keyfunc->parameter == nullptr || pbes2->keyfunc->parameter->type != V_ASN1_SEQUENCE) {
        return std::nullopt;
    }
    const Pbkdf2Ptr kdf(static_cast<PBKDF2PARAM *>(
        ASN1_item_unpack(pbes2->keyfunc->parameter->value.sequence, ASN1_ITEM_rptr(PBKDF2PARAM))));
    return kdf ? Rounds(kdf->iter) : std::nullopt;
}

// Copies the attribute that pairs a key with its certificate. Missing and wrongly typed ids both
// come back empty, and callers take empty as no id.
QByteArray LocalKeyId(const PKCS12_SAFEBAG *bag)
{
    const ASN1_TYPE *id = PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
    if (id == nullptr || id->type != V_ASN1_OCTET_STRING) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(id->value.octet_string)),
        ASN1_STRING_length(id->value.octet_string));
}

// A walk over the file's structure before anything costly: it adds up the rounds of every key derivation
// it would take to open the file, and notes which certificates belong to a private key. Only the
// containers of certificates are decrypted here, each after its own cost has been counted.
class Survey
{
public:
    enum class Verdict { Readable, Unreadable, TooCostly };

    explicit Survey(const QByteArray &password)
        : m_password(password)
    { }

    // The MAC comes first because checking it settles whether an empty password means none at all,
    // which Open needs for decrypting. Its rounds are charged before it is checked, and a wrong
    // password ends here as Unreadable. A file without a MAC goes straight to its contents.
    Verdict Run(PKCS12 *file)
    {
        if (PKCS12_mac_present(file) == 1) {
            const ASN1_INTEGER *count = nullptr;
            PKCS12_get0_mac(nullptr, nullptr, nullptr, &count, file);
            if (!Charge(Rounds(count))) {
                return Verdict::TooCostly;
            }
            if (!VerifyMac(file)) {
                return Verdict::Unreadable;
            }
        }
        const AuthSafesPtr safes(PKCS12_unpack_authsafes(file));
        if (!safes) {
            return Verdict::Unreadable;
        }
        for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
            const Verdict verdict = Open(sk_PKCS7_value(safes.get(), i));
            if (verdict != Verdict::Readable) {
                return verdict;
            }
        }
        return Verdict::Readable;
    }

    [[nodiscard]] bool HasKey() const { return !m_keyIds.isEmpty() || m_keyWithoutId; }
    [[nodiscard]] bool HasCertificates() const { return !m_certificates.empty(); }

    // Whether the certificate (DER) is paired with one of the file's keys.
    [[nodiscard]] bool IsKeyed(const QByteArray &der) const
    {
        for (const auto &[certificate, keyId] : m_certificates) {
            // Both the exact bytes and a non-empty id must match. A certificate without an id is
            // never reported as keyed, even when the file holds a key without one.
            if (certificate == der && !keyId.isEmpty() && m_keyIds.contains(keyId)) {
                return true;
            }
        }
        return false;
    }

private:
    // The total runs over the whole file, so many moderate derivations can be refused just like a
    // single large one. A sum equal to MaxIterations still passes, and an unknown cost does not.
    bool Charge(std::optional<qint64> rounds)
    {
        if (!rounds) {
            return false;
        }
        m_rounds += *rounds;
        return m_rounds <= MaxIterations;
    }

    // An empty password may have been written as no password at all, which derives other keys.
    bool VerifyMac(PKCS12 *file)
    {
        if (PKCS12_verify_mac(file, m_password.constData(), int(m_password.size())) == 1) {
            return true;
        }
        if (m_password.isEmpty() && PKCS12_verify_mac(file, nullptr, 0) == 1) {
            // Remembered so that Open passes a null password too; the empty string would derive a
            // different key and fail to decrypt.
            m_noPassword = true;
            return true;
        }
        return false;
    }

    Verdict Open(PKCS7 *safe)
    {
        BagsPtr bags;
        const int kind = OBJ_obj2nid(safe->type);
        if (kind == NID_pkcs7_data) {
            bags.reset(PKCS12_unpack_p7data(safe));
        } else if (kind == NID_pkcs7_encrypted) {
            if (safe->d.encrypted == nullptr || safe->d.encrypted->enc_data == nullptr) {
                return Verdict::Unreadable;
            }
            // The charge has to precede the unpacking, which is what derives the key and spends
            // the rounds.
            if (!Charge(RoundsOf(safe->d.encrypted->enc_data->algorithm))) {
                return Verdict::TooCostly;
            }
            bags.reset(PKCS12_unpack_p7encdata(
                safe, m_noPassword ? nullptr : m_password.constData(), m_noPassword ? 0 : int(m_password.size())));
        } else {
            return Verdict::Readable; // enveloped data and the like: nothing for a signer
        }
        // A failed unpack leaves bags null on either path and makes the whole file Unreadable.
        return bags ? Walk(bags.get(), 0) : Verdict::Unreadable;
    }

    Verdict Walk(const STACK_OF(PKCS12_SAFEBAG) * bags, int depth)
    {
        // The outermost bags have depth 0, so depths 0 to 3 are walked and a container nested at
        // depth 4 makes the file Unreadable. This also bounds the recursion.
        if (depth > maxBagDepth) {
            return Verdict::Unreadable;
        }
        for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
            const PKCS12_SAFEBAG *bag = sk_PKCS12_SAFEBAG_value(bags, i);
            switch (PKCS12_SAFEBAG_get_nid(bag)) {
            case NID_pkcs8ShroudedKeyBag: {
                // The key itself is not decrypted. Its algorithm is read only to charge the rounds
                // that opening it will take, and the id comes from the bag's attributes, which lie
                // outside the encryption.
                const X509_ALGOR *algorithm = nullptr;
                X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bag), &algorithm, nullptr);
                if (!Charge(RoundsOf(algorithm))) {
                    return Verdict::TooCostly;
                }
                NoteKey(bag);
                break;
            }
            case NID_keyBag:
                NoteKey(bag);
                break;
            case NID_certBag:
                if (PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate) {
                    NoteCertificate(bag);
                }
                break;
            case NID_safeContentsBag: {
                // Anything but Readable is passed up at once, which ends the survey from any
                // depth.
                const Verdict verdict = Walk(PKCS12_SAFEBAG_get0_safes(bag), depth + 1);
                if (verdict != Verdict::Readable) {
                    return verdict;
                }
                break;
            }
            default:
                break;
            }
        }
        return Verdict::Readable;
    }

    void NoteKey(const PKCS12_SAFEBAG *bag)
    {
        const QByteArray id = LocalKeyId(bag);
        if (id.isEmpty()) {
            m_keyWithoutId = true;
        } else {
            m_keyIds.insert(id);
        }
    }

    void NoteCertificate(const PKCS12_SAFEBAG *bag)
    {
        const X509Ptr certificate(PKCS12_SAFEBAG_get1_cert(bag));
        // The first call, with a null buffer, only measures the encoding. A certificate that
        // cannot be read or encoded is left out without failing the file.
        const int length = certificate ? i2d_X509(certificate.get(), nullptr) : 0;
        if (length <= 0) {
            return;
        }
        QByteArray der(length, Qt::Uninitialized);
        // i2d_X509 moves the pointer it is given past the written bytes, so it gets a separate
        // cursor.
        auto *cursor = reinterpret_cast<unsigned char *>(der.data());
        i2d_X509(certificate.get(), &cursor);
        m_certificates.emplace_back(std::move(der), LocalKeyId(bag));
    }

    // A reference, not a copy: the array must outlive the survey, and wiping it in Read leaves no
    // second copy here.
    const QByteArray &m_password;
    bool m_noPassword = false;
    qint64 m_rounds = 0;
    QSet<QByteArray> m_keyIds;
    bool m_keyWithoutId = false;
    std::vector<std::pair<QByteArray, QByteArray>> m_certificates; // DER and local key id
};

} // namespace

Contents Read(const QByteArray &data, const QString &password)
{
    if (data.size() > MaxFileBytes) {
        return {Status::TooCostly, std::nullopt, {}};
    }
    QByteArray secret = password.toUtf8();
    const auto wipe = qScopeGuard([&secret] { OPENSSL_cleanse(secret.data(), size_t(secret.size())); });
    // d2i_PKCS12 advances this pointer as it parses. It returns null for bytes that are not PKCS
    // #12, which counts as Unreadable below.
    const auto *cursor = reinterpret_cast<const unsigned char *>(data.constData());
    const Pkcs12Ptr file(d2i_PKCS12(nullptr, &cursor, long(data.size())));
    Survey survey(secret);
    const Survey::Verdict verdict = file ? survey.Run(file.get()) : Survey::Verdict::Unreadable;
    ERR_clear_error(); // the library's detail of a failed attempt is of no use to anyone later
    if (verdict == Survey::Verdict::TooCostly) {
        return {Status::TooCostly, std::nullopt, {}};
    }
    if (verdict == Survey::Verdict::Unreadable) {
        return {Status::Failed, std::nullopt, {}};
    }
    // Certificates without any key give NoKey, while a file with neither gives Failed.
    if (!survey.HasKey()) {
        return {survey.HasCertificates() ? Status::NoKey : Status::Failed, std::nullopt, {}};
    }
    Contents contents;
    try {
        quorin::pdfengine::signing::Pkcs12Contents loaded = X509Certificate::FromPkcs12(data, password);
        const QString main = loaded.Certificate.Thumbprint();
        for (X509Certificate &other : loaded.OtherCertificates) {
            // The chain takes neither a repeat of the signing certificate nor one paired with a
            // key in the file, as that is another identity and not an issuer.
            if (other.Thumbprint() != main && !survey.IsKeyed(other.Der())) {
                contents.Chain.push_back(std::move(other));
            }
        }
        contents.Certificate = std::move(loaded.Certificate);
        contents.Result = Status::Loaded;
    } catch (const CryptographicException &) {
        // Replaces the whole result, so a chain that was partly filled is not returned with the
        // failure.
        contents = {Status::Failed, std::nullopt, {}};
    }
    return contents;
}

// A file that cannot be opened or read throws IOException, whereas trouble with its contents or
// size comes back as a status.
Contents Load(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The certificate file could not be read."));
    }
    if (file.size() > MaxFileBytes) {
        return {Status::TooCostly, std::nullopt, {}};
    }
    // At most one byte more than allowed: a file that grows while it is read is still refused.
    const QByteArray data = file.read(MaxFileBytes + 1);
    // read reports an error only through a short or empty result, which would otherwise look like
    // a damaged certificate file.
    if (file.error() != QFileDevice::NoError) {
        throw quorin::core::IOException(QStringLiteral("The certificate file could not be read."));
    }
    // If the file grew and MaxFileBytes + 1 bytes were read, the size test at the start of Read
    // answers TooCostly.
    return Read(data, password);
}

} // namespace lumivelle::signing::Pkcs12File
