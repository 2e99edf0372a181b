#pragma once

#include "engine/writing/PdfObject.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace quorin::pdfengine::writing {

// The standard security handler (revisions 2 to 6): checks a password against an encryption dictionary,
// derives the file key, and then encrypts and decrypts the strings and streams of single objects. It never
// creates an encryption dictionary. Immutable once opened, so it may be used from any thread.
class PdfEncryption
{
public:
    enum class Cipher : qint32 {
        None = 0,
        Rc4 = 1,
        Aes128 = 2,
        Aes256 = 3,
    };

    // Follows indirect references; the reader passes its own Resolve.
    using Resolver = std::function<PdfObjectPtr(const PdfObjectPtr &)>;

    // Opens the handler for the dictionary with the user or the owner password (possibly empty), taken in
    // PDFDocEncoding for revisions 2 to 4 and as SASLprep'd UTF-8 for 5 and 6 (plain UTF-8 is tried too).
    // id is the trailer's "ID" entry (may be null). Throws PdfException: UnsupportedSecurity for a
    // dictionary it cannot serve, PasswordRequired when neither password matches. The filter, the version
    // and the revision are checked before the password.
    [[nodiscard]] static std::shared_ptr<const PdfEncryption> Open(const PdfDictionary &encrypt, const PdfObjectPtr &id,
                                                                   const QString &password, const Resolver &resolve);

    // number and generation are those of the object that contains the data. Decryption never fails: AES
    // data that cannot be decrypted comes back as it was (or empty for a lone initialisation vector).
    [[nodiscard]] QByteArray DecryptString(const QByteArray &bytes, qint32 number, qint32 generation) const;
    [[nodiscard]] QByteArray DecryptStream(const QByteArray &bytes, qint32 number, qint32 generation) const;
    // AES output carries a fresh random initialisation vector in front.
    [[nodiscard]] QByteArray EncryptString(const QByteArray &bytes, qint32 number, qint32 generation) const;
    [[nodiscard]] QByteArray EncryptStream(const QByteArray &bytes, qint32 number, qint32 generation) const;

    [[nodiscard]] Cipher StringCipher() const { return m_stringCipher; }
    [[nodiscard]] Cipher StreamCipher() const { return m_streamCipher; }
    [[nodiscard]] int Revision() const { return m_revision; }
    // False when the dictionary declares document metadata streams stored in the clear.
    [[nodiscard]] bool EncryptMetadata() const { return m_encryptMetadata; }
    [[nodiscard]] qsizetype KeyLength() const { return m_fileKey.size(); }

    // RC4 keyed with every byte of key over data.
    [[nodiscard]] static QByteArray Rc4(const QByteArray &key, const QByteArray &data);
    // The 32-byte password padding of the standard security handler.
    [[nodiscard]] static const QByteArray &Padding();

private:
    PdfEncryption(QByteArray fileKey, int revision, bool encryptMetadata, Cipher stringCipher, Cipher streamCipher);

    [[nodiscard]] QByteArray ObjectKey(Cipher cipher, qint32 number, qint32 generation) const;
    [[nodiscard]] QByteArray Decrypt(Cipher cipher, const QByteArray &bytes, qint32 number, qint32 generation) const;
    [[nodiscard]] QByteArray Encrypt(Cipher cipher, const QByteArray &bytes, qint32 number, qint32 generation) const;

    QByteArray m_fileKey;
    int m_revision;
    bool m_encryptMetadata;
    Cipher m_stringCipher;
    Cipher m_streamCipher;
};

} // namespace quorin::pdfengine::writing
