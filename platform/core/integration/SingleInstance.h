#pragma once

#include "platform/core/integration/InstanceLock.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace quorin::core::platform {

// Makes the first process of a product and data root the primary one and lets later launches hand
// their files to it. The claim is an flock on "<key>.lock"; the hand-off goes over the Unix socket
// "<key>.socket" (mode 0600), both in a folder private to the user: "Brennix" in $XDG_RUNTIME_DIR,
// or the "instance" folder of the data root when there is no runtime folder. The listener serves only
// peers of the same user.
//
// Protocol, UTF-8 lines ended by "\n": the client sends the header, one full path per line and an
// empty line; the primary answers "ok" once it accepted the request. Only the first MaxPaths paths
// reach the callback. A path may hold any character but NUL, so a backslash is sent as "\\", a line
// feed as "\n" and a carriage return as "\r".
class SingleInstance
{
public:
    static constexpr const char *Header = "quorin-open/1";
    static constexpr int MaxPaths = 1000;
    static constexpr std::chrono::milliseconds DefaultTimeout {5000};
    // How long the primary waits for one client to finish its request before dropping it.
    static constexpr std::chrono::milliseconds RequestTimeout {5000};

    using RequestCallback = std::function<void(const QStringList &paths)>;

    // One path as a protocol line (without its line feed), and back.
    [[nodiscard]] static QByteArray EncodePath(const QString &path);
    [[nodiscard]] static QString DecodePath(const QByteArray &line);

    // Called at program start. True: this process goes on (it became the primary, or the hand-off
    // failed and it runs on its own without a claim). False: the files were handed to the primary and
    // this process should exit. Failing to create or lock the claim throws IOException or
    // UnauthorizedAccessException.
    [[nodiscard]] static bool Start(const QString &productId, const QString &dataRoot, const QStringList &files,
        std::chrono::milliseconds timeout = DefaultTimeout);

    // The primary object of this process, or null; Dispose clears it.
    [[nodiscard]] static SingleInstance *Current();

    // Starts serving requests on a thread of its own; onRequest runs there, so it must post the files
    // to the UI thread without waiting for it (Dispose on the UI thread waits for the listener). Only
    // the first call starts anything. An empty callback throws ArgumentNullException, a disposed
    // object ObjectDisposedException.
    void Listen(RequestCallback onRequest);

    // Stops serving, removes the socket and releases the claim. Safe to call more than once.
    void Dispose();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;
    ~SingleInstance();

    // "Brennix-" + product id + "-" + 24 hex digits of the SHA-256 of the data root's full path
    // without trailing separators. The path is taken exactly: letter case matters on Linux.
    [[nodiscard]] static QString KeyFor(const QString &productId, const QString &dataRoot);

    // The private folder that holds the lock and socket files for this data root: under
    // $XDG_RUNTIME_DIR, else in the data root, else (when a socket there would not fit into a socket
    // address) one per user in the temporary folder. Created (0700) and checked to belong to this user;
    // throws UnauthorizedAccessException otherwise.
    [[nodiscard]] static QString PrepareFolder(const QString &dataRoot);

    // Claims the key in the folder without becoming Current; null when another object or process
    // holds it.
    [[nodiscard]] static std::unique_ptr<SingleInstance> TryClaim(
        const QString &folder, const QString &key, std::chrono::milliseconds requestTimeout = RequestTimeout);

    // The client side alone: sends the files to the primary listening on socketPath, retrying every
    // 100 ms until the time-out. True exactly when the primary answered "ok".
    [[nodiscard]] static bool HandOff(
        const QString &socketPath, const QStringList &files, std::chrono::milliseconds timeout);

    [[nodiscard]] static QString SocketPath(const QString &folder, const QString &key);
    [[nodiscard]] QString SocketPath() const { return m_socketPath; }

private:
    // Only TryClaim makes objects: each one holds a claim.
    struct ClaimToken {
        explicit ClaimToken() = default;
    };

public:
    SingleInstance(ClaimToken, InstanceLock claim, QString socketPath, std::chrono::milliseconds requestTimeout);

private:
    std::optional<InstanceLock> m_claim;
    QString m_socketPath;
    std::chrono::milliseconds m_requestTimeout;
    std::unique_ptr<QThread> m_listener;
    bool m_listenStarted = false;
};

} // namespace quorin::core::platform
