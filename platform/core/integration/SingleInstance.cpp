#include "platform/core/integration/SingleInstance.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/diagnostics/FatalSignalHandler.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/integration/HandOffListener.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace quorin::core::platform {

namespace {

using filesystem::PathGuard::FullPath;

constexpr std::chrono::milliseconds retryPause {100};
constexpr std::chrono::milliseconds longestConnectWait {1000};

std::atomic<SingleInstance *> current {nullptr};

// Start's primary object lives until the process ends or the next Start; Dispose only clears Current.
std::unique_ptr<SingleInstance> &StartedPrimary()
{
    static std::unique_ptr<SingleInstance> primary;
    return primary;
}

// The listener's thread: the listener is made, serves and is destroyed on this thread, so its socket
// objects never cross threads.
class ListenerThread : public QThread
{
public:
    ListenerThread(
        QString socketPath, SingleInstance::RequestCallback onRequest, std::chrono::milliseconds requestTimeout)
        : m_socketPath(std::move(socketPath))
        , m_onRequest(std::move(onRequest))
        , m_requestTimeout(requestTimeout)
    { }

protected:
    void run() override
    {
        diagnostics::FatalSignalHandler::PrepareThread();
        HandOffListener listener(m_socketPath, m_onRequest, m_requestTimeout);
        listener.Start();
        exec();
    }

private:
    QString m_socketPath;
    SingleInstance::RequestCallback m_onRequest;
    std::chrono::milliseconds m_requestTimeout;
};

// The lock and the socket must be out of reach of other users: the folder must be ours and closed.
void EnsurePrivate(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {
    };
    if (::lstat(native.constData(), &info) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not inspect the folder %1:").arg(folder));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw UnauthorizedAccessException(QStringLiteral("The folder %1 does not belong to this user.").arg(folder));
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(native.constData(), S_IRWXU) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not make the folder %1 private:").arg(folder));
    }
}

// Whether the socket of any key fits into a Unix socket address inside folder.
bool SocketFits(const QString &folder)
{
    // "Brennix-", a product id of up to 24 characters, "-", 24 hex digits and ".socket".
    constexpr qsizetype longestSocketName = 64;
    return QFile::encodeName(folder).size() + 1 + longestSocketName < qsizetype(sizeof(sockaddr_un::sun_path));
}

QByteArray BuildRequest(const QStringList &files)
{
    QByteArray request = QByteArray(SingleInstance::Header) + '\n';
    for (const QString &file : files) {
        request += SingleInstance::EncodePath(FullPath(file)) + '\n';
    }
    return request + '\n';
}

enum class Attempt { Acknowledged, Refused, Failed };

// A wait of at least 1 ms, so that an expired deadline still polls once instead of waiting forever.
int WaitMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
}

bool WriteAll(QLocalSocket &socket, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    if (socket.write(bytes) != bytes.size()) {
        return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(WaitMs(deadline))) {
            return false;
        }
    }
    return true;
}

// One connection: Failed (no primary yet, or the connection broke) is worth retrying; Refused (the
// primary closed without "ok", or did not answer before the deadline: a frozen primary must not hold
// this launch forever) is final.
Attempt TryOnce(const QString &socketPath, const QByteArray &request, std::chrono::milliseconds connectWait,
    const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::ReadWrite);
    if (!socket.waitForConnected(static_cast<int>(connectWait.count()))) {
        return Attempt::Failed;
    }
    if (!WriteAll(socket, request, deadline)) {
        return deadline.hasExpired() ? Attempt::Refused : Attempt::Failed;
    }
    while (!socket.canReadLine() && !deadline.hasExpired() && socket.waitForReadyRead(WaitMs(deadline))) {
    }
    QByteArray line = socket.canReadLine() ? socket.readLine() : socket.readAll();
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    return line == "ok" ? Attempt::Acknowledged : Attempt::Refused;
}

std::chrono::milliseconds ConnectWait(const QDeadlineTimer &deadline)
{
    const auto left = std::chrono::milliseconds(deadline.remainingTime());
    return std::clamp(left, std::chrono::milliseconds(1), longestConnectWait);
}

} // namespace

