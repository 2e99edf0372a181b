/*
 * Runs a small certificate authority in a temporary folder by calling the openssl program. The
 * constructor makes a root, an issuing authority under it, and the time-stamp and OCSP signers
 * under that; tests then issue leaves, revoke them and ask for CRLs, OCSP answers and time stamps.
 * The methods share state through the folder's files, above all index.txt, which holds the status
 * of recorded certificates. A failed openssl run is reported as a test failure and the code goes
 * on.
 */
#include "tests/support/TestPki.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellix::testing {
namespace {

// The extensions of each kind of certificate the authority issues.
QByteArray ExtensionsOf(const QString &kind)
{
    if (kind == QLatin1String("ca")) {
        return "basicConstraints = critical, CA:TRUE\nkeyUsage = critical, keyCertSign, cRLSign, digitalSignature\n";
    }
    if (kind == QLatin1String("tsa")) {
        // A time-stamp signer must have timeStamping as its sole extended key usage, marked
        // critical, or openssl ts refuses it.
        return "basicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature\n"
               "extendedKeyUsage = critical, timeStamping\n";
    }
    if (kind == QLatin1String("ocsp")) {
        return "basicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature\nextendedKeyUsage = OCSPSigning\n";
    }
    // Any other kind, such as the "leaf" that IssueLeaf passes, ends up here.
    return "basicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n";
}

// Both %1 marks become the folder's path. The policy names only commonName, so openssl ca leaves
// the other subject fields out of the certificates it issues.
const char authorityConfig[] = R"([ ca ]
default_ca = testca
[ testca ]
dir = %1
database = $dir/index.txt
crlnumber = $dir/crlnumber
certificate = $dir/ca.pem
private_key = $dir/ca.key
new_certs_dir = $dir
serial = $dir/serial
default_md = sha256
default_days = 30
default_crl_days = 1
policy = anything
[ anything ]
commonName = supplied
[ tsa ]
default_tsa = testtsa
[ testtsa ]
dir = %1
serial = $dir/tsaserial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
)";

} // namespace

TestPki::TestPki()
{
    EXPECT_TRUE(m_dir.isValid());
    Write(QStringLiteral("authority.cnf"), QString::fromLatin1(authorityConfig).arg(m_dir.path()).toUtf8());
    Write(QStringLiteral("index.txt"), {});
    Write(QStringLiteral("crlnumber"), "01\n");
    // openssl ca takes its serial numbers, in hexadecimal, from this file; Issue counts its own in
    // m_serial.
    Write(QStringLiteral("serial"), "2000\n");
    Write(QStringLiteral("tsaserial"), "01\n");
    MakeKey(QStringLiteral("root"), KeyKind::Ecdsa);
    OpenSsl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new"), QStringLiteral("-key"),
        QStringLiteral("root.key"), QStringLiteral("-subj"), QStringLiteral("/O=Vellix Tests/CN=Vellix Test Root"),
        QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-sha256"), QStringLiteral("-addext"),
        QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-out"), QStringLiteral("root.pem")});
    // The order matters: Issue needs the issuer's .pem and .key, so the root comes before ca, and
    // ca before the two signers.
    Issue(QStringLiteral("ca"), QStringLiteral("/O=Vellix Tests/CN=Vellix Test Issuing CA"), QStringLiteral("root"),
        QStringLiteral("ca"));
    Issue(QStringLiteral("tsa"), QStringLiteral("/O=Vellix Tests/CN=Vellix Test Time-Stamping"), QStringLiteral("ca"),
        QStringLiteral("tsa"));
    Issue(QStringLiteral("ocsp"), QStringLiteral("/O=Vellix Tests/CN=Vellix Test OCSP Responder"), QStringLiteral("ca"),
        QStringLiteral("ocsp"));
    // ExportPkcs12 packs this file, issuing authority first and root last, into each .p12.
    Write(QStringLiteral("chain.pem"), Read(QStringLiteral("ca.pem")) + Read(QStringLiteral("root.pem")));
}

QString TestPki::Path(const QString &name) const
{
    return m_dir.filePath(name);
}

