/*
 * Encrypts and decrypts with AES-CBC and draws random bytes through OpenSSL functions looked up at
 * run time. Both public functions go through Crypto, which hands out the bound function table, and
 * report a failing OpenSSL call with the exception built by Failure. AesCbc follows OpenSSL's
 * fixed order of init, update and final on a context of its own, so no cipher state is carried
 * from one call to the next.
 */
#include "engine/native/CryptoLibrary.h"

#include "platform/core/Errors.h"
#include "platform/core/SharedLibrary.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <memory>

namespace quorin::pdfengine::native::CryptoLibrary {

namespace {

// The library of the headers this file is built with.
#define QUORIN_CRYPTO_TEXT(value) #value
// The extra macro level lets the version expand before it is turned into text: a version defined
// as 3 gives "libcrypto.so.3". Applying # to the argument directly would give the macro's name.
#define QUORIN_CRYPTO_SONAME(version) "libcrypto.so." QUORIN_CRYPTO_TEXT(version)
constexpr auto libraryName = QUORIN_CRYPTO_SONAME(OPENSSL_SHLIB_VERSION);
#undef QUORIN_CRYPTO_SONAME
#undef QUORIN_CRYPTO_TEXT

// The functions used, typed after OpenSSL's own declarations (which name them without linking them).
#define QUORIN_CRYPTO_FUNCTIONS(X)                                                                                     \
    X(EVP_CIPHER_CTX_new)                                                                                              \
    X(EVP_CIPHER_CTX_free)                                                                                             \
    X(EVP_CIPHER_CTX_set_padding)                                                                                      \
    X(EVP_CipherInit_ex)                                                                                               \
    X(EVP_CipherUpdate)                                                                                                \
    X(EVP_CipherFinal_ex)                                                                                              \
    X(EVP_aes_128_cbc)                                                                                                 \
    X(EVP_aes_256_cbc)                                                                                                 \
    X(RAND_bytes)

// A function has to be in the list above before it can be called through Crypto().
QUORIN_LIBRARY_FUNCTIONS(Functions, QUORIN_CRYPTO_FUNCTIONS)

const Functions &Crypto()
{
    return core::SharedLibrary::Bound<Functions>(
        QStringLiteral("The cryptography library"), QString::fromLatin1(libraryName));
}

// Returns the exception so that the throw stands at the call site, where the compiler can see that
// the path ends.
core::InvalidOperationException Failure()
{
    return core::InvalidOperationException(QStringLiteral("The cryptography library failed."));
}

// Lets a unique_ptr own the context, so it is freed on every way out of AesCbc, including the
// throws and the early return for bad padding.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { Crypto().EVP_CIPHER_CTX_free(context); }
};

} // namespace

std::optional<QByteArray> AesCbc(
    bool encrypt, const QByteArray &key, QByteArrayView iv, QByteArrayView data, bool padding)
{
    const Functions &crypto = Crypto();
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(crypto.EVP_CIPHER_CTX_new());
    if (!context) {
        throw Failure();
    }
    const bool aes256 = key.size() == 32;
    // Appending 16 zero bytes and cutting to 16 handles short and long keys alike: a 5-byte key
    // gets 11 zeros, and a 24-byte key keeps its first 16 bytes.
    const QByteArray fullKey = aes256 ? key : (key + QByteArray(16, '\0')).left(16);
    const EVP_CIPHER *cipher = aes256 ? crypto.EVP_aes_256_cbc() : crypto.EVP_aes_128_cbc();
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(fullKey.constData());
    // The length of iv is not passed on, and CBC reads one full AES block from this pointer, so
    // the caller must supply at least 16 bytes.
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.data());
    if (crypto.EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1
        || crypto.EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0) != 1) {
        throw Failure();
    }
    // With padding, encryption adds between 1 and 16 bytes, so 32 spare bytes cover what update
    // and final can write together: 16 bytes of data become 32 in a buffer of 48.
    QByteArray out(data.size() + 32, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (crypto.EVP_CipherUpdate(
            context.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(data.data()), int(data.size()))
        != 1) {
        throw Failure();
    }
    int last = 0;
    // Final writes behind what update produced, hence the offset. Without padding it fails when
    // the data is not a whole number of 16-byte blocks, and that ends in the exception below.
    if (crypto.EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1) {
        // Bad padding is an expected outcome of decrypting, for instance with a wrong key, so the
        // caller gets an empty result to test and not an exception.
        if (!encrypt && padding) {
            return std::nullopt;
        }
        throw Failure();
    }
    // Cuts the buffer to the bytes really written; after decrypting with padding this also leaves
    // the padding out.
    out.truncate(written + last);
    return out;
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The buffer starts uninitialised, so it may be returned only after the generator reports
    // success with 1.
    if (Crypto().RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1) {
        throw Failure();
    }
    return bytes;
}

} // namespace quorin::pdfengine::native::CryptoLibrary
