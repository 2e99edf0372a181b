/*
 * Checks the update path from version text to downloaded file. Parsing, selection, host rules and
 * file names are tested without a network, using a checker that has no keys. The feed fixture adds
 * a loopback server and a release key, so Check fetches a signed feed over real HTTP. The download
 * fixture builds on it but makes its offers directly, so Download is tested without a feed.
 * Failures are compared by kind and message, because callers get both from UpdateException.
 */
#include "platform/core/Errors.h"
#include "platform/core/net/HttpClient.h"
#include "platform/updates/UpdateChecker.h"
#include "platform/updates/UpdateException.h"
#include "platform/updates/UpdateKeys.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StaticSite.h"
#include "tests/support/TestReleaseKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace quorin::core;
using namespace quorin::core::updates;
using vellix::testing::LoopbackHttpServer;
using vellix::testing::StaticSite;
using vellix::testing::TestReleaseKey;

namespace {

// Must equal the product in the feeds written below. The comparison is case-sensitive: a feed for
// "Lumi-Velle" is refused.
const QString productId = QStringLiteral("lumi-velle");
// Has the 64 characters of a SHA-256 digest in hex, which is enough to be allowed. It stands for
// no real content, so a test that completes a download computes its own digest.
const QString sha = QString(64, QLatin1Char('a'));

std::shared_ptr<const HttpClient> Http()
{
    return std::make_shared<HttpClient>(HttpClient::Options {.Timeout = std::chrono::seconds(30)});
}

// The key list is empty because the tests using this function only construct, select or check
// files and do not fetch a feed. The feed address still matters: file hosts are judged against it.
UpdateChecker Checker(const QString &feed = QStringLiteral("https://example.org/app/updates.json"),
    Version current = {2, 8, 0, -1}, InstallChannel channel = InstallChannel::LinuxDeb)
{
    return UpdateChecker(Http(), QUrl(feed), productId, current, channel, QList<QByteArray>());
}

// With withFile false the release has no package for the checker's channel and so cannot be
// installed. The key "linux-deb" belongs to InstallChannel::LinuxDeb, the default in Checker.
UpdateRelease Release(const char *version, bool withFile, bool mandatory = false,
    const QString &url = QStringLiteral("https://example.org/files/vellix.deb"))
{
    UpdateRelease release;
    release.Version = QString::fromLatin1(version);
    release.Mandatory = mandatory;
    if (withFile) {
        release.Files.insert(QStringLiteral("linux-deb"), UpdateFile {url, sha, 100});
    }
    return release;
}

// Gives lower-case hex, so a test can upper-case it to try the other spelling.
QString Digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Runs the action and returns the kind of its UpdateException, with the message if asked. Another
// exception type passes through and fails the test. If nothing is thrown, the failure is recorded
// here, and the value returned is one that no test in this group expects.
UpdateFailure FailureOf(const std::function<void()> &action, QString *message = nullptr)
{
    try {
        action();
    } catch (const UpdateException &error) {
        if (message != nullptr) {
            *message = error.Message();
        }
        return error.Failure();
    }
    ADD_FAILURE() << "no update error";
    return UpdateFailure::InstallFailed;
}

} // namespace

