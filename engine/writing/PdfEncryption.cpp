/*
 * Turns a password and a PDF encryption dictionary into a file key, then uses that key to decrypt
 * and encrypt strings and streams. Open reads the dictionary, picks one cipher for strings and one
 * for streams, and tries each byte form of the password, through AES-256 unwrapping for revisions
 * 5 and 6 or MD5 and RC4 for 2 to 4. The first key that passes the dictionary's own check is kept
 * in an object handed out as const. Later calls combine it with an object's number and generation
 * where the revision asks for that, so callers must pass the same pair for encrypting and
 * decrypting.
 */
#include "engine/writing/PdfEncryption.h"

#include "engine/PdfException.h"
#include "engine/native/CryptoLibrary.h"

#include <QCryptographicHash>

#include <unicode/usprep.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {

namespace {

using Cipher = PdfEncryption::Cipher;
using native::CryptoLibrary::AesCbc;
using native::CryptoLibrary::RandomBytes;

PdfException Unsupported(const QString &sentence)
{
    return PdfException(PdfError::UnsupportedSecurity, sentence);
}

QByteArray Md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// Writes the low bytes of value, lowest first, and drops the rest: 258 in 3 bytes gives 02 01 00.
// A negative value keeps its two's complement form, so -4 in 4 bytes gives FC FF FF FF.
QByteArray LittleEndian(qint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// Makes the varied keys for the repeated RC4 passes of revisions 3 and up; a value of 0 gives the
// key unchanged.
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

// Looks up dictionary entries and follows references through the caller's resolver. It holds
// references to both, so it must not outlive either of them.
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
    // An entry that is not a number reads as 0, which Open refuses both as a version and as a
    // revision.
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

// Narrows without wrapping. A plain cast would turn a V of 4294967300 into 4 and let it pass for a
// supported version; clamped, it becomes 2147483647 and Open refuses it.
int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The array and its first item may each be an indirect reference, so both are resolved. Without a
// usable ID the result is empty, and the key derivation then simply adds nothing for it.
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
    // Only a boolean false switches this off; an absent entry or one of another type counts as
    // true.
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
    // A filter that is named but not found leaves method empty, which matches none of the names
    // below and ends in the throw instead of passing for unencrypted data.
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
        // The password and user data go into every round again; only k changes. Its first 16 bytes
        // serve as the AES key and the next 16 as the initialisation vector, which works because
        // the shortest digest used has 32 bytes.
        const QByteArray block = password + k + userData.toByteArray();
        QByteArray k1;
        k1.reserve(block.size() * 64);
        // 64 copies make the length a multiple of 16 whatever the block's size, so the encryption
        // needs no padding.
        for (int i = 0; i < 64; ++i) {
            k1.append(block);
        }
        const QByteArray e = *AesCbc(true, k.left(16), QByteArrayView(k).sliced(16, 16), k1, false);
        // The first 16 bytes, read as one big number modulo 3, choose the next hash. Adding the
        // bytes gives the same remainder because 256 leaves 1 when divided by 3.
        int sum = 0;
        for (int i = 0; i < 16; ++i) {
            sum += static_cast<unsigned char>(e.at(i));
        }
        constexpr std::array algorithms {QCryptographicHash::Sha256, QCryptographicHash::Sha384,
                                         QCryptographicHash::Sha512};
        k = QCryptographicHash::hash(e, algorithms.at(sum % 3));
        // At least 64 rounds run, and then the last encrypted byte decides: round 64 ends the loop
        // if that byte is at most 32, round 65 if it is at most 33. The bound grows each round, so
        // the loop ends by round 287 at the latest.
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

// The file key, or nothing when the password is neither the user's nor the owner's.
std::optional<QByteArray> OpenAes256(const Dictionary &d, QByteArray password)
{
    // The limit is 127 bytes, not characters, so the cut can fall inside a multi-byte UTF-8
    // character.
    if (password.size() >= 128) {
        password.truncate(127);
    }
    // Must come before the views below, which slice at fixed offsets: U and O each hold a 32-byte
    // hash, an 8-byte salt for checking the password and an 8-byte salt for the key.
    if (d.O.size() < 48 || d.U.size() < 48 || d.OE.size() < 32 || d.UE.size() < 32) {
        throw Unsupported(QStringLiteral("The encryption dictionary is damaged."));
    }
    const QByteArrayView u(d.U);
    const QByteArrayView o(d.O);
    const QByteArray zeroIv(16, '\0');
    // The salt at 32 only proves the password. The key that unwraps UE is hashed with the other
    // salt, at 40, so the stored hash does not give it away.
    if (HashV5(d.R, password, u.sliced(32, 8), {}) == u.first(32)) {
        const QByteArray key = HashV5(d.R, password, u.sliced(40, 8), {});
        return *AesCbc(false, key, zeroIv, QByteArrayView(d.UE).first(32), false);
    }
    // The owner hashes also cover the first 48 bytes of U, which ties the owner entry to this user
    // entry; any bytes after those are left out.
    const QByteArrayView userData = u.first(48);
    if (HashV5(d.R, password, o.sliced(32, 8), userData) == o.first(32)) {
        const QByteArray key = HashV5(d.R, password, o.sliced(40, 8), userData);
        return *AesCbc(false, key, zeroIv, QByteArrayView(d.OE).first(32), false);
    }
    return std::nullopt;
}

// The length in bytes, from an entry that counts bits: 128 gives 16. The upper bound is 16 because
// the key is cut from an MD5 digest, which has no more bytes.
int KeyLength(const Dictionary &d)
{
    if (d.R == 2) {
        return 5;
    }
    const auto length = As<PdfNumber>(d.Length);
    const qint64 bits = length ? length->Integer() : 0;
    return bits > 0 ? int(std::clamp<qint64>(bits / 8, 5, 16)) : 5;
}

// Always gives 32 bytes: a 5-byte password takes the first 27 bytes of the padding, an empty one
// takes all of it, and a longer one is cut.
QByteArray PadPassword(const QByteArray &password)
{
    return (password + PdfEncryption::Padding()).left(32);
}

// Algorithm 2 of ISO 32000-1.
QByteArray ComputeKey(const Dictionary &d, const QByteArray &padded, int keyLength)
{
    // The order of the parts is fixed by the algorithm; any change gives another key, and every
    // password would then fail the user check.
    QByteArray input = padded + d.O.left(32) + LittleEndian(d.P, 4) + d.Id;
    if (d.R >= 4 && !d.EncryptMetadata) {
        input.append("\xFF\xFF\xFF\xFF", 4);
    }
    QByteArray key = Md5(input);
    if (d.R >= 3) {
        for (int i = 0; i < 50; ++i) {
            // Each round hashes only the first keyLength bytes, unlike the owner key in
            // OpenRc4Family, which is hashed whole and cut at the end.
            key = Md5(key.left(keyLength));
        }
    }
    return key.left(keyLength);
}

// Algorithm 6 of ISO 32000-1: whether key is the file key the "U" entry was made with.
bool PassesUserCheck(const Dictionary &d, const QByteArray &key)
{
    // Revision 2 encrypts the bare padding in one pass, so all 32 bytes can be compared.
    if (d.R == 2) {
        return d.U.size() >= 32 && PdfEncryption::Rc4(key, PdfEncryption::Padding()) == d.U.left(32);
    }
    if (d.U.size() < 16) {
        return false;
    }
    // This pass uses the key as it is, and the loop adds 19 with varied keys, 20 in all. The ID is
    // part of the hash, so the same password gives different entries in different files.
    QByteArray check = PdfEncryption::Rc4(key, Md5(PdfEncryption::Padding() + d.Id));
    for (int i = 1; i <= 19; ++i) {
        check = PdfEncryption::Rc4(XorEach(key, i), check);
    }
    // The digest fills only 16 bytes; what follows them in U is filler and must not be compared.
    return check == d.U.left(16);
}

// The file key, or nothing when the password is neither the user's nor the owner's.
std::optional<QByteArray> OpenRc4Family(const Dictionary &d, const QByteArray &password)
{
    const int keyLength = KeyLength(d);
    const QByteArray userKey = ComputeKey(d, PadPassword(password), keyLength);
    // The user reading is tried first, so a password that serves as both never reaches the owner
    // steps.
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
    // Cut only after the rounds, since each of them hashes the full 16-byte digest.
    ownerKey.truncate(keyLength);
    QByteArray userPassword = d.O;
    if (d.R == 2) {
        userPassword = PdfEncryption::Rc4(ownerKey, userPassword);
    } else {
        // RC4 undoes itself when run again with the same key, so these 20 passes strip the ones
        // that made O. The last, with 0, uses the plain owner key.
        for (int i = 19; i >= 0; --i) {
            userPassword = PdfEncryption::Rc4(XorEach(ownerKey, i), userPassword);
        }
    }
    // A wrong owner password does not fail until here: it yields meaningless bytes as the user
    // password, and the key made from them does not pass the check.
    const QByteArray ownerDerivedKey = ComputeKey(d, PadPassword(userPassword), keyLength);
    if (PassesUserCheck(d, ownerDerivedKey)) {
        return ownerDerivedKey;
    }
    return std::nullopt;
}

// PDFDocEncoding's characters that differ from Latin-1, by their byte (0x18 to 0x1F, 0x80 to 0xA0).
// clang-format off
constexpr std::array<std::pair<char16_t, char>, 40> pdfDocSpecials {{
    {0x02D8, '\x18'}, {0x02C7, '\x19'}, {0x02C6, '\x1A'}, {0x02D9, '\x1B'}, {0x02DD, '\x1C'}, {0x02DB, '\x1D'},
    {0x02DA, '\x1E'}, {0x02DC, '\x1F'}, {0x2022, '\x80'}, {0x2020, '\x81'}, {0x2021, '\x82'}, {0x2026, '\x83'},
    {0x2014, '\x84'}, {0x2013, '\x85'}, {0x0192, '\x86'}, {0x2044, '\x87'}, {0x2039, '\x88'}, {0x203A, '\x89'},
    {0x2212, '\x8A'}, {0x2030, '\x8B'}, {0x201E, '\x8C'}, {0x201C, '\x8D'}, {0x201D, '\x8E'}, {0x2018, '\x8F'},
    {0x2019, '\x90'}, {0x201A, '\x91'}, {0x2122, '\x92'}, {0xFB01, '\x93'}, {0xFB02, '\x94'}, {0x0141, '\x95'},
    {0x0152, '\x96'}, {0x0160, '\x97'}, {0x0178, '\x98'}, {0x017D, '\x99'}, {0x0131, '\x9A'}, {0x0142, '\x9B'},
    {0x0153, '\x9C'}, {0x0161, '\x9D'}, {0x017E, '\x9E'}, {0x20AC, '\xA0'},
}};
// clang-format on

// Revisions 2 to 4 define passwords as PDFDocEncoding bytes. A character it lacks is taken as its Latin-1
// byte when it has one (as other readers do), else as "?".
QByteArray PdfDocEncoded(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    for (const QChar c : password) {
        const char16_t unit = c.unicode();
        const auto special = std::find_if(
            pdfDocSpecials.begin(), pdfDocSpecials.end(), [unit](const auto &entry) { return entry.first == unit; });
        if (special != pdfDocSpecials.end()) {
            bytes.append(special->second);
        } else {
            // The loop sees UTF-16 units, so a character stored as a surrogate pair becomes two
            // question marks.
            bytes.append(unit <= 0xFF ? char(unit) : '?');
        }
    }
    return bytes;
}

// Lets unique_ptr close the ICU profile on every way out of SaslPrepped.
struct StringPrepCloser {
    void operator()(UStringPrepProfile *profile) const { usprep_close(profile); }
};

// Revisions 5 and 6 define passwords as UTF-8 after SASLprep (RFC 4013: other spaces become U+0020,
// invisible characters go, then NFKC). A password SASLprep refuses is taken as it is.
QByteArray SaslPrepped(const QString &password)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UStringPrepProfile, StringPrepCloser> profile(
        usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
    if (U_FAILURE(status) || !profile || password.size() > std::numeric_limits<int32_t>::max() / 4) {
        return password.toUtf8();
    }
    // NFKC can lengthen a string, by a small factor at most.
    std::vector<UChar> prepared(size_t(password.size()) * 4 + 16);
    const auto *source = reinterpret_cast<const UChar *>(password.utf16());
    const int32_t length = usprep_prepare(profile.get(), source, int32_t(password.size()), prepared.data(),
        int32_t(prepared.size()), USPREP_ALLOW_UNASSIGNED, nullptr, &status);
    // A refused character and a buffer that is too short both count as failures here, so length is
    // used only when prepared holds the whole result.
    if (U_FAILURE(status)) {
        return password.toUtf8();
    }
    return QString(reinterpret_cast<const QChar *>(prepared.data()), length).toUtf8();
}

// The byte forms of the password to try, the one the revision defines first. The plain UTF-8 bytes come
// second: earlier versions of this reader, and some writers, used them for every revision.
std::vector<QByteArray> PasswordCandidates(int revision, const QString &password)
{
    std::vector<QByteArray> candidates {revision >= 5 ? SaslPrepped(password) : PdfDocEncoded(password)};
    // A plain ASCII password normally has the same bytes in both forms and is tried once, which
    // spares a second key derivation. For U+00E9 the forms differ, E9 against C3 A9, and both are
    // tried.
    if (const QByteArray utf8 = password.toUtf8(); utf8 != candidates.front()) {
        candidates.push_back(utf8);
    }
    return candidates;
}

} // namespace

// Only stores its arguments; Open has already matched the key against the dictionary.
PdfEncryption::PdfEncryption(QByteArray fileKey, int revision, bool encryptMetadata, Cipher stringCipher,
                             Cipher streamCipher)
    : m_fileKey(std::move(fileKey))
    , m_revision(revision)
    , m_encryptMetadata(encryptMetadata)
    , m_stringCipher(stringCipher)
    , m_streamCipher(streamCipher)
{
}

// The fixed 32 bytes that fill up short passwords and that the user check encrypts. They are part
// of the file format, so changing one would lock out every file of revisions 2 to 4.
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
    // Versions 4 and 5 name a crypt filter for strings and another for streams, so the two ciphers
    // may differ. Versions 1 and 2 have no such choice and keep RC4 for both.
    if (d.V == 4 || d.V == 5) {
        strings = CryptFilterCipher(encrypt, u"StrF", reader);
        streams = CryptFilterCipher(encrypt, u"StmF", reader);
    } else if (d.V != 1 && d.V != 2) {
        throw Unsupported(QStringLiteral("Encryption version %1 is not supported.").arg(d.V));
    }
    // Has to precede the password loop, where the revision alone picks the encoding and the key
    // algorithm.
    if (d.R < 2 || d.R > 6) {
        throw Unsupported(QStringLiteral("Encryption revision %1 is not supported.").arg(d.R));
    }
    std::optional<QByteArray> key;
    for (const QByteArray &candidate : PasswordCandidates(d.R, password)) {
        // An empty result means a wrong password and moves on to the next form, while a damaged
        // dictionary throws and ends the search at once.
        key = d.R >= 5 ? OpenAes256(d, candidate) : OpenRc4Family(d, candidate);
        if (key) {
            break;
        }
    }
    if (!key) {
        throw WrongPassword();
    }
    return std::shared_ptr<const PdfEncryption>(
        new PdfEncryption(std::move(*key), d.R, d.EncryptMetadata, strings, streams));
}

