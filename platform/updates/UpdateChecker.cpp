/*
 * Finds a newer release in a signed feed and downloads its package. Check fetches the feed and its
 * signature, verifies the raw bytes, parses them and lets Select pick the offer; Download later
 * takes that offer, streams the file into a ".part" file and renames it once size and checksum
 * match. Both paths send their requests through Stream, and both turn I/O errors and timeouts into
 * an UpdateException of kind Network. The methods are const and keep no state between calls, so an
 * offer carries all that Download needs about the release.
 */
#include "platform/updates/UpdateChecker.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/PrivateAccess.h"
#include "platform/core/net/HttpClient.h"
#include "platform/updates/UpdateException.h"
#include "platform/updates/UpdateFeedReader.h"
#include "platform/updates/UpdateKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace quorin::core::updates {

namespace {

bool IsLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool IsScheme(const QUrl &url, const char *scheme)
{
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

// An error of the network or the disk that the update errors report as Network, or nothing for errors
// that pass through unchanged.
std::optional<QString> NetworkReason(const std::exception_ptr &failure)
{
    // Rethrowing the captured exception lets the catch clauses sort it by type, so both callers
    // share one rule for what counts as a network failure.
    try {
        std::rethrow_exception(failure);
    } catch (const IOException &error) {
        return error.Message();
    } catch (const TimeoutException &error) {
        return error.Message();
    } catch (...) {
        return std::nullopt;
    }
}

UpdateException TooLarge()
{
    return UpdateException(UpdateFailure::BadFeed, QStringLiteral("The update feed is too large."));
}

UpdateException BadDownload(const char *message)
{
    return UpdateException(UpdateFailure::BadDownload, QString::fromLatin1(message));
}

// Writes a download to its ".part" file while hashing it, and removes that file unless it was moved.
class PartialFile
{
public:
    explicit PartialFile(const QString &path)
        : m_file(path)
    {
        // Truncate discards what an earlier run may have left under the same name. If opening
        // fails the constructor throws, so the destructor does not run.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (m_file.error() == QFileDevice::PermissionsError) {
                throw UnauthorizedAccessException(QStringLiteral("Access to %1 is denied.").arg(path));
            }
            throw IOException(QStringLiteral("Could not create %1: %2").arg(path, m_file.errorString()));
        }
    }
    ~PartialFile()
    {
        // After a successful MoveTo nothing is left under the ".part" name and the removal has no
        // effect; on every other way out it deletes the unfinished file.
        m_file.close();
        QFile::remove(m_file.fileName());
    }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    void Append(QByteArrayView chunk)
    {
        // Hashing each chunk as it is written avoids reading the file again for the checksum.
        m_hash.addData(chunk);
        if (m_file.write(chunk.data(), chunk.size()) != chunk.size()) {
            throw IOException(QStringLiteral("Could not write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        }
    }
    // Closes the file and answers its digest in lower-case hexadecimal.
    QString Finish()
    {
        // Buffered data can still fail to reach the disk, so the flush is checked before the
        // digest is given out. Call this once, after the last Append and before MoveTo.
        if (!m_file.flush()) {
            throw IOException(QStringLiteral("Could not write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        }
        m_file.close();
        return QString::fromLatin1(m_hash.result().toHex());
    }
    void MoveTo(const QString &target)
    {
        std::error_code error;
        std::filesystem::rename(m_file.fileName().toStdString(), target.toStdString(), error);
        if (error) {
            throw IOException(QStringLiteral("Could not move the download to %1: %2")
                                  .arg(target, QString::fromStdString(error.message())));
        }
    }

private:
    QFile m_file;
    QCryptographicHash m_hash {QCryptographicHash::Sha256};
};

} // namespace

UpdateChecker::UpdateChecker(std::shared_ptr<const HttpClient> http, const QUrl &feed, QString productId,
    const core::Version &current, InstallChannel channel, std::optional<QList<QByteArray>> trustedKeys)
    : m_http(std::move(http))
    , m_feed(feed)
    , m_productId(std::move(productId))
    , m_current(UpdateVersion::Normalize(current))
    , m_channel(channel)
    , m_trustedKeys(trustedKeys ? std::move(*trustedKeys) : UpdateKeys::Trusted())
{
    // The parameter has already been moved from, so the member is what must be tested.
    if (!m_http) {
        throw ArgumentNullException(QStringLiteral("http"));
    }
    const bool secure = IsScheme(feed, "https") || (IsScheme(feed, "http") && IsLoopback(feed));
    if (!feed.isValid() || feed.isRelative() || !secure) {
        throw ArgumentException(QStringLiteral("The update feed must use HTTPS."), QStringLiteral("feed"));
    }
}

std::optional<UpdateOffer> UpdateChecker::Check(std::stop_token stop) const
{
    const QByteArray feedBytes = FetchForCheck(m_feed, MaxFeedBytes, stop);
    const QByteArray signature = FetchForCheck(UpdateKeys::SignatureAddress(m_feed), UpdateKeys::MaxSignatureBytes, stop);
    // The signature covers the exact bytes received, so this check comes before any parsing, and
    // the same bytes are then parsed. Trimming allows for a line break at the end of the signature
    // file.
    if (!UpdateKeys::Verify(feedBytes, QString::fromLatin1(signature).trimmed(), m_trustedKeys)) {
        throw UpdateException(UpdateFailure::BadSignature, QStringLiteral("The update feed's signature is not valid."));
    }
    std::optional<UpdateFeed> feed;
    try {
        feed = UpdateFeedReader::Read(feedBytes);
    } catch (const FormatException &) {
        throw UpdateException(
            UpdateFailure::BadFeed, QStringLiteral("The update feed could not be read."), std::current_exception());
    }
    // Even a correctly signed feed is refused when its schema is not 1 or it names another
    // product.
    if (!feed || feed->Schema != 1 || feed->Product != m_productId) {
        throw UpdateException(UpdateFailure::BadFeed, QStringLiteral("The update feed is for another product or format."));
    }
    return Select(*feed);
}

// Serves both the feed and the signature, so a failure of either names the feed's host. The
// original exception is attached as the cause.
QByteArray UpdateChecker::FetchForCheck(const QUrl &url, qint32 limit, const std::stop_token &stop) const
{
    try {
        return GetLimited(url, limit, stop);
    } catch (...) {
        const std::optional<QString> reason = NetworkReason(std::current_exception());
        if (!reason) {
            throw;
        }
        throw UpdateException(UpdateFailure::Network, QStringLiteral("Could not reach %1: %2").arg(m_feed.host(), *reason),
            std::current_exception());
    }
}

QByteArray UpdateChecker::GetLimited(const QUrl &url, qint32 limit, std::stop_token stop) const
{
    QByteArray body;
    Stream(
        url,
        [&body, limit](QByteArrayView chunk) {
            // The size is tested before the chunk is added, so the body never grows past the
            // limit. With a limit of 100, chunks of 60 and 40 bytes fit and one more byte throws.
            if (body.size() + chunk.size() > limit) {
                throw TooLarge();
            }
            body.append(chunk);
        },
        std::move(stop));
    return body;
}

void UpdateChecker::Stream(const QUrl &url, const std::function<void(QByteArrayView)> &sink, std::stop_token stop) const
{
    HttpRequest request {.Url = url, .Body = std::nullopt, .Headers = {{"User-Agent", UserAgent}}, .BodySink = sink};
    const HttpResponse response = m_http->Send(request, std::move(stop));
    // The status is tested after Send returns, so bytes that reached the sink count as a good
    // answer only once Stream itself has returned.
    if (!response.IsSuccess()) {
        throw IOException(QStringLiteral("Response status code does not indicate success: %1 (%2).")
                              .arg(response.Status)
                              .arg(response.Reason));
    }
}

// Candidates point into feed.Releases, so the feed must outlive them; the returned offer is built
// from values.
std::optional<UpdateOffer> UpdateChecker::Select(const UpdateFeed &feed) const
{
    struct Candidate {
        UpdateVersion Version;
        const UpdateRelease *Release;
    };
    std::vector<Candidate> candidates;
    for (const UpdateRelease &release : feed.Releases) {
        const std::optional<UpdateVersion> version = TryParse(release.Version);
        // A release whose version cannot be parsed is skipped without failing the check, and an
        // equal or older one is never offered.
        if (version && *version > m_current) {
            candidates.push_back({*version, &release});
        }
    }
    // Newest comes first. The stable sort keeps feed order among equal versions, so the one listed
    // first is tried first.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.Version > b.Version; });
    const QString key = InstallChannels::Key(m_channel);
    // A newer release without an allowed file for this channel is passed over in favour of the
    // next older candidate.
    const auto target = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate &candidate) {
        const auto file = candidate.Release->Files.constFind(key);
        return file != candidate.Release->Files.constEnd() && IsAllowed(*file);
    });
    if (target == candidates.end()) {
        return std::nullopt;
    }
    // A mandatory release that is being skipped still counts. From 1.0.0 with a mandatory 1.1.0
    // and an optional 1.2.0 as target, the offer is mandatory; a mandatory 1.3.0 with no file for
    // this channel does not make it so.
    const bool mandatory = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate &candidate) {
        return candidate.Release->Mandatory && candidate.Version <= target->Version;
    });
    const UpdateRelease &release = *target->Release;
    return UpdateOffer {target->Version, mandatory, release.Date, release.Notes, release.Files.value(key)};
}

std::optional<UpdateVersion> UpdateChecker::TryParse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (text.isEmpty() || parts.size() < 2 || parts.size() > 4) {
        return std::nullopt;
    }
    std::array<qint32, 3> numbers {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i).trimmed();
        if (part.startsWith(QLatin1Char('+'))) {
            part.remove(0, 1);
        }
        bool ok = false;
        const qlonglong number = part.toLongLong(&ok, 10);
        // The fourth part must pass this test too, although its value is then dropped: "1.2.3.x"
        // is refused.
        if (!ok || number < 0 || number > std::numeric_limits<qint32>::max()) {
            return std::nullopt;
        }
        if (i < 3) {
            numbers.at(std::size_t(i)) = qint32(number);
        }
    }
    return UpdateVersion {numbers[0], numbers[1], numbers[2]};
}

