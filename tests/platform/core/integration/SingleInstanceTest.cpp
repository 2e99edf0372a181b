#include "platform/core/integration/SingleInstance.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

using quorin::core::platform::SingleInstance;
using namespace std::chrono_literals;

namespace {

const QString productId = QStringLiteral("lumi-velle");

// Requests delivered on the listener thread, collected for the test thread.
class Inbox
{
public:
    void Push(const QStringList &paths)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(paths);
        }
        m_arrived.notify_all();
    }

    // The next delivered request, or nothing when none comes within the wait.
    std::optional<QStringList> Next(std::chrono::milliseconds wait = 10s)
    {
        std::unique_lock lock(m_mutex);
        if (!m_arrived.wait_for(lock, wait, [this] { return !m_requests.empty(); })) {
            return std::nullopt;
        }
        QStringList paths = m_requests.front();
        m_requests.pop_front();
        return paths;
    }

    SingleInstance::RequestCallback Callback()
    {
        return [this](const QStringList &paths) { Push(paths); };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<QStringList> m_requests;
};

// Every test gets its own runtime folder, so lock and socket files never land in the real one; child
// processes inherit it.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_data.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_folder = SingleInstance::PrepareFolder(DataRoot());
        m_key = SingleInstance::KeyFor(productId, DataRoot());
    }

    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    [[nodiscard]] QString DataRoot() const { return m_data.filePath(QStringLiteral("root")); }

    [[nodiscard]] std::unique_ptr<SingleInstance> ListeningPrimary(
        Inbox &inbox, std::chrono::milliseconds requestTimeout = 5s)
    {
        auto primary = SingleInstance::TryClaim(m_folder, m_key, requestTimeout);
        EXPECT_NE(primary, nullptr);
        if (primary) {
            primary->Listen(inbox.Callback());
        }
        return primary;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    QByteArray m_savedRuntime;
    QString m_folder;
    QString m_key;
};

// Sends raw bytes as a client would and returns what the primary answered before it closed.
QByteArray RawExchange(const QString &socketPath, const QByteArray &request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000)) {
        ADD_FAILURE() << "no primary at " << socketPath.toStdString();
        return {};
    }
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    while (socket.waitForReadyRead(10000)) {
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

QStringList ManyPaths(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.append(QStringLiteral("/documents/file-%1.pdf").arg(i));
    }
    return paths;
}

TEST_F(SingleInstanceTest, KeyDependsOnTheExactDataRootAndProduct)
{
    const QString root = DataRoot();
    const QString key = SingleInstance::KeyFor(productId, root);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Brennix-lumi-velle-[0-9a-f]{24}$")).match(key).hasMatch());

    struct Case {
        const char *Name;
        QString Product;
        QString Root;
        bool SameKey;
    };
    const QString relative = QDir::current().relativeFilePath(root);
    const Case cases[] = {
        {"TrailingSlashes", productId, root + QStringLiteral("//"), true},
        {"RelativeToWorkingFolder", productId, relative, true},
        {"DotSegments", productId, root + QStringLiteral("/sub/.."), true},
        {"OtherLetterCase", productId, root.toUpper(), false},
        {"OtherRoot", productId, root + QStringLiteral("2"), false},
        {"OtherProduct", QStringLiteral("other"), root, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SingleInstance::KeyFor(c.Product, c.Root) == key, c.SameKey);
    }
}

TEST_F(SingleInstanceTest, OnlyOneHolderOfAKeyUntilItIsDisposed)
{
    auto first = SingleInstance::TryClaim(m_folder, m_key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::TryClaim(m_folder, m_key), nullptr);
    EXPECT_NE(SingleInstance::TryClaim(m_folder, SingleInstance::KeyFor(productId, DataRoot() + QStringLiteral("2"))),
        nullptr);

    first->Dispose();
    EXPECT_NE(SingleInstance::TryClaim(m_folder, m_key), nullptr);
    EXPECT_THROW(first->Listen([](const QStringList &) {}), quorin::core::ObjectDisposedException);
}

