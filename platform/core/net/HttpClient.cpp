/*
 * Sends HTTP requests through libcurl, whose functions are bound at run time, and turns each
 * outcome into a response or an exception. A client holds its options and one libcurl share
 * object; each Send makes its own easy handle and a Transfer on its stack. During
 * curl_easy_perform libcurl calls the On… functions, which fill the Transfer with the response or
 * with a reason for stopping. libcurl reports such a stop only as a general error, so Send must
 * look at those reasons before the result code.
 */
#include "platform/core/net/HttpClient.h"

#include "platform/core/Errors.h"
#include "platform/core/SharedLibrary.h"

#include <curl/curl.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <exception>
#include <mutex>

namespace quorin::core {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl, with the twenty libraries it brings (TLS, LDAP, SSH, Kerberos and more), is bound when the
// first client is made rather than loaded at the program's start: most sessions never send a request.
constexpr auto curlLibrary = "libcurl.so.4";

// The functions used, typed after libcurl's own declarations (which name them without linking them).
#define QUORIN_CURL_FUNCTIONS(X)                                                                                       \
    X(curl_global_init)                                                                                                \
    X(curl_easy_init)                                                                                                  \
    X(curl_easy_cleanup)                                                                                               \
    X(curl_easy_setopt)                                                                                                \
    X(curl_easy_perform)                                                                                               \
    X(curl_easy_strerror)                                                                                              \
    X(curl_slist_append)                                                                                               \
    X(curl_slist_free_all)                                                                                             \
    X(curl_share_init)                                                                                                 \
    X(curl_share_setopt)                                                                                               \
    X(curl_share_cleanup)

QUORIN_LIBRARY_FUNCTIONS(CurlFunctions, QUORIN_CURL_FUNCTIONS)

const CurlFunctions &Curl()
{
    return SharedLibrary::Bound<CurlFunctions>(QStringLiteral("The network library"), QString::fromLatin1(curlLibrary));
}

struct EasyDeleter {
    void operator()(CURL *handle) const { Curl().curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { Curl().curl_slist_free_all(list); }
};

// If the start fails, the exception leaves the once_flag unset, so the next client tries again
// instead of going on with a library that was not started.
void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (Curl().curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw IOException(QStringLiteral("The network library could not be started."));
        }
    });
}

QString StandardReason(int status)
{
    static const std::pair<int, const char *> reasons[]
        = {{200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
            {405, "Method Not Allowed"}, {408, "Request Timeout"}, {413, "Payload Too Large"},
            {415, "Unsupported Media Type"}, {429, "Too Many Requests"}, {500, "Internal Server Error"},
            {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
    for (const auto &[code, text] : reasons) {
        if (code == status) {
            return QString::fromLatin1(text);
        }
    }
    return {};
}

bool IsLocal(const sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        const quint32 ip = ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
        return (ip >> 24) == 127 || (ip >> 16) == 0xA9FE || ip == 0;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr &ip = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&ip) || IN6_IS_ADDR_LINKLOCAL(&ip) || IN6_IS_ADDR_UNSPECIFIED(&ip)) {
            return true;
        }
        if (IN6_IS_ADDR_V4MAPPED(&ip)) {
            sockaddr_in mapped {};
            mapped.sin_family = AF_INET;
            std::memcpy(&mapped.sin_addr, ip.s6_addr + 12, 4);
            return IsLocal(reinterpret_cast<const sockaddr *>(&mapped));
        }
    }
    return false;
}

// What one transfer collects and decides while libcurl calls back.
struct Transfer {
    const HttpClient::Options *Options = nullptr;
    const HttpRequest::Sink *BodySink = nullptr;
    std::exception_ptr SinkFailure; // what the body sink threw; it cannot cross libcurl's C frames
    bool ErrorBodyDropped = false; // a sink's request ended at the body of an error status
    std::stop_token Stop;
    Clock::time_point Started;
    HttpResponse Response;
    bool HeadersDone = false;
    bool TimedOut = false;
    bool Cancelled = false;
    bool RefusedAddress = false;

    // Without MaxBodyBytes nothing is too large; a body of exactly the limit still passes.
    [[nodiscard]] bool OverLimit(qint64 size) const { return Options->MaxBodyBytes && size > *Options->MaxBodyBytes; }
};