// Decides whether a file entry may be offered, by its form, then its scheme, then its host.
bool UpdateChecker::IsAllowed(const UpdateFile &file) const
{
    const QUrl url(file.Url, QUrl::StrictMode);
    // A SHA-256 digest in hexadecimal has 64 characters, so an entry of another length could never
    // match in Download.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || file.Size <= 0 || file.Sha256.size() != 64) {
        return false;
    }
    const bool https = IsScheme(url, "https");
    // An address that is not https passes only if the feed and the file are both on the local
    // machine.
    if (!https && !(IsLoopback(m_feed) && IsLoopback(url))) {
        return false;
    }
    const QString host = url.host();
    const QString feedHost = m_feed.host();
    // The dot in front of the feed's host keeps the match on a label boundary: for example.com,
    // files.example.com passes but myexample.com does not.
    if (host.compare(feedHost, Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1Char('.') + feedHost, Qt::CaseInsensitive)) {
        return true;
    }
    const QString packagesHost = UpdateKeys::PackagesHost();
    return https && !packagesHost.isEmpty() && host.compare(packagesHost, Qt::CaseInsensitive) == 0;
}

// Builds the local name from the last path segment of the URL, keeping only ASCII letters, digits,
// dots, hyphens and underscores. "My%20App.deb" becomes "My20App.deb".
QString UpdateChecker::SafeFileName(const QUrl &url, InstallChannel channel)
{
    const QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveQuery
        | QUrl::RemoveFragment);
    QString name;
    for (const char c : path.mid(path.lastIndexOf('/') + 1)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_') {
            name.append(QLatin1Char(c));
        }
    }
    // A path ending in a slash leaves no name, and ".." or a hidden-file name begins with a dot;
    // all of these get the fixed name.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        name = QStringLiteral("update.bin");
    }
    const QString suffix = channel == InstallChannel::LinuxDeb ? QStringLiteral(".deb")
        : channel == InstallChannel::LinuxRpm                  ? QStringLiteral(".rpm")
                                                               : QString();
    // For the deb and rpm channels the file must carry the matching extension, so "update.bin"
    // becomes "update.bin.deb" or "update.bin.rpm".
    if (!suffix.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive)) {
        name += suffix;
    }
    return name;
}