TEST_F(SingleInstanceTest, HandsFullPathsToTheListeningPrimary)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);

    // Sent before the listener thread has necessarily opened its socket: the client retries.
    // Line feeds, carriage returns and backslashes are legal in Linux file names and must not split or
    // bend a path on its way.
    const QString unusual = QStringLiteral("/docs/line\nfeed\\back\rreturn\\n.pdf");
    ASSERT_TRUE(SingleInstance::HandOff(
        primary->SocketPath(), {QStringLiteral("relative/a.pdf"), QStringLiteral("/abs/../b.pdf"), unusual}, 5s));

    const auto received = inbox.Next();
    ASSERT_TRUE(received);
    const QString resolved = QDir::current().filePath(QStringLiteral("relative/a.pdf"));
    EXPECT_EQ(*received, QStringList({resolved, QStringLiteral("/b.pdf"), unusual}));
}

TEST_F(SingleInstanceTest, AcknowledgesAnEmptyRequestAndKeepsTheFirstThousandPaths)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);

    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList());

    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), ManyPaths(1500), 5s));
    EXPECT_EQ(inbox.Next(), ManyPaths(1000));
}

TEST_F(SingleInstanceTest, RefusedRequestsGetNoAnswerAndDeliverNothing)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s)); // the listener is up
    ASSERT_TRUE(inbox.Next());

    struct Case {
        const char *Name;
        QByteArray Request;
    };
    const Case cases[] = {
        {"OtherVersion", "quorin-open/2\n/a.pdf\n\n"},
        {"HeaderWithCarriageReturn", "quorin-open/1\r\n/a.pdf\n\n"},
        {"NoHeaderAtAll", "/a.pdf\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RawExchange(primary->SocketPath(), c.Request), QByteArray());
    }

    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/after.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/after.pdf"))); // nothing refused came before it
}

TEST_F(SingleInstanceTest, RequestEndedByClosingIsStillDelivered)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s));
    ASSERT_TRUE(inbox.Next());

    QLocalSocket client;
    client.connectToServer(primary->SocketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("quorin-open/1\n/x.pdf\n/y.pdf"); // neither the empty line nor the last line feed
    ASSERT_TRUE(client.waitForBytesWritten(5000));
    client.disconnectFromServer();

    EXPECT_EQ(inbox.Next(), QStringList({QStringLiteral("/x.pdf"), QStringLiteral("/y.pdf")}));
}

TEST_F(SingleInstanceTest, SilentClientIsDroppedWhileOthersAreServed)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox, 300ms);
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s));
    ASSERT_TRUE(inbox.Next());

    QLocalSocket silent;
    silent.connectToServer(primary->SocketPath());
    ASSERT_TRUE(silent.waitForConnected(5000));

    EXPECT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/served.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/served.pdf")));

    EXPECT_TRUE(silent.waitForDisconnected(10000));
    EXPECT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/later.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/later.pdf")));
}

TEST_F(SingleInstanceTest, ThrowingCallbackDoesNotStopTheListener)
{
    Inbox inbox;
    auto primary = SingleInstance::TryClaim(m_folder, m_key);
    ASSERT_NE(primary, nullptr);
    primary->Listen([&inbox](const QStringList &paths) {
        if (paths.contains(QStringLiteral("/throw.pdf"))) {
            throw quorin::core::InvalidOperationException(QStringLiteral("The window is gone."));
        }
        inbox.Push(paths);
    });

    EXPECT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/throw.pdf")}, 5s));
    EXPECT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/next.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/next.pdf")));
}

TEST_F(SingleInstanceTest, HandOffWithoutPrimaryGivesUpAtItsDeadline)
{
    const QString nobodyListening = SingleInstance::SocketPath(m_folder, m_key);
    EXPECT_FALSE(SingleInstance::HandOff(nobodyListening, {QStringLiteral("/a.pdf")}, 300ms));
}

TEST_F(SingleInstanceTest, AFrozenPrimaryDoesNotHoldTheHandOffBeyondItsDeadline)
{
    // A server whose thread never runs its event loop: the system accepts the connection and the
    // request, and nobody ever answers, as with a stopped or hung first instance.
    QLocalServer frozen;
    const QString socketPath = SingleInstance::SocketPath(m_folder, m_key);
    ASSERT_TRUE(frozen.listen(socketPath));

    EXPECT_FALSE(SingleInstance::HandOff(socketPath, {QStringLiteral("/a.pdf")}, 500ms));
}

