#include "engine/writing/PdfEncryption.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace quorin::pdfengine::writing {

namespace {

using Cipher = PdfEncryption::Cipher;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

core::InvalidOperationException CryptoFailure()
{
    return core::InvalidOperationException(QStringLiteral("The cryptography library failed."));
}

PdfException Unsupported(const QString &sentence)
{
    return PdfException(PdfError::UnsupportedSecurity, sentence);
}

// AES in cipher-block-chaining mode; the key length picks AES-128 or AES-256. Returns nothing only when
// decrypting with padding and the padding is not valid.
std::optional<QByteArray> AesCbc(bool encrypt, const QByteArray &key, QByteArrayView iv, QByteArrayView data,
                                 bool padding)
{
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw CryptoFailure();
    }
    // A damaged dictionary can make a short object key for AES-128; it is padded so OpenSSL never reads
    // past it, and the result is merely wrong, as with any wrong key.
    const bool aes256 = key.size() == 32;
    const QByteArray fullKey = aes256 ? key : (key + QByteArray(16, '\0')).left(16);
    const EVP_CIPHER *cipher = aes256 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(fullKey.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.data());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0) != 1) {
        throw CryptoFailure();
    }
    QByteArray out(data.size() + 32, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(data.data()),
                         int(data.size()))
        != 1) {
        throw CryptoFailure();
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1) {
        if (!encrypt && padding) {
            return std::nullopt;
        }
        throw CryptoFailure();
    }
    out.truncate(written + last);
    return out;
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1) {
        throw CryptoFailure();
    }
    return bytes;
}

