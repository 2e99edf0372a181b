#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace vellix::testing::signing {

// One signature of a signed file, read back as text: its byte range and its CMS (the hex contents
// without their zero padding).
struct SignatureOnFile {
    std::vector<qint64> ByteRange;
    QByteArray Cms;
};

// Every signature dictionary's byte range and contents, in file order.
[[nodiscard]] std::vector<SignatureOnFile> SignaturesOf(const QByteArray &pdf);

// The bytes a byte range covers.
[[nodiscard]] QByteArray SignedBytes(const QByteArray &pdf, const SignatureOnFile &signature);

// The DER of the time-stamp token inside a CMS's first signer, empty when it has none.
[[nodiscard]] QByteArray TimestampTokenOf(const QByteArray &cms);

// The signature value of a CMS's first signer.
[[nodiscard]] QByteArray SignatureValueOf(const QByteArray &cms);

} // namespace vellix::testing::signing