// Receives one header line per call. Returning a number other than the length given makes libcurl
// end the transfer with an error; the same holds for OnBody.
size_t OnHeader(char *data, size_t size, size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    if (line.startsWith("HTTP/")) { // a new response (after a redirect or a 100 Continue) starts over
        const QList<QByteArray> parts = line.split(' ');
        transfer.Response = {};
        transfer.Response.Status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason starts at 13.
        // "HTTP/2 404" has no second space: the search gives -1 and the whole line is taken, which
        // the test of the part count below then replaces.
        transfer.Response.Reason = QString::fromLatin1(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1));
        if (parts.size() < 3) {
            transfer.Response.Reason = StandardReason(transfer.Response.Status);
        }
    } else if (line.toLower().startsWith("content-length:")) {
        bool ok = false;
        const qint64 declared = line.mid(15).trimmed().toLongLong(&ok);
        // Only a success status is refused by its declared length, so a redirect with a long body
        // can still be followed. A missing or unreadable length passes here; for a body kept in
        // memory, OnBody counts the bytes.
        if (ok && transfer.OverLimit(declared) && transfer.Response.Status >= 200 && transfer.Response.Status < 300) {
            transfer.Response.TooLarge = true;
            return 0; // ends the transfer before any of the body is read
        }
    } else if (line.isEmpty() && transfer.Response.Status >= 200) {
        // An interim 1xx response also ends in a blank line, but the real headers are still to
        // come, hence the test for 200 and above.
        transfer.HeadersDone = true;
    }
    return length;
}

size_t OnBody(char *data, size_t size, size_t count, void *context)
{
    auto &transfer = *static_cast<Transfer *>(context);
    const size_t length = size * count;
    transfer.HeadersDone = true;
    if (*transfer.BodySink && !transfer.Response.IsSuccess()) {
        // The caller streams only what it asked for; an error page of any size is not read on.
        transfer.ErrorBodyDropped = true;
        return 0;
    }
    if (*transfer.BodySink) {
        try {
            (*transfer.BodySink)(QByteArrayView(data, qsizetype(length)));
        } catch (...) {
            // Send throws this again once curl_easy_perform has returned.
            transfer.SinkFailure = std::current_exception();
            return 0;
        }
        return length;
    }
    transfer.Response.Body.append(data, qsizetype(length));
    // Counts what really arrived, which catches a body sent without a declared length. The part
    // already read is cleared so that the caller does not take a cut-off body for a whole one.
    if (transfer.OverLimit(transfer.Response.Body.size())) {
        transfer.Response.TooLarge = true;
        transfer.Response.Body.clear();
        return 0;
    }
    return length;
}

// libcurl calls this regularly even while no data moves, so a stop or a time-out is noticed on a
// silent connection too. A non-zero answer ends the transfer.
int OnProgress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<Transfer *>(context);
    if (transfer.Stop.stop_requested()) {
        transfer.Cancelled = true;
        return 1;
    }
    // Without WholeExchange the limit covers only the wait for headers: with 30 seconds, headers
    // that end after 5 let the body run past 30.
    const bool timed = transfer.Options->WholeExchange || !transfer.HeadersDone;
    if (timed && Clock::now() - transfer.Started > transfer.Options->Timeout) {
        transfer.TimedOut = true;
        return 1;
    }
    return 0;
}