QByteArray Md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray LittleEndian(qint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

QByteArray XorEach(const QByteArray &key, int value)
{
    QByteArray out = key;
    for (char &c : out) {
        c = char(c ^ value);
    }
    return out;
}

// Everything the key derivation reads from the dictionary, resolved once.
struct Dictionary {
    int V = 0;
    int R = 0;
    QByteArray O;
    QByteArray U;
    QByteArray OE;
    QByteArray UE;
    qint32 P = 0;
    bool EncryptMetadata = true;
    QByteArray Id;
    PdfObjectPtr Length;
};

class Reader
{
public:
    Reader(const PdfDictionary &encrypt, const PdfEncryption::Resolver &resolve)
        : m_encrypt(encrypt)
        , m_resolve(resolve)
    {
    }

    [[nodiscard]] PdfObjectPtr Resolved(const PdfObjectPtr &object) const { return m_resolve(object); }
    [[nodiscard]] PdfObjectPtr Get(QStringView key) const { return Resolved(m_encrypt.Get(key)); }
    [[nodiscard]] qint64 Integer(QStringView key) const
    {
        const auto number = As<PdfNumber>(Get(key));
        return number ? number->Integer() : 0;
    }
    [[nodiscard]] QByteArray Bytes(QStringView key) const
    {
        const auto string = As<PdfString>(Get(key));
        return string ? string->Bytes() : QByteArray();
    }

private:
    const PdfDictionary &m_encrypt;
    const PdfEncryption::Resolver &m_resolve;
};

int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QByteArray FirstId(const PdfObjectPtr &id, const Reader &reader)
{
    const auto array = As<PdfArray>(reader.Resolved(id));
    if (!array || array->Items().empty()) {
        return {};
    }
    const auto first = As<PdfString>(reader.Resolved(array->Items().front()));
    return first ? first->Bytes() : QByteArray();
}

Dictionary ReadDictionary(const PdfObjectPtr &id, const Reader &reader)
{
    Dictionary d;
    d.V = ClampToInt(reader.Integer(u"V"));
    d.R = ClampToInt(reader.Integer(u"R"));
    d.O = reader.Bytes(u"O");
    d.U = reader.Bytes(u"U");
    d.OE = reader.Bytes(u"OE");
    d.UE = reader.Bytes(u"UE");
    // Only the low 32 bits count, so -4 and 4294967292 mean the same permissions.
    d.P = qint32(quint32(quint64(reader.Integer(u"P")) & 0xFFFFFFFFu));
    const auto metadata = As<PdfBool>(reader.Get(u"EncryptMetadata"));
    d.EncryptMetadata = !metadata || metadata->Value();
    d.Id = FirstId(id, reader);
    d.Length = reader.Get(u"Length");
    return d;
}

// The cipher of the crypt filter that StrF or StmF names; absent or Identity means none.
Cipher CryptFilterCipher(const PdfDictionary &encrypt, QStringView key, const Reader &reader)
{
    const std::optional<QString> name = encrypt.NameOf(key);
    if (!name || *name == QLatin1String("Identity")) {
        return Cipher::None;
    }
    const auto filters = As<PdfDictionary>(reader.Get(u"CF"));
    const auto filter = filters ? As<PdfDictionary>(reader.Resolved(filters->Get(*name))) : nullptr;
    const std::optional<QString> method = filter ? filter->NameOf(u"CFM") : std::nullopt;
    if (method == QLatin1String("AESV3")) {
        return Cipher::Aes256;
    }
    if (method == QLatin1String("AESV2")) {
        return Cipher::Aes128;
    }
    if (method == QLatin1String("V2")) {
        return Cipher::Rc4;
    }
    if (method == QLatin1String("None")) {
        return Cipher::None;
    }
    throw Unsupported(QStringLiteral("The %1 encryption method is not supported.").arg(method.value_or(QString())));
}

// Algorithm 2.B of ISO 32000-2 (revision 6), or plain SHA-256 for revision 5; cut to 32 bytes.
QByteArray HashV5(int revision, const QByteArray &password, QByteArrayView salt, QByteArrayView userData)
{
    QByteArray k =
        QCryptographicHash::hash(password + salt.toByteArray() + userData.toByteArray(), QCryptographicHash::Sha256);
    if (revision == 5) {
        return k;
    }
    for (int round = 1;; ++round) {
        const QByteArray block = password + k + userData.toByteArray();
        QByteArray k1;
        k1.reserve(block.size() * 64);
        for (int i = 0; i < 64; ++i) {
            k1.append(block);
        }
        const QByteArray e = *AesCbc(true, k.left(16), QByteArrayView(k).sliced(16, 16), k1, false);
        int sum = 0;
        for (int i = 0; i < 16; ++i) {
            sum += static_cast<unsigned char>(e.at(i));
        }
        constexpr std::array algorithms {QCryptographicHash::Sha256, QCryptographicHash::Sha384,
                                         QCryptographicHash::Sha512};
        k = QCryptographicHash::hash(e, algorithms.at(sum % 3));
        if (round >= 64 && static_cast<unsigned char>(e.back()) <= round - 32) {
            break;
        }
    }
    return k.left(32);
}

PdfException WrongPassword()
{
    return PdfException(PdfError::PasswordRequired, QStringLiteral("The password is not correct."));
}

QByteArray OpenAes256(const Dictionary &d, QByteArray password)
{
    if (password.size() >= 128) {
        password.truncate(127);
    }
    if (d.O.size() < 48 || d.U.size() < 48 || d.OE.size() < 32 || d.UE.size() < 32) {
        throw Unsupported(QStringLiteral("The encryption dictionary is damaged."));
    }
    const QByteArrayView u(d.U);
    const QByteArrayView o(d.O);
    const QByteArray zeroIv(16, '\0');
    if (HashV5(d.R, password, u.sliced(32, 8), {}) == u.first(32)) {
        const QByteArray key = HashV5(d.R, password, u.sliced(40, 8), {});
        return *AesCbc(false, key, zeroIv, QByteArrayView(d.UE).first(32), false);
    }
    const QByteArrayView userData = u.first(48);
    if (HashV5(d.R, password, o.sliced(32, 8), userData) == o.first(32)) {
        const QByteArray key = HashV5(d.R, password, o.sliced(40, 8), userData);
        return *AesCbc(false, key, zeroIv, QByteArrayView(d.OE).first(32), false);
    }
    throw WrongPassword();
}

int KeyLength(const Dictionary &d)
{
    if (d.R == 2) {
        return 5;
    }
    const auto length = As<PdfNumber>(d.Length);
    const qint64 bits = length ? length->Integer() : 0;
    return bits > 0 ? int(std::clamp<qint64>(bits / 8, 5, 16)) : 5;
}

QByteArray PadPassword(const QByteArray &password)
{
    return (password + PdfEncryption::Padding()).left(32);
}

// Algorithm 2 of ISO 32000-1.
QByteArray ComputeKey(const Dictionary &d, const QByteArray &padded, int keyLength)
{
    QByteArray input = padded + d.O.left(32) + LittleEndian(d.P, 4) + d.Id;
    if (d.R >= 4 && !d.EncryptMetadata) {
        input.append("\xFF\xFF\xFF\xFF", 4);
    }
    QByteArray key = Md5(input);
    if (d.R >= 3) {
        for (int i = 0; i < 50; ++i) {
            key = Md5(key.left(keyLength));
        }
    }
    return key.left(keyLength);
}

// Algorithm 6 of ISO 32000-1: whether key is the file key the "U" entry was made with.
bool PassesUserCheck(const Dictionary &d, const QByteArray &key)
{
    if (d.R == 2) {
        return d.U.size() >= 32 && PdfEncryption::Rc4(key, PdfEncryption::Padding()) == d.U.left(32);
    }
    if (d.U.size() < 16) {
        return false;
    }
    QByteArray check = PdfEncryption::Rc4(key, Md5(PdfEncryption::Padding() + d.Id));
    for (int i = 1; i <= 19; ++i) {
        check = PdfEncryption::Rc4(XorEach(key, i), check);
    }
    return check == d.U.left(16);
}

QByteArray OpenRc4Family(const Dictionary &d, const QByteArray &password)
{
    const int keyLength = KeyLength(d);
    const QByteArray userKey = ComputeKey(d, PadPassword(password), keyLength);
    if (PassesUserCheck(d, userKey)) {
        return userKey;
    }
    // Algorithm 7: the owner password unlocks the padded user password stored in "O".
    QByteArray ownerKey = Md5(PadPassword(password));
    if (d.R >= 3) {
        for (int i = 0; i < 50; ++i) {
            ownerKey = Md5(ownerKey);
        }
    }
    ownerKey.truncate(keyLength);
    QByteArray userPassword = d.O;
    if (d.R == 2) {
        userPassword = PdfEncryption::Rc4(ownerKey, userPassword);
    } else {
        for (int i = 19; i >= 0; --i) {
            userPassword = PdfEncryption::Rc4(XorEach(ownerKey, i), userPassword);
        }
    }
    const QByteArray ownerDerivedKey = ComputeKey(d, PadPassword(userPassword), keyLength);
    if (PassesUserCheck(d, ownerDerivedKey)) {
        return ownerDerivedKey;
    }
    throw WrongPassword();
}

} // namespace