QByteArray TestPki::Read(const QString &name) const
{
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

void TestPki::Write(const QString &name, const QByteArray &bytes) const
{
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
}

QString TestPki::OpenSsl(const QStringList &arguments) const
{
    // File names are taken to be the PKI's own files.
    QStringList inFolder;
    for (const QString &argument : arguments) {
        const bool isFile = argument.endsWith(QLatin1String(".pem")) || argument.endsWith(QLatin1String(".key"))
            || argument.endsWith(QLatin1String(".cnf")) || argument.endsWith(QLatin1String(".der"))
            || argument.endsWith(QLatin1String(".p12")) || argument.endsWith(QLatin1String(".csr"))
            || argument.endsWith(QLatin1String(".tsq")) || argument.endsWith(QLatin1String(".tsr"))
            || argument.endsWith(QLatin1String(".txt"));
        // So "root.key" becomes a path in the folder, while "-subj" and absolute paths stay as
        // given. A new file type needs its suffix in the list above, or openssl looks for it in
        // the working directory.
        inFolder << (isFile && !argument.startsWith(QLatin1Char('/')) ? Path(argument) : argument);
    }
    const ProgramResult result = RunProgram(QStringLiteral("openssl"), inFolder);
    EXPECT_EQ(result.ExitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                                  << result.Output.toStdString();
    return result.Output;
}

void TestPki::MakeKey(const QString &name, KeyKind kind) const
{
    const QStringList algorithm = kind == KeyKind::Rsa
        ? QStringList {QStringLiteral("RSA"), QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048")}
        : QStringList {QStringLiteral("EC"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256")};
    OpenSsl(QStringList {QStringLiteral("genpkey"), QStringLiteral("-algorithm")} + algorithm
        + QStringList {QStringLiteral("-out"), name + QStringLiteral(".key")});
}

// Makes a signing request and from it a certificate signed by issuer, valid for 30 days. openssl
// x509 does not touch index.txt, so the certificate is not listed there until another step records
// it. extraExtensions is appended as it is, so it must consist of full lines in openssl's config
// form.
void TestPki::Issue(const QString &name, const QString &subject, const QString &issuer, const QString &section,
    const QString &extraExtensions)
{
    // IssueLeaf has already made a key of the kind its caller chose, which must not be replaced
    // here.
    if (!QFile::exists(Path(name + QStringLiteral(".key")))) {
        // The issuing authority signs with RSA and the others with ECDSA, so both kinds of signature
        // appear in every chain, CRL and OCSP answer; EC keys are also much quicker to make.
        MakeKey(name, name == QLatin1String("ca") ? KeyKind::Rsa : KeyKind::Ecdsa);
    }
    const QString extensionFile = name + QStringLiteral("-ext.cnf");
    Write(extensionFile, "[ issued ]\n" + ExtensionsOf(section) + extraExtensions.toLatin1());
    OpenSsl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), name + QStringLiteral(".key"),
        QStringLiteral("-subj"), subject, QStringLiteral("-out"), name + QStringLiteral(".csr")});
    OpenSsl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
        QStringLiteral("-CA"), issuer + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
        issuer + QStringLiteral(".key"), QStringLiteral("-set_serial"), QString::number(++m_serial),
        QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-sha256"), QStringLiteral("-extfile"),
        extensionFile, QStringLiteral("-extensions"), QStringLiteral("issued"), QStringLiteral("-out"),
        name + QStringLiteral(".pem")});
}

// Makes the key, adds the given status addresses as extensions, and lets Issue sign the
// certificate under ca. An empty address is left out, so the certificate then names no such place
// to ask.
QString TestPki::IssueLeaf(
    const QString &name, KeyKind kind, const QString &ocspUrl, const QString &crlUrl, const QString &extraExtensions)
{
    MakeKey(name, kind);
    QString extra = extraExtensions;
    if (!ocspUrl.isEmpty()) {
        extra += QStringLiteral("authorityInfoAccess = OCSP;URI:%1\n").arg(ocspUrl);
    }
    if (!crlUrl.isEmpty()) {
        extra += QStringLiteral("crlDistributionPoints = URI:%1\n").arg(crlUrl);
    }
    Issue(name, QStringLiteral("/O=Vellix Tests/CN=") + name, QStringLiteral("ca"), QStringLiteral("leaf"), extra);
    // -valid enters the certificate in index.txt as good; without the entry the OCSP responder
    // would answer "unknown".
    OpenSsl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("authority.cnf"), QStringLiteral("-valid"),
        name + QStringLiteral(".pem")});
    return Path(name + QStringLiteral(".pem"));
}