// From revision 5 the file key serves every object directly. Before that each object gets its own
// key, so data encrypted under one number and generation cannot be read under another.
QByteArray PdfEncryption::ObjectKey(Cipher cipher, qint32 number, qint32 generation) const
{
    if (m_revision >= 5 || cipher == Cipher::Aes256) {
        return m_fileKey;
    }
    QByteArray input = m_fileKey + LittleEndian(number, 3) + LittleEndian(generation, 2);
    if (cipher == Cipher::Aes128) {
        input.append("sAlT", 4);
    }
    // The key is 5 bytes longer than the file key, up to the 16 an MD5 digest offers: 5 bytes give
    // 10, and 16 stay 16.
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
    // AES data needs a 16-byte initialisation vector and at least one whole block. Other sizes
    // cannot be decrypted and come back unchanged, apart from the lone vector.
    if (bytes.size() < 32 || bytes.size() % 16 != 0) {
        return bytes.size() == 16 ? QByteArray() : bytes; // a lone initialisation vector holds nothing
    }
    const QByteArrayView iv = QByteArrayView(bytes).first(16);
    const QByteArrayView body = QByteArrayView(bytes).sliced(16);
    // A body whose padding does not check out gives nothing here and is decrypted again without
    // padding, so its bytes are kept, padding included, instead of being lost.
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
    // A fresh vector each time makes equal texts encrypt differently. It goes in front of the
    // result, where Decrypt looks for it.
    const QByteArray iv = RandomBytes(16);
    return iv + *AesCbc(true, key, iv, bytes, true);
}