curl_socket_t OnOpenSocket(void *context, curlsocktype, curl_sockaddr *address)
{
    auto &transfer = *static_cast<Transfer *>(context);
    if (transfer.Options->RefuseLocalAddresses && IsLocal(&address->addr)) {
        transfer.RefusedAddress = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

// Name lookups, TLS sessions and connections shared by every call of one client, which libcurl
// guards with these locks.
struct HttpClient::Shared {
    CURLSH *Handle = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> Locks;

    Shared()
    {
        InitialiseOnce();
        const CurlFunctions &curl = Curl();
        Handle = curl.curl_share_init();
        if (Handle == nullptr) {
            throw IOException(QStringLiteral("The network library could not be started."));
        }
        curl.curl_share_setopt(Handle, CURLSHOPT_LOCKFUNC, &Shared::Lock);
        curl.curl_share_setopt(Handle, CURLSHOPT_UNLOCKFUNC, &Shared::Unlock);
        // libcurl hands this address back to Lock and Unlock, so the object must stay in place;
        // the client's unique_ptr sees to that even if the pointer itself moves.
        curl.curl_share_setopt(Handle, CURLSHOPT_USERDATA, this);
        curl.curl_share_setopt(Handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl.curl_share_setopt(Handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl.curl_share_setopt(Handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    // The easy handles of running Sends use this share, so the client must outlive them.
    ~Shared() { Curl().curl_share_cleanup(Handle); }

    static void Lock(CURL *, curl_lock_data data, curl_lock_access, void *context)
    {
        static_cast<Shared *>(context)->Locks.at(std::size_t(data)).lock();
    }
    static void Unlock(CURL *, curl_lock_data data, void *context)
    {
        static_cast<Shared *>(context)->Locks.at(std::size_t(data)).unlock();
    }
};

HttpClient::HttpClient(Options options)
    : m_options(options)
    , m_shared(std::make_unique<Shared>())
{ }

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Send(const HttpRequest &request, std::stop_token stop) const
{
    const CurlFunctions &curl = Curl();
    const std::unique_ptr<CURL, EasyDeleter> easy(curl.curl_easy_init());
    if (!easy) {
        throw IOException(QStringLiteral("The network library could not start a request."));
    }
    Transfer transfer;
    transfer.Options = &m_options;
    transfer.BodySink = &request.BodySink;
    transfer.Stop = std::move(stop);
    // Taken before the transfer begins, so name lookup, connecting and redirects all count towards
    // the time limit.
    transfer.Started = Clock::now();

    // libcurl adds "Accept: */*" and, for larger bodies, "Expect: 100-continue" on its own: a name
    // without a value removes them, so the request carries exactly the headers asked for.
    QList<QByteArray> lines {"Accept:", "Expect:"};
    for (const auto &[name, value] : request.Headers) {
        lines.removeAll(name + ':');
        lines.append(name + ": " + value);
    }
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray &line : lines) {
        // libcurl copies the text and returns the head of the list, which after the first line is
        // the pointer already held. It must be released before the reset, which would otherwise
        // free the list just extended. On null the old list is still owned and is freed by the
        // throw.
        curl_slist *appended = curl.curl_slist_append(headers.get(), line.constData());
        if (appended == nullptr) {
            throw IOException(QStringLiteral("The network library could not start a request."));
        }
        (void)headers.release();
        headers.reset(appended);
    }
    const QByteArray url = request.Url.toEncoded();
    const long timeoutMs = long(m_options.Timeout.count());
    CURL *handle = easy.get();
    // Must stay alive through curl_easy_perform, as libcurl writes its message here; an empty text
    // afterwards means it left none.
    char errorText[CURL_ERROR_SIZE] = {};
    // Nothing is sent until each option is accepted; the chain stops at the first refusal.
    // OnProgress runs only with NOPROGRESS set to 0, and without it neither a stop nor the
    // exchange limit would be noticed. LOW_SPEED_TIME counts whole seconds, and 0 would turn the
    // check off: 30000 ms gives 30, while 500 ms gives 0 and is raised to 1. libcurl does not copy
    // the POSTFIELDS data, so request.Body must stay unchanged until the transfer ends.
    const bool configured = curl.curl_easy_setopt(handle, CURLOPT_URL, url.constData()) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_SHARE, m_shared->Handle) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_MAXREDIRS, m_options.MaxRedirects) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer) == CURLE_OK
        // A body that stops arriving for a whole time-out ends the transfer even when only the headers
        // were timed: a server that trickles bytes must not hold the thread forever.
        && curl.curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK
        && curl.curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeoutMs / 1000)) == CURLE_OK
        && (!request.Body
            || (curl.curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK
                && curl.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body->size()))
                    == CURLE_OK
                && curl.curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.Body->constData()) == CURLE_OK));
    if (!configured) {
        throw IOException(QStringLiteral("The network library could not start a request."));
    }

    const CURLcode result = curl.curl_easy_perform(handle);
    if (transfer.SinkFailure) {
        std::rethrow_exception(transfer.SinkFailure);
    }
    // OnBody ended the transfer on purpose, so the status goes back as a normal response without a
    // body; the caller must look at the status to see the failure.
    if (transfer.ErrorBodyDropped) {
        return transfer.Response;
    }
    if (transfer.Response.TooLarge) {
        transfer.Response.Body.clear();
        return transfer.Response;
    }
    if (transfer.Cancelled) {
        throw OperationCanceledException();
    }
    // A time-out has two sources: the flag from OnProgress, and libcurl's own connect and
    // low-speed limits. 1500 ms reads as 1.5 seconds in the message.
    if (transfer.TimedOut || result == CURLE_OPERATION_TIMEDOUT) {
        throw TimeoutException(
            QStringLiteral("The request timed out after %1 seconds.").arg(double(m_options.Timeout.count()) / 1000.0));
    }
    if (transfer.RefusedAddress) {
        throw IOException(QStringLiteral("The address refers to this computer or its local network link, which is "
                                         "not allowed for this request."));
    }
    if (result != CURLE_OK) {
        // The error buffer usually says more than the general text for the code, which serves only
        // when the buffer is empty.
        const QString reason = errorText[0] != '\0' ? QString::fromUtf8(errorText).trimmed()
                                                    : QString::fromUtf8(curl.curl_easy_strerror(result));
        throw IOException(reason.endsWith(QLatin1Char('.')) ? reason : reason + QLatin1Char('.'));
    }
    // Reached with any status: without a sink, a 404 or 500 is a normal response and not an
    // exception.
    return transfer.Response;
}

} // namespace quorin::core