PdfEncryption::PdfEncryption(QByteArray fileKey, int revision, bool encryptMetadata, Cipher stringCipher,
                             Cipher streamCipher)
    : m_fileKey(std::move(fileKey))
    , m_revision(revision)
    , m_encryptMetadata(encryptMetadata)
    , m_stringCipher(stringCipher)
    , m_streamCipher(streamCipher)
{
}

const QByteArray &PdfEncryption::Padding()
{
    static const QByteArray padding = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA0108"
                                                          "2E2E00B6D0683E802F0CA9FE6453697A");
    return padding;
}

std::shared_ptr<const PdfEncryption> PdfEncryption::Open(const PdfDictionary &encrypt, const PdfObjectPtr &id,
                                                         const QString &password, const Resolver &resolve)
{
    if (encrypt.NameOf(u"Filter") != QLatin1String("Standard")) {
        throw Unsupported(QStringLiteral("This document is protected by a certificate or another program's method, "
                                         "so it cannot be changed this way."));
    }
    const Reader reader(encrypt, resolve);
    const Dictionary d = ReadDictionary(id, reader);
    Cipher strings = Cipher::Rc4;
    Cipher streams = Cipher::Rc4;
    if (d.V == 4 || d.V == 5) {
        strings = CryptFilterCipher(encrypt, u"StrF", reader);
        streams = CryptFilterCipher(encrypt, u"StmF", reader);
    } else if (d.V != 1 && d.V != 2) {
        throw Unsupported(QStringLiteral("Encryption version %1 is not supported.").arg(d.V));
    }
    const QByteArray passwordBytes = password.toUtf8();
    QByteArray key;
    if (d.R == 5 || d.R == 6) {
        key = OpenAes256(d, passwordBytes);
    } else if (d.R >= 2 && d.R <= 4) {
        key = OpenRc4Family(d, passwordBytes);
    } else {
        throw Unsupported(QStringLiteral("Encryption revision %1 is not supported.").arg(d.R));
    }
    return std::shared_ptr<const PdfEncryption>(
        new PdfEncryption(std::move(key), d.R, d.EncryptMetadata, strings, streams));
}

