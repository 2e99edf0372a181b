/*
 * Runs the openssl program for every key and signature step and exchanges data with it through
 * files in the object's own temporary folder. Both constructors first put a private key at
 * KeyFile() and then derive the public half from it, so signing needs nothing but that one file.
 * For a feed the path is SignDer, then ToFixed, then base64, and Publish hands the result to the
 * site next to the feed. A failing step is recorded as a test failure and the code carries on.
 */
#include "tests/support/TestReleaseKey.h"

#include "tests/support/StaticSite.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellix::testing {

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void RunOpenssl(const QStringList &arguments)
{
    const ProgramResult result = RunProgram(QStringLiteral("openssl"), arguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
}

// One DER INTEGER at offset, as exactly 32 big-endian bytes; offset moves past it.
QByteArray Integer32(const QByteArray &der, qsizetype &offset)
{
    EXPECT_EQ(der.at(offset), 0x02);
    const qsizetype length = quint8(der.at(offset + 1));
    QByteArray value = der.mid(offset + 2, length);
    offset += 2 + length;
    // DER puts a zero byte before a number whose top bit is set, so a 32-byte value may arrive as
    // 33 bytes; that zero is dropped here.
    while (value.size() > 32 && value.startsWith('\0')) {
        value.remove(0, 1);
    }
    // DER also leaves out leading zeros, so a 31-byte value gets one zero in front to keep r and s
    // at fixed positions.
    return QByteArray(32 - value.size(), '\0') + value;
}

} // namespace

TestReleaseKey::TestReleaseKey()
{
    RunOpenssl({QStringLiteral("ecparam"), QStringLiteral("-name"), QStringLiteral("prime256v1"),
        QStringLiteral("-genkey"), QStringLiteral("-noout"), QStringLiteral("-out"), KeyFile()});
    ReadPublicKey();
}

TestReleaseKey::TestReleaseKey(const QString &pemFile)
{
    // The key is copied so that signing works the same way for a generated and a given key.
    EXPECT_TRUE(QFile::copy(pemFile, KeyFile())) << pemFile.toStdString();
    ReadPublicKey();
}

QString TestReleaseKey::KeyFile() const
{
    return m_dir.filePath(QStringLiteral("release.pem"));
}

void TestReleaseKey::ReadPublicKey()
{
    const QString publicKey = m_dir.filePath(QStringLiteral("release.pub.der"));
    RunOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), KeyFile(), QStringLiteral("-pubout"),
        QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), publicKey});
    m_publicDer = ReadAll(publicKey);
}

QByteArray TestReleaseKey::SignDer(const QByteArray &data) const
{
    const QString input = m_dir.filePath(QStringLiteral("data.bin"));
    const QString output = m_dir.filePath(QStringLiteral("data.sig"));
    QFile file(input);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    // Closing flushes the data to disk; openssl opens the file by name next and must find all of
    // it.
    file.close();
    RunOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), KeyFile(),
        QStringLiteral("-out"), output, input});
    return ReadAll(output);
}

QByteArray TestReleaseKey::ToFixed(const QByteArray &der)
{
    qsizetype offset = 2; // SEQUENCE and its one-byte length: P-256 signatures are short
    const QByteArray r = Integer32(der, offset);
    const QByteArray s = Integer32(der, offset);
    return r + s;
}

QByteArray TestReleaseKey::SignatureText(const QByteArray &data) const
{
    return ToFixed(SignDer(data)).toBase64();
}

void TestReleaseKey::Publish(StaticSite &site, const QByteArray &path, const QByteArray &feed) const
{
    site.Set(path, LoopbackHttpServer::Ok(feed, "application/json"));
    site.Set(path + ".sig", LoopbackHttpServer::Ok(SignatureText(feed), "text/plain"));
}

} // namespace vellix::testing