TEST_F(SingleInstanceTest, SocketAndFolderArePrivateAndTheSocketGoesWithDispose)
{
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s));

    struct stat folder {
    };
    struct stat socket {
    };
    ASSERT_EQ(::stat(QFile::encodeName(m_folder).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(primary->SocketPath()).constData(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 07777, 0600u);

    primary->Dispose();
    EXPECT_FALSE(QFile::exists(primary->SocketPath()));
}

TEST_F(SingleInstanceTest, WithoutRuntimeFolderUsesAPrivateFolderInTheDataRoot)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = SingleInstance::PrepareFolder(DataRoot() + QStringLiteral("/"));
    EXPECT_EQ(folder, DataRoot() + QStringLiteral("/instance"));
    EXPECT_EQ(QFile(folder).permissions()
            & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ExeUser),
        QFile::Permissions());
}

TEST_F(SingleInstanceTest, UnderADeepDataRootWithoutRuntimeFolderTheSocketStillListens)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString deepRoot = m_data.filePath(QString(30, u'd') + QStringLiteral("/") + QString(90, u'e'));
    const QString folder = SingleInstance::PrepareFolder(deepRoot);
    EXPECT_FALSE(folder.startsWith(m_data.path())) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
        QFile::Permissions());

    Inbox inbox;
    auto primary = SingleInstance::TryClaim(folder, SingleInstance::KeyFor(productId, deepRoot), 5s);
    ASSERT_NE(primary, nullptr);
    primary->Listen(inbox.Callback());
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/deep.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), std::optional(QStringList {QStringLiteral("/deep.pdf")}));
    primary->Dispose();
}

// A peer of another user is turned away even when it can reach the socket. Reaching a socket inside a
// 0700 folder as another user takes a process that keeps root's file access (fsuid 0) while its
// effective user, the one SO_PEERCRED reports, is "nobody"; hence this runs only as root.
TEST_F(SingleInstanceTest, RefusesAPeerOfAnotherUser)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to connect as another user";
    }
    Inbox inbox;
    const auto primary = ListeningPrimary(inbox);
    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {}, 5s));
    ASSERT_TRUE(inbox.Next());

    const QByteArray path = QFile::encodeName(primary->SocketPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here on: the child of a threaded process.
        if (::seteuid(65534) != 0) {
            ::_exit(10);
        }
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::_exit(11);
        }
        const char request[] = "quorin-open/1\n/stranger.pdf\n\n";
        ::write(fd, request, sizeof(request) - 1);
        char answer[8];
        ::_exit(::read(fd, answer, sizeof(answer)) <= 0 ? 0 : 12); // closed or reset, unanswered
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 10) << "could not switch to another user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger got an answer or could not connect";

    ASSERT_TRUE(SingleInstance::HandOff(primary->SocketPath(), {QStringLiteral("/own.pdf")}, 5s));
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/own.pdf")));
}

// Runs this test program again as a second launch: it calls Start with the data root and files
// given after "--" and exits 0 when it handed them over, 3 when it goes on by itself.
vellix::testing::ProgramResult LaunchSecondProcess(const QString &dataRoot, const QStringList &files)
{
    QStringList arguments {QStringLiteral("--gtest_also_run_disabled_tests"),
        QStringLiteral("--gtest_filter=SingleInstanceChild.DISABLED_StartsAsASecondLaunch"), dataRoot};
    return vellix::testing::RunProgram(QCoreApplication::applicationFilePath(), arguments + files);
}

TEST_F(SingleInstanceTest, SecondProcessWithTheSameRootHandsOverAndExitsZero)
{
    ASSERT_TRUE(SingleInstance::Start(productId, DataRoot(), {}));
    SingleInstance *primary = SingleInstance::Current();
    ASSERT_NE(primary, nullptr);
    Inbox inbox;
    primary->Listen(inbox.Callback());

    const auto result = LaunchSecondProcess(DataRoot() + QStringLiteral("/"), {QStringLiteral("/docs/one.pdf")});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    EXPECT_EQ(inbox.Next(), QStringList(QStringLiteral("/docs/one.pdf")));

    const auto other = LaunchSecondProcess(DataRoot() + QStringLiteral("-other"), {QStringLiteral("/docs/two.pdf")});
    EXPECT_EQ(other.ExitCode, 3) << other.Output.toStdString();
    EXPECT_FALSE(inbox.Next(0ms));

    primary->Dispose();
    EXPECT_EQ(SingleInstance::Current(), nullptr);
}

// Not a test of its own: the second launch that the test above starts as a child process.
TEST(SingleInstanceChild, DISABLED_StartsAsASecondLaunch)
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    ASSERT_FALSE(arguments.isEmpty());
    const bool goesOn = SingleInstance::Start(productId, arguments.first(), arguments.mid(1));
    std::exit(goesOn ? 3 : 0);
}

} // namespace
