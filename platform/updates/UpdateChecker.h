#pragma once

#include "platform/core/ProductInfo.h"
#include "platform/updates/InstallChannel.h"
#include "platform/updates/UpdateOffer.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorin::core {
class HttpClient;
}

namespace quorin::core::updates {

// Answers whether a newer release exists that this installation can install, and downloads its file.
// It fetches the signed feed with hard size limits, verifies the signature before reading any member,
// checks product and format, and picks the newest acceptable release. Every foreseen failure is an
// UpdateException; the caller's stop passes through as OperationCanceledException. The checker holds only
// fixed configuration, so any thread may use it at once; Check and Download block (run them on the pool).
class UpdateChecker
{
public:
    static constexpr qint32 MaxFeedBytes = 1048576;
    static constexpr qsizetype DownloadChunkBytes = 81920;
    // Sent with every request.
    static constexpr const char *UserAgent = "Brennix-Updater/1";

    using Progress = std::function<void(double fraction)>;

    // Throws ArgumentNullException("http") without a client, and ArgumentException on "feed" ("The update
    // feed must use HTTPS.") for a feed that is neither https nor plain http on a loopback host. Without
    // trustedKeys the built-in keys are trusted.
    UpdateChecker(std::shared_ptr<const HttpClient> http, const QUrl &feed, QString productId,
        const core::Version &current, InstallChannel channel,
        std::optional<QList<QByteArray>> trustedKeys = std::nullopt);

    [[nodiscard]] InstallChannel Channel() const { return m_channel; }

    // The offer for this installation, or none when it is up to date. Throws UpdateException with Network,
    // BadSignature or BadFeed.
    [[nodiscard]] std::optional<UpdateOffer> Check(std::stop_token stop = {}) const;
    // The newest release above the installed version with an allowed file for the channel; mandatory when
    // any newer release up to that one is. For a feed that passed signature, schema and product checks.
    [[nodiscard]] std::optional<UpdateOffer> Select(const UpdateFeed &feed) const;
    // Streams the offer's file into folder (created private to the user), checking size and SHA-256 as it
    // goes, and returns the verified file's path. A file already at that path is replaced only once the
    // new one has matched; no ".part" file is left behind on any path. Throws UpdateException with Network
    // or BadDownload. Progress is reported on the downloading thread.
    [[nodiscard]] QString Download(
        const UpdateOffer &offer, const QString &folder, const Progress &progress = {}, std::stop_token stop = {}) const;

    // "2.1", "2.1.3" or "2.1.3.9" read as a version (the fourth part dropped); anything else gives none.
    [[nodiscard]] static std::optional<UpdateVersion> TryParse(const QString &text);
    // Whether a file may be downloaded: an absolute address on the feed's host (or a subdomain), or over
    // https on the maker's download host; https unless feed and file are both on loopback hosts; a size
    // above 0 and a 64-character digest.
    [[nodiscard]] bool IsAllowed(const UpdateFile &file) const;
    // The name a download is stored under: the address's last path segment reduced to A-Z, a-z, 0-9, ".",
    // "-" and "_"; "update.bin" when nothing usable is left. A package channel's suffix (".deb", ".rpm") is
    // added when the name lacks it, because the package tools refuse a local file without it.
    [[nodiscard]] static QString SafeFileName(const QUrl &url, InstallChannel channel);
    // The body of a success response, refusing more than limit bytes (BadFeed "The update feed is too large.").
    [[nodiscard]] QByteArray GetLimited(const QUrl &url, qint32 limit, std::stop_token stop) const;

private:
    [[nodiscard]] QByteArray FetchForCheck(const QUrl &url, qint32 limit, const std::stop_token &stop) const;
    void Stream(const QUrl &url, const std::function<void(QByteArrayView)> &sink, std::stop_token stop) const;

    std::shared_ptr<const HttpClient> m_http;
    QUrl m_feed;
    QString m_productId;
    UpdateVersion m_current;
    InstallChannel m_channel;
    QList<QByteArray> m_trustedKeys;
};

} // namespace quorin::core::updates