TEST(UpdateCheckerTest, ParsesTwoToFourNumericParts)
{
    struct Case {
        const char *Text;
        std::optional<UpdateVersion> Expected;
    };
    const Case cases[] = {
        {"2.1", UpdateVersion {2, 1, 0}},
        {"2.1.3", UpdateVersion {2, 1, 3}},
        {"2.1.3.9", UpdateVersion {2, 1, 3}},
        {" 2 . +1 ", UpdateVersion {2, 1, 0}},
        {"2147483647.0", UpdateVersion {2147483647, 0, 0}},
        {"2147483648.0", std::nullopt},
        {"2", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"2.1.0-beta", std::nullopt},
        {"V2.1", std::nullopt},
        {"2.-1", std::nullopt},
        {"2..1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(UpdateChecker::TryParse(QString::fromLatin1(c.Text)), c.Expected);
    }
}

TEST(UpdateCheckerTest, SelectsTheNewestInstallableReleaseAndItsUrgency)
{
    struct Case {
        const char *Name;
        Version Installed;
        std::vector<UpdateRelease> Releases;
        std::optional<UpdateVersion> Offered;
        bool Mandatory;
    };
    const QString foreign = QStringLiteral("https://elsewhere.net/vellix.deb");
    // A release is offered if it is newer, has a readable version and has an allowed file for the
    // channel. Urgency also comes from releases passed over on the way: from 2.8.0 to 2.9.0, a
    // mandatory 2.8.5 makes the offer mandatory even without a file. A mandatory 3.0.0 without a
    // file lies beyond the offer and does not count.
    const Case cases[] = {
        {"SameVersion", {2, 4, 0, -1}, {Release("2.4.0", true)}, std::nullopt, false},
        {"FourthPartIgnored", {2, 4, 0, 7}, {Release("2.4.0.9", true)}, std::nullopt, false},
        {"PreReleaseIgnored", {2, 4, 0, -1}, {Release("2.5.0", true), Release("2.6.0-rc1", true)},
            UpdateVersion {2, 5, 0}, false},
        {"NewerMandatoryWithoutFileDoesNotCount", {2, 8, 0, -1},
            {Release("3.0.0", false, true), Release("2.9.0", true)}, UpdateVersion {2, 9, 0}, false},
        {"OlderMandatoryCounts", {2, 8, 0, -1}, {Release("2.9.0", true), Release("2.8.5", false, true)},
            UpdateVersion {2, 9, 0}, true},
        {"ForeignHostSkipped", {2, 8, 0, -1}, {Release("3.0.0", true, false, foreign), Release("2.9.0", true)},
            UpdateVersion {2, 9, 0}, false},
        {"NothingNewer", {3, 0, 0, -1}, {Release("2.9.0", true)}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        UpdateFeed feed;
        feed.Releases = c.Releases;
        const std::optional<UpdateOffer> offer
            = Checker(QStringLiteral("https://example.org/app/updates.json"), c.Installed).Select(feed);
        // Stops the test on a mismatch, so the offer and the expected version can be dereferenced
        // below. Where no offer is expected, the case's Mandatory value is not read.
        ASSERT_EQ(offer.has_value(), c.Offered.has_value());
        if (offer) {
            EXPECT_EQ(offer->Version, *c.Offered);
            EXPECT_EQ(offer->Mandatory, c.Mandatory);
        }
    }
}

TEST(UpdateCheckerTest, TheFirstOfEqualVersionsIsOfferedWithItsOwnFile)
{
    UpdateFeed feed;
    // "2.9" and "2.9.0" are the same version once parsed. The earlier entry must win and bring its
    // own address, so a later duplicate cannot replace the file.
    feed.Releases = {Release("2.9", true, false, QStringLiteral("https://example.org/first.deb")),
        Release("2.9.0", true, false, QStringLiteral("https://example.org/second.deb"))};
    const std::optional<UpdateOffer> offer = Checker().Select(feed);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->File.Url, QStringLiteral("https://example.org/first.deb"));
    // The text is rebuilt from the parsed version, so it has three parts although the feed said
    // "2.9".
    EXPECT_EQ(offer->VersionText(), QStringLiteral("2.9.0"));
}

TEST(UpdateCheckerTest, AllowsFilesOnlyFromTrustedHostsAndSchemes)
{
    struct Case {
        const char *Name;
        const char *Feed;
        QString Url;
        qint64 Size;
        QString Sha;
        bool Allowed;
    };
    // Taken from UpdateKeys, so these cases follow a change of the packages host.
    const QString packages = UpdateKeys::PackagesHost();
    const char *https = "https://example.org/updates.json";
    const char *loopback = "http://127.0.0.1:8080/updates.json";
    // A subdomain needs the dot: "cdn.example.org" ends in ".example.org", while "badexample.org"
    // only shares the letters. Plain HTTP is accepted just for a loopback file with a loopback
    // feed, on whatever port. "127.0.0.1.example.org" is an ordinary remote name despite how it
    // begins. Of the digest only the length is checked here, so 64 letters z pass and fail later,
    // after the download.
    const Case cases[] = {
        {"SameHost", https, QStringLiteral("https://example.org/a.deb"), 1, sha, true},
        {"HostInOtherCase", https, QStringLiteral("https://EXAMPLE.org/a.deb"), 1, sha, true},
        {"Subdomain", https, QStringLiteral("https://cdn.example.org/a.deb"), 1, sha, true},
        {"SuffixWithoutDot", https, QStringLiteral("https://badexample.org/a.deb"), 1, sha, false},
        {"PlainHttpSameHost", https, QStringLiteral("http://example.org/a.deb"), 1, sha, false},
        {"PackagesHostOverHttps", https, QStringLiteral("https://%1/a.deb").arg(packages), 1, sha, true},
        {"PackagesHostOverHttp", https, QStringLiteral("http://%1/a.deb").arg(packages), 1, sha, false},
        {"LoopbackOtherPort", loopback, QStringLiteral("http://127.0.0.1:9090/a.deb"), 1, sha, true},
        {"LoopbackFileForRemoteFeed", "https://127.0.0.1.example.org/u.json",
            QStringLiteral("http://127.0.0.1/a.deb"), 1, sha, false},
        {"ZeroSize", https, QStringLiteral("https://example.org/a.deb"), 0, sha, false},
        {"ShortDigest", https, QStringLiteral("https://example.org/a.deb"), 1, sha.left(63), false},
        {"DigestNotHex", https, QStringLiteral("https://example.org/a.deb"), 1, QString(64, QLatin1Char('z')), true},
        {"Relative", https, QStringLiteral("/a.deb"), 1, sha, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Checker(QString::fromLatin1(c.Feed)).IsAllowed(UpdateFile {c.Url, c.Sha, c.Size}), c.Allowed);
    }
}

TEST(UpdateCheckerTest, RefusesAFeedThatIsNeitherHttpsNorLoopback)
{
    for (const char *feed : {"http://example.org/updates.json", "ftp://127.0.0.1/updates.json", "updates.json"}) {
        SCOPED_TRACE(feed);
        try {
            (void)Checker(QString::fromLatin1(feed));
            // Reached only when the constructor accepted the address.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentException &error) {
            EXPECT_EQ(error.ParamName(), QStringLiteral("feed"));
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The update feed must use HTTPS.")));
        }
    }
    EXPECT_NO_THROW((void)Checker(QStringLiteral("http://localhost:1/updates.json")));
    EXPECT_THROW(UpdateChecker(nullptr, QUrl(QStringLiteral("https://a.b/")), productId, {}, InstallChannel::LinuxDeb),
        ArgumentNullException);
}

TEST(UpdateCheckerTest, StoresDownloadsUnderASafeNameWithThePackageSuffix)
{
    struct Case {
        const char *Url;
        InstallChannel Channel;
        const char *Name;
    };
    // The name is the last part of the path, without the query. Characters outside the permitted
    // set are removed from its encoded form: "my%20app" becomes "my20app", and "%%" is encoded as
    // "%25%25" and leaves "2525". A name that ends up empty or starts with a dot becomes
    // "update.bin". The deb and rpm channels then add their suffix unless it is there in either
    // case, so "vellix.RPM" stays as it is.
    const Case cases[] = {
        {"https://a.b/files/vellix_2.9.0_amd64.deb", InstallChannel::LinuxDeb, "vellix_2.9.0_amd64.deb"},
        {"https://a.b/files/my%20app.AppImage", InstallChannel::LinuxAppImage, "my20app.AppImage"},
        {"https://a.b/files/", InstallChannel::LinuxAppImage, "update.bin"},
        {"https://a.b/files/.hidden", InstallChannel::LinuxAppImage, "update.bin"},
        {"https://a.b/files/~~~", InstallChannel::WindowsInstaller, "update.bin"},
        {"https://a.b/files/%%", InstallChannel::WindowsInstaller, "2525"},
        {"https://a.b/files/", InstallChannel::LinuxDeb, "update.bin.deb"},
        {"https://a.b/download?id=7", InstallChannel::LinuxRpm, "download.rpm"},
        {"https://a.b/files/vellix.RPM", InstallChannel::LinuxRpm, "vellix.RPM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(UpdateChecker::SafeFileName(QUrl(QString::fromLatin1(c.Url)), c.Channel), QString::fromLatin1(c.Name));
    }
}

TEST(UpdateCheckerTest, NotesFallBackFromCultureToLanguageToEnglish)
{
    UpdateOffer offer;
    offer.Notes = {{QStringLiteral("de"), QStringLiteral("Neu")}, {QStringLiteral("en"), QStringLiteral("New")}};
    // No "de-AT" entry exists, so the language part "de" is tried next. For "fr-FR" neither form
    // exists, and English steps in.
    EXPECT_EQ(offer.NotesFor(QStringLiteral("de-AT")), QStringLiteral("Neu"));
    EXPECT_EQ(offer.NotesFor(QStringLiteral("fr-FR")), QStringLiteral("New"));
    offer.Notes = {{QStringLiteral("fr"), QStringLiteral("Nouveau")}};
    // Without a match and without English the result is empty. Notes in an unrelated language are
    // not shown.
    EXPECT_EQ(offer.NotesFor(QStringLiteral("de-AT")), QString());
}

// Serves feeds from a loopback site and checks them with the matching public key. The members are
// public because the case tables below change them through lambdas that receive the fixture.
class UpdateCheckerFeedTest : public ::testing::Test
{
public:
    // Hides the free function of the same name in this fixture's tests. Each call builds a new
    // checker, at installed version 2.8.0, that accepts signatures from the fixture's key only.
    UpdateChecker Checker() const
    {
        return UpdateChecker(Http(), QUrl(served.Url(QStringLiteral("/updates.json"))), productId, {2, 8, 0, -1},
            InstallChannel::LinuxDeb, QList<QByteArray> {key.PublicKeyDer()});
    }
    // Puts the feed and its signature on the site. A test that needs the two not to match sets the
    // pages itself instead.
    void Publish(const QByteArray &feed) { key.Publish(served, "/updates.json", feed); }
    QByteArray FeedOffering(const char *version) const
    {
        // The three values are filled in by one arg call, so percent signs within the address or
        // version are not taken for placeholders. The file lies on the same loopback server as the
        // feed, which is what makes it an allowed host.
        return QStringLiteral(R"({"schema":1,"product":"lumi-velle","releases":[{"version":"%1","files":)"
                              R"({"linux-deb":{"url":"%2","sha256":"%3","size":100}}}]})")
            .arg(QString::fromLatin1(version), served.Url(QStringLiteral("/vellix.deb")), sha)
            .toUtf8();
    }

    TestReleaseKey key;
    StaticSite served;
};

TEST_F(UpdateCheckerFeedTest, OffersASignedNewerReleaseAndSaysWhoAsked)
{
    Publish(FeedOffering("2.9.0"));
    const std::optional<UpdateOffer> offer = Checker().Check();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->VersionText(), QStringLiteral("2.9.0"));
    const auto received = served.Received();
    // One request for the feed and one for its signature. The count is taken before the second
    // Check adds more.
    ASSERT_EQ(received.size(), 2U);
    EXPECT_EQ(received.front().Header("user-agent"), std::optional<QByteArray>("Brennix-Updater/1"));
    // The same version as the installed one is no update, although the feed is valid and signed.
    Publish(FeedOffering("2.8.0"));
    EXPECT_FALSE(Checker().Check());
}

TEST_F(UpdateCheckerFeedTest, ReportsEachFailureOfTheCheckByItsKind)
{
    struct Case {
        const char *Name;
        std::function<void(UpdateCheckerFeedTest &)> Arrange;
        UpdateFailure Failure;
        QString Message;
    };
    const QString host = QStringLiteral("127.0.0.1");
    // The cases share one site, so a page set by one stays until a later one replaces it. The
    // expected messages are beginnings, since the network message goes on with details of the
    // error.
    const Case cases[] = {
        {"SignatureMissing",
            [](UpdateCheckerFeedTest &t) {
                t.served.Set("/updates.json", LoopbackHttpServer::Ok("{}"));
                // The feed itself is there. A missing signature counts as a network failure, not
                // as a bad signature.
                t.served.Set("/updates.json.sig", {.Status = 404, .Reason = "Not Found", .Body = {}});
            },
            UpdateFailure::Network, QStringLiteral("Could not reach 127.0.0.1: ")},
        {"SignatureTooLarge",
            [](UpdateCheckerFeedTest &t) {
                t.served.Set("/updates.json", LoopbackHttpServer::Ok("{}"));
                // The signature has a size limit of its own, and exceeding it is reported with the
                // same words as for an oversized feed.
                t.served.Set("/updates.json.sig", LoopbackHttpServer::Ok(QByteArray(4097, 'A')));
            },
            UpdateFailure::BadFeed, QStringLiteral("The update feed is too large.")},
        {"FeedTooLarge",
            [](UpdateCheckerFeedTest &t) {
                t.served.Set("/updates.json", {.Body = QByteArray(UpdateChecker::MaxFeedBytes + 1, ' ')});
            },
            UpdateFailure::BadFeed, QStringLiteral("The update feed is too large.")},
        {"SignedByAnotherKey",
            [](UpdateCheckerFeedTest &t) {
                // The signature is well formed and fits the content, but comes from a key the
                // checker does not know. "{}" would also fail as a feed, so the expected kind
                // shows that the signature is judged before the content.
                const TestReleaseKey other;
                t.served.Set("/updates.json", LoopbackHttpServer::Ok("{}"));
                t.served.Set("/updates.json.sig", LoopbackHttpServer::Ok(other.SignatureText("{}")));
            },
            UpdateFailure::BadSignature, QStringLiteral("The update feed's signature is not valid.")},
        {"Unreadable", [](UpdateCheckerFeedTest &t) { t.Publish("{\"schema\":1.0}"); }, UpdateFailure::BadFeed,
            QStringLiteral("The update feed could not be read.")},
        {"CapitalSchema", [](UpdateCheckerFeedTest &t) { t.Publish(R"({"Schema":1,"product":"lumi-velle"})"); },
            UpdateFailure::BadFeed, QStringLiteral("The update feed is for another product or format.")},
        {"OtherProduct", [](UpdateCheckerFeedTest &t) { t.Publish(R"({"schema":1,"product":"Lumi-Velle"})"); },
            UpdateFailure::BadFeed, QStringLiteral("The update feed is for another product or format.")},
        {"NullDocument", [](UpdateCheckerFeedTest &t) { t.Publish("null"); }, UpdateFailure::BadFeed,
            QStringLiteral("The update feed is for another product or format.")},
    };
    // A schema of 1.0 is not the integer 1 and makes the feed unreadable. Capital "Schema",
    // another spelling of the product and a bare null can all be read, but do not identify this
    // product and format, so they give the other message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange(*this);
        QString message;
        EXPECT_EQ(FailureOf([&] { (void)Checker().Check(); }, &message), c.Failure);
        EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
    }
}