QByteArray PdfEncryption::ObjectKey(Cipher cipher, qint32 number, qint32 generation) const
{
    if (m_revision >= 5 || cipher == Cipher::Aes256) {
        return m_fileKey;
    }
    QByteArray input = m_fileKey + LittleEndian(number, 3) + LittleEndian(generation, 2);
    if (cipher == Cipher::Aes128) {
        input.append("sAlT", 4);
    }
    return Md5(input).left(qMin<qsizetype>(m_fileKey.size() + 5, 16));
}

QByteArray PdfEncryption::Decrypt(Cipher cipher, const QByteArray &bytes, qint32 number, qint32 generation) const
{
    if (cipher == Cipher::None) {
        return bytes;
    }
    const QByteArray key = ObjectKey(cipher, number, generation);
    if (cipher == Cipher::Rc4) {
        return Rc4(key, bytes);
    }
    if (bytes.size() < 32 || bytes.size() % 16 != 0) {
        return bytes.size() == 16 ? QByteArray() : bytes; // a lone initialisation vector holds nothing
    }
    const QByteArrayView iv = QByteArrayView(bytes).first(16);
    const QByteArrayView body = QByteArrayView(bytes).sliced(16);
    if (std::optional<QByteArray> plain = AesCbc(false, key, iv, body, true)) {
        return *plain;
    }
    return *AesCbc(false, key, iv, body, false);
}

QByteArray PdfEncryption::Encrypt(Cipher cipher, const QByteArray &bytes, qint32 number, qint32 generation) const
{
    if (cipher == Cipher::None) {
        return bytes;
    }
    const QByteArray key = ObjectKey(cipher, number, generation);
    if (cipher == Cipher::Rc4) {
        return Rc4(key, bytes);
    }
    const QByteArray iv = RandomBytes(16);
    return iv + *AesCbc(true, key, iv, bytes, true);
}

QByteArray PdfEncryption::DecryptString(const QByteArray &bytes, qint32 number, qint32 generation) const
{
    return Decrypt(m_stringCipher, bytes, number, generation);
}

QByteArray PdfEncryption::DecryptStream(const QByteArray &bytes, qint32 number, qint32 generation) const
{
    return Decrypt(m_streamCipher, bytes, number, generation);
}

QByteArray PdfEncryption::EncryptString(const QByteArray &bytes, qint32 number, qint32 generation) const
{
    return Encrypt(m_stringCipher, bytes, number, generation);
}

QByteArray PdfEncryption::EncryptStream(const QByteArray &bytes, qint32 number, qint32 generation) const
{
    return Encrypt(m_streamCipher, bytes, number, generation);
}

QByteArray PdfEncryption::Rc4(const QByteArray &key, const QByteArray &data)
{
    std::array<unsigned char, 256> state {};
    for (int i = 0; i < 256; ++i) {
        state.at(i) = static_cast<unsigned char>(i);
    }
    if (!key.isEmpty()) {
        unsigned j = 0;
        for (int i = 0; i < 256; ++i) {
            j = (j + state.at(i) + static_cast<unsigned char>(key.at(i % key.size()))) & 0xFF;
            std::swap(state.at(i), state.at(j));
        }
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    unsigned i = 0;
    unsigned j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state.at(i)) & 0xFF;
        std::swap(state.at(i), state.at(j));
        out[n] = char(data.at(n) ^ state.at((state.at(i) + state.at(j)) & 0xFF));
    }
    return out;
}

} // namespace quorin::pdfengine::writing
