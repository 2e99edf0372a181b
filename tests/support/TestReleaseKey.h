#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vellix::testing {

class StaticSite;

// A P-256 release key made with the openssl program, and feeds signed with it as the update checker
// expects: ECDSA over SHA-256 in the fixed-length r-then-s form, base64.
class TestReleaseKey
{
public:
    // A new key.
    TestReleaseKey();
    // The key in a PEM file (a committed fixture, say).
    explicit TestReleaseKey(const QString &pemFile);

    // The public key as a DER SubjectPublicKeyInfo.
    [[nodiscard]] QByteArray PublicKeyDer() const { return m_publicDer; }
    // The signature openssl writes: DER-encoded.
    [[nodiscard]] QByteArray SignDer(const QByteArray &data) const;
    // The fixed-length form (r then s, 32 bytes each) of a DER signature.
    [[nodiscard]] static QByteArray ToFixed(const QByteArray &der);
    // The signature text a feed's ".sig" document holds.
    [[nodiscard]] QByteArray SignatureText(const QByteArray &data) const;
    // Serves feed at path on site, with its signature at path + ".sig".
    void Publish(StaticSite &site, const QByteArray &path, const QByteArray &feed) const;

private:
    [[nodiscard]] QString KeyFile() const;
    void ReadPublicKey();

    QTemporaryDir m_dir;
    QByteArray m_publicDer;
};

} // namespace vellix::testing