bool SingleInstance::Start(
    const QString &productId, const QString &dataRoot, const QStringList &files, std::chrono::milliseconds timeout)
{
    const QString key = KeyFor(productId, dataRoot);
    const QString folder = PrepareFolder(dataRoot);
    std::unique_ptr<SingleInstance> primary = TryClaim(folder, key);
    if (primary) {
        StartedPrimary() = std::move(primary);
        current = StartedPrimary().get();
        return true;
    }
    return !HandOff(SocketPath(folder, key), files, timeout);
}

SingleInstance *SingleInstance::Current()
{
    return current;
}

SingleInstance::SingleInstance(
    ClaimToken, InstanceLock claim, QString socketPath, std::chrono::milliseconds requestTimeout)
    : m_claim(std::move(claim))
    , m_socketPath(std::move(socketPath))
    , m_requestTimeout(requestTimeout)
{ }

SingleInstance::~SingleInstance()
{
    Dispose();
}

void SingleInstance::Listen(RequestCallback onRequest)
{
    if (!onRequest) {
        throw ArgumentNullException(QStringLiteral("onRequest"));
    }
    if (m_listenStarted) {
        return;
    }
    if (!m_claim) {
        throw ObjectDisposedException(QStringLiteral("SingleInstance"));
    }
    m_listenStarted = true;
    m_listener = std::make_unique<ListenerThread>(m_socketPath, std::move(onRequest), m_requestTimeout);
    m_listener->start();
}

void SingleInstance::Dispose()
{
    if (m_listener) {
        // The listener closes its server, and so removes the socket, before the claim is released.
        m_listener->quit();
        m_listener->wait();
        m_listener.reset();
    }
    m_claim.reset();
    SingleInstance *self = this;
    current.compare_exchange_strong(self, nullptr);
}

QByteArray SingleInstance::EncodePath(const QString &path)
{
    QByteArray line;
    for (const char byte : path.toUtf8()) {
        switch (byte) {
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += byte;
        }
    }
    return line;
}

QString SingleInstance::DecodePath(const QByteArray &line)
{
    QByteArray bytes;
    bytes.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            bytes += line[i];
            continue;
        }
        const char escaped = line[++i];
        bytes += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    return QString::fromUtf8(bytes);
}

QString SingleInstance::KeyFor(const QString &productId, const QString &dataRoot)
{
    QString root = FullPath(dataRoot);
    while (root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("Brennix-%1-%2").arg(productId, QString::fromLatin1(digest.left(12).toHex()));
}

QString SingleInstance::PrepareFolder(const QString &dataRoot)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool haveRuntime = QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir();
    QString folder = haveRuntime ? QDir(runtime).filePath(QString::fromLatin1(AppPaths::SuiteFolderName))
                                 : QDir(FullPath(dataRoot)).filePath(QStringLiteral("instance"));
    if (!haveRuntime && !SocketFits(folder)) {
        // A socket address is short; under a deep data root the listener could not bind at all. The
        // key names the data root, so one private folder per user in the temporary folder serves all.
        const QString name
            = QStringLiteral("%1-%2").arg(QString::fromLatin1(AppPaths::SuiteFolderName)).arg(::geteuid());
        folder = QDir(QDir::tempPath()).filePath(name);
    }
    CreatePrivateFolder(folder);
    EnsurePrivate(folder);
    return folder;
}

std::unique_ptr<SingleInstance> SingleInstance::TryClaim(
    const QString &folder, const QString &key, std::chrono::milliseconds requestTimeout)
{
    std::optional<InstanceLock> claim = InstanceLock::TryAcquire(QDir(folder).filePath(key + QStringLiteral(".lock")));
    if (!claim) {
        return nullptr;
    }
    return std::make_unique<SingleInstance>(ClaimToken(), std::move(*claim), SocketPath(folder, key), requestTimeout);
}

bool SingleInstance::HandOff(const QString &socketPath, const QStringList &files, std::chrono::milliseconds timeout)
{
    const QByteArray request = BuildRequest(files);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const Attempt outcome = TryOnce(socketPath, request, ConnectWait(deadline), deadline);
        if (outcome != Attempt::Failed) {
            return outcome == Attempt::Acknowledged;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(retryPause.count()));
    }
}

QString SingleInstance::SocketPath(const QString &folder, const QString &key)
{
    return QDir(folder).filePath(key + QStringLiteral(".socket"));
}

} // namespace quorin::core::platform