TEST_F(UpdateCheckerFeedTest, AFeedOfExactlyTheLimitIsRead)
{
    QByteArray feed = FeedOffering("2.9.0");
    // Spaces after the document are valid JSON, so they bring the feed to exactly the limit
    // without changing its meaning. With the case one byte larger above, this fixes the limit as
    // inclusive.
    feed += QByteArray(UpdateChecker::MaxFeedBytes - feed.size(), ' ');
    Publish(feed);
    EXPECT_TRUE(Checker().Check());
}

class UpdateCheckerDownloadTest : public UpdateCheckerFeedTest
{
public:
    // Makes an offer by hand, so digest and size can disagree with what the server sends. Check
    // and the signed feed play no part.
    UpdateOffer OfferFor(const QString &digest, qint64 size) const
    {
        UpdateOffer offer;
        offer.Version = {2, 9, 0};
        offer.File = UpdateFile {served.Url(QStringLiteral("/vellix.deb")), digest, size};
        return offer;
    }
    QTemporaryDir dir;
};

TEST_F(UpdateCheckerDownloadTest, KeepsOnlyAVerifiedFileOfTheExactSize)
{
    // 200003 bytes. The distinct ending makes the cases that drop or add a byte differ in length
    // as well as in digest.
    const QByteArray body = QByteArray(200000, 'x') + "end";
    struct Case {
        const char *Name;
        QByteArray Served;
        QString Digest;
        qint64 Size;
        std::optional<QString> Message; // none: the download succeeds
    };
    // Size is judged before the digest: a body with one byte too many or too few has a wrong
    // digest too, yet is reported by its size. The digest is compared without regard to case. Text
    // of the right length that is not hex simply never matches, so it fails as a wrong checksum.
    const Case cases[] = {
        {"Exact", body, Digest(body), body.size(), std::nullopt},
        {"UpperCaseDigest", body, Digest(body).toUpper(), body.size(), std::nullopt},
        {"OneByteOver", body + "!", Digest(body), body.size(),
            QStringLiteral("The download is larger than the update feed says.")},
        {"ShortBody", body.left(body.size() - 1), Digest(body), body.size(),
            QStringLiteral("The download is incomplete.")},
        {"WrongDigest", body, Digest("other"), body.size(),
            QStringLiteral("The download does not match the update feed's checksum.")},
        {"DigestNotHex", body, QString(64, QLatin1Char('z')), body.size(),
            QStringLiteral("The download does not match the update feed's checksum.")},
    };
    const QString folder = dir.filePath(QStringLiteral("updates"));
    const QString target = QDir(folder).filePath(QStringLiteral("vellix.deb"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir().mkpath(folder);
        // An older file lies at the target before each download. A failed download must leave it
        // as it was, and a successful one must replace it.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier");
        earlier.close();
        served.Set("/vellix.deb", LoopbackHttpServer::Ok(c.Served));
        std::vector<double> reported;
        const UpdateOffer offer = OfferFor(c.Digest, c.Size);
        const auto download = [&] {
            return Checker().Download(offer, folder, [&](double x) { reported.push_back(x); });
        };
        if (c.Message) {
            QString message;
            EXPECT_EQ(FailureOf([&] { (void)download(); }, &message), UpdateFailure::BadDownload);
            EXPECT_EQ(message, *c.Message);
            // The target still holds the old bytes, so unverified content did not reach the final
            // name even for a moment that lasted.
            QFile kept(target);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
        } else {
            EXPECT_EQ(download(), target);
            QFile verified(target);
            ASSERT_TRUE(verified.open(QIODevice::ReadOnly));
            EXPECT_EQ(verified.readAll(), body);
            ASSERT_FALSE(reported.empty());
            // The last report must be the full 1.0, so a progress display does not stop short.
            EXPECT_DOUBLE_EQ(reported.back(), 1.0);
        }
        // The partial file must be gone after success and after failure alike.
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
        // The group may not read the folder, and others have no access at all. The folder was made
        // by mkpath above, so this must hold for one that already existed.
        EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                   | QFileDevice::ExeOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }
}

TEST_F(UpdateCheckerDownloadTest, AFailedRequestIsANetworkFailure)
{
    served.Set("/vellix.deb", {.Status = 500, .Reason = "Internal Server Error", .Body = "broken"});
    QString message;
    // The error status alone decides: the body is neither measured against the offered size of 10
    // nor hashed, or the kind would be BadDownload.
    EXPECT_EQ(FailureOf([&] { (void)Checker().Download(OfferFor(sha, 10), dir.path()); }, &message),
        UpdateFailure::Network);
    EXPECT_TRUE(message.startsWith(QStringLiteral("The download failed: "))) << message.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(UpdateCheckerDownloadTest, ACancelledDownloadLeavesNoPartialFile)
{
    const QByteArray body(400000, 'y');
    served.Set("/vellix.deb", LoopbackHttpServer::Ok(body));
    std::stop_source stop;
    // The stop is requested from the progress callback, so it arrives while the download is
    // running. Digest and size are right, which leaves the cancellation as the only reason to
    // fail. It has its own exception type, so callers can tell it from an update failure.
    EXPECT_THROW((void)Checker().Download(
                     OfferFor(Digest(body), body.size()), dir.path(), [&](double) { stop.request_stop(); },
                     stop.get_token()),
        OperationCanceledException);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