QString UpdateChecker::Download(
    const UpdateOffer &offer, const QString &folder, const Progress &progress, std::stop_token stop) const
{
    // The verified package waits here until a privileged tool installs it: no other user may swap it.
    if (!QDir().mkpath(folder)) {
        throw IOException(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
    filesystem::PrivateAccess::MakePrivate(folder);
    const QString target = QDir(folder).filePath(SafeFileName(QUrl(offer.File.Url), m_channel));
    const qint64 expected = offer.File.Size;
    try {
        // Declared inside the try block, so on any failure its destructor removes the ".part" file
        // before the handler below runs.
        PartialFile partial(target + QStringLiteral(".part"));
        qint64 total = 0;
        Stream(
            QUrl(offer.File.Url),
            [&](QByteArrayView body) {
                // Large bodies are cut into slices so that progress is reported at steady steps,
                // however much arrives at once.
                for (qsizetype at = 0; at < body.size(); at += DownloadChunkBytes) {
                    const QByteArrayView chunk = body.sliced(at, std::min(DownloadChunkBytes, body.size() - at));
                    total += chunk.size();
                    // Tested before writing, so the ".part" file never holds more bytes than the
                    // feed announced.
                    if (total > expected) {
                        throw BadDownload("The download is larger than the update feed says.");
                    }
                    partial.Append(chunk);
                    if (progress) {
                        progress(expected < 1 ? 0.0 : double(total) / double(expected));
                    }
                }
            },
            stop);
        // Too many bytes already threw in the sink, so a difference here means the stream ended
        // early.
        if (total != expected) {
            throw BadDownload("The download is incomplete.");
        }
        if (partial.Finish().compare(offer.File.Sha256, Qt::CaseInsensitive) != 0) {
            throw BadDownload("The download does not match the update feed's checksum.");
        }
        // The rename is the last step, so this call puts a file under the final name only after
        // its size and digest have matched.
        partial.MoveTo(target);
        return target;
    } catch (...) {
        const std::optional<QString> reason = NetworkReason(std::current_exception());
        if (!reason) {
            throw;
        }
        throw UpdateException(
            UpdateFailure::Network, QStringLiteral("The download failed: %1").arg(*reason), std::current_exception());
    }
}

} // namespace quorin::core::updates
