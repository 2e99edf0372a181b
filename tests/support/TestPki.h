#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellix::testing {

// A small certificate authority made with the openssl program in a private temporary folder: a root,
// an intermediate ("ca") that issues leaves, CRLs and OCSP answers, a time-stamping authority ("tsa")
// and a delegated OCSP responder ("ocsp"). Files are named "<name>.pem" and "<name>.key".
class TestPki
{
public:
    enum class KeyKind { Rsa, Ecdsa };

    static constexpr char Pkcs12Password[] = "test-pass";

    TestPki();

    [[nodiscard]] QString Path(const QString &name) const;
    [[nodiscard]] QByteArray Read(const QString &name) const;
    void Write(const QString &name, const QByteArray &bytes) const;

    // Issues a signing certificate "<name>.pem" from the intermediate, with the OCSP and CRL addresses
    // given (none when empty) and any further extension lines, and records it as valid in the authority's
    // database. Returns its path.
    QString IssueLeaf(const QString &name, KeyKind kind, const QString &ocspUrl = {}, const QString &crlUrl = {},
        const QString &extraExtensions = {});
    // Issues a signing certificate "<name>.pem" from the intermediate that was valid during 2023 only.
    QString IssueExpiredLeaf(const QString &name);
    // "<name>.p12": the leaf's key and certificate with the intermediate and the root, under
    // Pkcs12Password.
    QString ExportPkcs12(const QString &name);
    void Revoke(const QString &name);
    // The intermediate's CRL in DER.
    [[nodiscard]] QByteArray Crl();
    // The DER OCSP response of the intermediate's database for a DER request, signed by the
    // intermediate itself or by the given responder ("ocsp").
    [[nodiscard]] QByteArray OcspResponse(const QByteArray &request, const QString &responder = QStringLiteral("ca"));
    // The DER time-stamp reply of the test authority for a DER query.
    [[nodiscard]] QByteArray TimestampReply(const QByteArray &query);

    // Runs openssl in the folder and fails the test unless it succeeds; returns its output.
    QString OpenSsl(const QStringList &arguments) const;

private:
    void MakeKey(const QString &name, KeyKind kind) const;
    void Issue(const QString &name, const QString &subject, const QString &issuer, const QString &section,
        const QString &extraExtensions = {});

    QTemporaryDir m_dir;
    int m_serial = 0x1000;
};

} // namespace vellix::testing
