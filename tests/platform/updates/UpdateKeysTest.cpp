/*
 * Checks that a feed is accepted only when its signature matches its exact bytes under at least
 * one of the given keys. A test key signs a small feed, and the cases then change the data, the
 * signature text or the key list before calling UpdateKeys::Verify. A bad signature gives false,
 * while an unusable key throws. The last test covers how the address of the signature is formed
 * from that of the feed.
 */
#include "platform/core/Errors.h"
#include "platform/updates/UpdateKeys.h"

#include "tests/support/TestReleaseKey.h"

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::updates;
using vellix::testing::TestReleaseKey;

namespace {

const QByteArray signedFeed = R"({"schema":1,"product":"lumi-velle","releases":[]})";

// The key is created on first use and then shared by the tests in this file, so signatures and
// public key belong together.
const TestReleaseKey &Key()
{
    static const TestReleaseKey key;
    return key;
}

// Puts a line break, a tab and a space after each piece: 88 characters at width 20 give four full
// lines and one of 8. The width must be above zero or the loop never ends.
QString Wrapped(const QByteArray &text, int width)
{
    QString wrapped;
    for (qsizetype at = 0; at < text.size(); at += width) {
        wrapped += QString::fromLatin1(text.mid(at, width)) + QStringLiteral("\r\n\t ");
    }
    return wrapped;
}

} // namespace

TEST(UpdateKeysTest, VerifiesOnlyTheExactSignedBytesInTheFixedLengthForm)
{
    const QByteArray signature = Key().SignatureText(signedFeed);
    const QByteArray der = Key().SignDer(signedFeed);
    const QList<QByteArray> keys {Key().PublicKeyDer()};
    // 64 signature bytes in Base64 make 22 groups of four characters, which is 88.
    ASSERT_EQ(signature.size(), 88);
    struct Case {
        const char *Name;
        QByteArray Data;
        QString Signature;
        bool Valid;
    };
    // White space in the signature text is ignored, but a single added space or byte order mark in
    // the data breaks the match. The DER form is refused until it is converted to the fixed
    // length. Cutting the text to 84 characters still leaves well-formed Base64, but only 63
    // bytes.
    const Case cases[] = {
        {"AsSigned", signedFeed, QString::fromLatin1(signature), true},
        {"FollowedByALineBreak", signedFeed, QString::fromLatin1(signature + "\n"), true},
        {"WrappedOverLines", signedFeed, Wrapped(signature, 20), true},
        {"ReIndented", QByteArray(signedFeed).replace(",", ", "), QString::fromLatin1(signature), false},
        {"ByteOrderMarkAdded", "\xEF\xBB\xBF" + signedFeed, QString::fromLatin1(signature), false},
        {"DerEncoded", signedFeed, QString::fromLatin1(der.toBase64()), false},
        {"DerConvertedToFixed", signedFeed, QString::fromLatin1(TestReleaseKey::ToFixed(der).toBase64()), true},
        {"OutsideTheAlphabet", signedFeed, QString::fromLatin1(signature).replace(3, 1, QLatin1Char('*')), false},
        {"NotAscii", signedFeed, QString::fromLatin1(signature).replace(3, 1, QChar(0x00E9)), false},
        {"Empty", signedFeed, QString(), false},
        {"Truncated", signedFeed, QString::fromLatin1(signature.left(84)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UpdateKeys::Verify(c.Data, c.Signature, keys), c.Valid);
    }
}

TEST(UpdateKeysTest, TriesEveryKeyAndNeedsOne)
{
    const TestReleaseKey other;
    const QString signature = QString::fromLatin1(Key().SignatureText(signedFeed));
    // With no keys nothing can be verified, and the answer is false, not an exception.
    EXPECT_FALSE(UpdateKeys::Verify(signedFeed, signature, {}));
    EXPECT_FALSE(UpdateKeys::Verify(signedFeed, signature, {other.PublicKeyDer()}));
    // The matching key comes second, so the search must go on after the first one fails.
    EXPECT_TRUE(UpdateKeys::Verify(signedFeed, signature, {other.PublicKeyDer(), Key().PublicKeyDer()}));
}

TEST(UpdateKeysTest, AKeyThatCannotBeImportedIsAConfigurationFault)
{
    const QString signature = QString::fromLatin1(Key().SignatureText(signedFeed));
    // Throwing keeps a broken key from looking like a feed with a bad signature.
    EXPECT_THROW((void)UpdateKeys::Verify(signedFeed, signature, {QByteArray("not a key")}), FormatException);
}

TEST(UpdateKeysTest, SignatureLiesAtTheWholeAddressWithSigAppended)
{
    struct Case {
        const char *Name;
        const char *Feed;
        const char *Signature;
    };
    // The suffix goes after the query, giving channel=stable.sig, and not onto the path before the
    // question mark.
    const Case cases[] = {
        {"PlainPath", "https://example.org/app/updates.json", "https://example.org/app/updates.json.sig"},
        {"AfterTheQuery", "https://example.org/feed?channel=stable", "https://example.org/feed?channel=stable.sig"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UpdateKeys::SignatureAddress(QUrl(QString::fromLatin1(c.Feed))).toString(),
            QString::fromLatin1(c.Signature));
    }
}