QByteArray PdfEncryption::DecryptString(const QByteArray &bytes, qint32 number, qint32 generation) const
{
    return Decrypt(m_stringCipher, bytes, number, generation);
}

// Uses the stream cipher, which may not be the string one, so data has to go back through the
// function of the same kind. The metadata flag is not consulted here.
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

// RC4 only combines the data with a key stream, so the same call encrypts and decrypts and the
// length never changes.
QByteArray PdfEncryption::Rc4(const QByteArray &key, const QByteArray &data)
{
    std::array<unsigned char, 256> state {};
    for (int i = 0; i < 256; ++i) {
        state.at(i) = static_cast<unsigned char>(i);
    }
    // An empty key skips the mixing, as the remainder by key.size() below would divide by zero.
    if (!key.isEmpty()) {
        unsigned j = 0;
        for (int i = 0; i < 256; ++i) {
            j = (j + state.at(i) + static_cast<unsigned char>(key.at(i % key.size()))) & 0xFF;
            std::swap(state.at(i), state.at(j));
        }
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    unsigned i = 0;
    // Starts again from 0, apart from the j of the key setup; carrying that value over would give
    // a different key stream.
    unsigned j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state.at(i)) & 0xFF;
        std::swap(state.at(i), state.at(j));
        // The sum of two state bytes can reach 510, so the mask brings it back into the table's
        // 256 entries.
        out[n] = char(data.at(n) ^ state.at((state.at(i) + state.at(j)) & 0xFF));
    }
    return out;
}

} // namespace quorin::pdfengine::writing