// Makes a leaf that was valid from the start of 2023 to the start of 2024. openssl ca signs it
// with the key named in authority.cnf and enters it in index.txt itself, so no -valid step follows
// as in IssueLeaf.
QString TestPki::IssueExpiredLeaf(const QString &name)
{
    MakeKey(name, KeyKind::Ecdsa);
    const QString extensionFile = name + QStringLiteral("-ext.cnf");
    Write(extensionFile, "[ issued ]\n" + ExtensionsOf(QStringLiteral("leaf")));
    OpenSsl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), name + QStringLiteral(".key"),
        QStringLiteral("-subj"), QStringLiteral("/O=Vellix Tests/CN=") + name, QStringLiteral("-out"),
        name + QStringLiteral(".csr")});
    // "openssl ca", unlike "openssl x509", takes a validity period in the past.
    OpenSsl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("authority.cnf"), QStringLiteral("-batch"),
        QStringLiteral("-notext"), QStringLiteral("-startdate"), QStringLiteral("20230101000000Z"),
        QStringLiteral("-enddate"), QStringLiteral("20240101000000Z"), QStringLiteral("-extfile"), extensionFile,
        QStringLiteral("-extensions"), QStringLiteral("issued"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
        QStringLiteral("-out"), name + QStringLiteral(".pem")});
    return Path(name + QStringLiteral(".pem"));
}

// Needs name.key and name.pem, so the certificate must be issued first. The result holds key,
// certificate and chain under Pkcs12Password.
QString TestPki::ExportPkcs12(const QString &name)
{
    OpenSsl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
        name + QStringLiteral(".key"), QStringLiteral("-in"), name + QStringLiteral(".pem"),
        QStringLiteral("-certfile"), QStringLiteral("chain.pem"), QStringLiteral("-passout"),
        QStringLiteral("pass:") + QLatin1String(Pkcs12Password), QStringLiteral("-out"),
        name + QStringLiteral(".p12")});
    return Path(name + QStringLiteral(".p12"));
}

// Marks the entry in index.txt as revoked. CRLs and OCSP answers made earlier keep the old status;
// later ones show the new one.
void TestPki::Revoke(const QString &name)
{
    OpenSsl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("authority.cnf"),
        QStringLiteral("-revoke"), name + QStringLiteral(".pem")});
}

// Builds a new list from index.txt at each call, with the next number from crlnumber. -gencrl
// writes PEM, so a second run turns it into the DER bytes that are returned.
QByteArray TestPki::Crl()
{
    OpenSsl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("authority.cnf"),
        QStringLiteral("-gencrl"), QStringLiteral("-out"), QStringLiteral("crl.pem")});
    OpenSsl({QStringLiteral("crl"), QStringLiteral("-in"), QStringLiteral("crl.pem"), QStringLiteral("-outform"),
        QStringLiteral("DER"), QStringLiteral("-out"), QStringLiteral("crl.der")});
    return Read(QStringLiteral("crl.der"));
}

// Answers a DER request from the present state of index.txt, signed by responder, whose .pem and
// .key must be in the folder. Request and answer use fixed file names, so calls on one TestPki
// must not overlap.
QByteArray TestPki::OcspResponse(const QByteArray &request, const QString &responder)
{
    Write(QStringLiteral("ocsp-request.der"), request);
    OpenSsl({QStringLiteral("ocsp"), QStringLiteral("-index"), QStringLiteral("index.txt"), QStringLiteral("-CA"),
        QStringLiteral("ca.pem"), QStringLiteral("-rsigner"), responder + QStringLiteral(".pem"),
        QStringLiteral("-rkey"), responder + QStringLiteral(".key"), QStringLiteral("-reqin"),
        QStringLiteral("ocsp-request.der"), QStringLiteral("-respout"), QStringLiteral("ocsp-response.der")});
    return Read(QStringLiteral("ocsp-response.der"));
}

// Signs with the tsa certificate made in the constructor; policy, digest and accuracy come from
// the testtsa section, which default_tsa selects.
QByteArray TestPki::TimestampReply(const QByteArray &query)
{
    Write(QStringLiteral("query.tsq"), query);
    OpenSsl({QStringLiteral("ts"), QStringLiteral("-reply"), QStringLiteral("-config"), QStringLiteral("authority.cnf"),
        QStringLiteral("-queryfile"), QStringLiteral("query.tsq"), QStringLiteral("-signer"), QStringLiteral("tsa.pem"),
        QStringLiteral("-inkey"), QStringLiteral("tsa.key"), QStringLiteral("-out"), QStringLiteral("reply.tsr")});
    return Read(QStringLiteral("reply.tsr"));
}

} // namespace vellix::testing
