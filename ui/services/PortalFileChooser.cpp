#include "ui/services/PortalFileChooser.h"
#include "ui/services/PortalFileChooser_p.h"

#include "platform/core/logging/Logging.h"
#include "ui/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWindow>

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroSignal>

namespace quorin::ui::services {

namespace {

// The local paths of the picked addresses, in order, without those that have none.
QStringList LocalPaths(const QList<QUrl> &picked)
{
    QStringList paths;
    for (const QUrl &url : picked) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

const QString ResponseSignal = QStringLiteral("Response");
// The signal libdbus delivers on its own when the connection to the bus is lost.
const QString LocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString LocalInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString DisconnectedSignal = QStringLiteral("Disconnected");

// How long the availability check waits: D-Bus may have to start the portal first, but a portal that
// takes longer than this is treated as absent rather than leaving the user without a chooser.
constexpr int availabilityTimeoutMs = 3000;
// The portal's answer when the user chose; 1 (cancelled) and 2 (ended otherwise) choose nothing.
constexpr uint responseChosen = 0;
// The FileChooser version that understands the "directory" option; older ones would choose files.
constexpr uint folderChooserVersion = 3;
// The kind of a filter pattern: 0 a glob ("*.pdf"), 1 a MIME type.
constexpr uint globPattern = 0;

// One filter of the portal's "filters" option, the D-Bus structure (sa(us)).
struct PortalPattern {
    uint Kind = globPattern;
    QString Pattern;
};
struct PortalFilter {
    QString Name;
    QList<PortalPattern> Patterns;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.Kind << pattern.Pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.Kind >> pattern.Pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.Name << filter.Patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.Name >> filter.Patterns;
    argument.endStructure();
    return argument;
}

// Qt marshals a type inside a variant only once its D-Bus form is registered.
void RegisterFilterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered)
}

QList<PortalFilter> PortalFilters(const std::vector<FileFilter> &filters)
{
    QList<PortalFilter> portal;
    for (const FileFilter &filter : filters) {
        PortalFilter &entry = portal.emplace_back(PortalFilter {filter.Name, {}});
        for (const QString &pattern : filter.Patterns) {
            entry.Patterns.append(PortalPattern {globPattern, pattern});
        }
    }
    return portal;
}

QVariantMap ChooserOptions(const FileChooserRequest &request, const QString &token)
{
    using Kind = FileChooserRequest::Kind;
    QVariantMap options {{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (!request.AcceptLabel.isEmpty()) {
        options.insert(QStringLiteral("accept_label"), request.AcceptLabel);
    }
    if (request.Mode == Kind::SaveFile) {
        if (!request.SuggestedName.isEmpty()) {
            options.insert(QStringLiteral("current_name"), request.SuggestedName);
        }
    } else {
        options.insert(QStringLiteral("multiple"), request.AllowMultiple);
    }
    if (request.Mode == Kind::OpenFolder) {
        options.insert(QStringLiteral("directory"), true);
    }
    if (!request.Filters.empty()) {
        RegisterFilterTypes();
        const QList<PortalFilter> filters = PortalFilters(request.Filters);
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }
    if (!request.StartFolder.isEmpty()) {
        // A file-system path in its on-disk bytes, NUL-terminated as the portal expects.
        QByteArray folder = QFile::encodeName(request.StartFolder);
        folder.append('\0');
        options.insert(QStringLiteral("current_folder"), folder);
    }
    return options;
}

// Where the portal puts the request object of a call made with token:
// /org/freedesktop/portal/desktop/request/SENDER/TOKEN, SENDER being the caller's unique bus name
// without its ':' and with '_' for each '.'.
QString RequestPath(const QString &uniqueName, const QString &token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(DesktopPortal::Path), sender, token);
}

// A token unique to one request, made only of the characters an object path allows.
QString NewHandleToken()
{
    return QStringLiteral("vellix_") + QUuid::createUuid().toString(QUuid::Id128);
}

// Reads the FileChooser interface's version; nothing when the portal does not answer with one.
QCoro::Task<std::optional<uint>> ReadVersion(QDBusConnection bus, std::shared_ptr<core::ILogger> logger)
{
    if (!bus.isConnected()) {
        logger->Information(u"No session bus: the application's own file chooser is used");
        co_return std::nullopt;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(DesktopPortal::Service),
        QLatin1String(DesktopPortal::Path), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(PortalFileChooser::FileChooserInterface) << QStringLiteral("version");
    const QDBusPendingCall call = bus.asyncCall(get, availabilityTimeoutMs);
    const QDBusMessage reply = co_await call;
    // Get answers with a variant, which Qt hands over wrapped once more.
    const QVariant answer = reply.arguments().value(0);
    const QVariant value
        = answer.metaType() == QMetaType::fromType<QDBusVariant>() ? answer.value<QDBusVariant>().variant() : answer;
    bool ok = false;
    const uint version = reply.type() == QDBusMessage::ReplyMessage ? value.toUInt(&ok) : 0;
    if (!ok) {
        logger->Information(
            u"No desktop file chooser portal ({Error}): the application's own file chooser is used", reply.errorName());
        co_return std::nullopt;
    }
    co_return version;
}

// The end of a chooser whose answer could not be listened for: it would never be seen.
std::optional<QStringList> Unwatched(core::ILogger &logger)
{
    logger.Warning(u"The desktop's file chooser could not be watched on the bus");
    return std::nullopt;
}

// The whole exchange of one chooser, on values only, so that it may outlive the PortalFileChooser.
QCoro::Task<std::optional<QStringList>> Pick(
    QDBusConnection bus, std::shared_ptr<core::ILogger> logger, FileChooserRequest request, QString parentWindow)
{
    if (!bus.isConnected()) {
        co_return std::nullopt;
    }
    const QString token = NewHandleToken();
    // The portal may answer before its reply to the call is read: the answer's path is known from the
    // token, so the watch listens there before the call is made.
    PortalRequestWatch watch(bus);
    if (!watch.Follow(RequestPath(bus.baseService(), token))) {
        co_return Unwatched(*logger);
    }
    const QString method
        = request.Mode == FileChooserRequest::Kind::SaveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile");
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(DesktopPortal::Service),
        QLatin1String(DesktopPortal::Path), QLatin1String(PortalFileChooser::FileChooserInterface), method);
    call << parentWindow << request.Title << ChooserOptions(request, token);
    const QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logger->Warning(u"The desktop's file chooser could not be opened: {Error}: {Message}", reply.errorName(),
            reply.errorMessage());
        co_return std::nullopt;
    }
    // A portal older than handle tokens names a request object of its own choosing.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && !watch.Follow(handle)) {
        co_return Unwatched(*logger);
    }
    logger->Debug(u"The desktop's file chooser is open");
    if (!watch.HasEnded()) {
        co_await qCoro(&watch, &PortalRequestWatch::Ended);
    }
    if (!watch.Outcome()) {
        logger->Warning(u"The desktop's file chooser went away without answering");
    }
    co_return watch.Outcome();
}

} // namespace

PortalRequestWatch::PortalRequestWatch(const QDBusConnection &bus)
    : m_bus(bus)
    , m_portalWatch(QLatin1String(DesktopPortal::Service), bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_portalWatch, &QDBusServiceWatcher::serviceOwnerChanged, this, &PortalRequestWatch::OnPortalOwnerChanged);
    m_bus.connect(QString(), LocalPath, LocalInterface, DisconnectedSignal, this, SLOT(OnBusDisconnected()));
}

PortalRequestWatch::~PortalRequestWatch()
{
    // Each followed path holds a match rule on the bus until it is released.
    for (const QString &path : std::as_const(m_followed)) {
        m_bus.disconnect(QLatin1String(DesktopPortal::Service), path,
            QLatin1String(PortalFileChooser::RequestInterface), ResponseSignal, this,
            SLOT(OnResponse(uint, QVariantMap)));
    }
    m_bus.disconnect(QString(), LocalPath, LocalInterface, DisconnectedSignal, this, SLOT(OnBusDisconnected()));
}

bool PortalRequestWatch::Follow(const QString &path)
{
    if (m_followed.contains(path)) {
        return true;
    }
    // Naming the portal's service makes the bus deliver the signal only when the portal itself sent it.
    if (!m_bus.connect(QLatin1String(DesktopPortal::Service), path, QLatin1String(PortalFileChooser::RequestInterface),
            ResponseSignal, this, SLOT(OnResponse(uint, QVariantMap)))) {
        return false;
    }
    m_followed.append(path);
    return true;
}

void PortalRequestWatch::OnResponse(uint response, const QVariantMap &results)
{
    if (response != responseChosen) {
        End(QStringList());
        return;
    }
    QList<QUrl> picked;
    for (const QString &uri : results.value(QStringLiteral("uris")).toStringList()) {
        picked.append(QUrl(uri));
    }
    End(LocalPaths(picked));
}

void PortalRequestWatch::OnPortalOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner)
{
    Q_UNUSED(service)
    Q_UNUSED(newOwner)
    // A portal that D-Bus starts only gains an owner; one that had an owner took the request with it.
    if (!oldOwner.isEmpty()) {
        End(std::nullopt);
    }
}

void PortalRequestWatch::OnBusDisconnected()
{
    End(std::nullopt);
}

void PortalRequestWatch::End(std::optional<QStringList> outcome)
{
    if (m_outcome) {
        return;
    }
    m_outcome = std::move(outcome);
    Q_EMIT Ended();
}

PortalFileChooser::PortalFileChooser(QDBusConnection bus, std::shared_ptr<core::ILogger> logger, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_logger(logger ? std::move(logger) : core::NullLogger())
{ }

PortalFileChooser::~PortalFileChooser() = default;

QCoro::Task<bool> PortalFileChooser::IsAvailableAsync()
{
    if (m_available) {
        co_return *m_available;
    }
    QPointer self(this);
    const std::optional<uint> version = co_await ReadVersion(m_bus, m_logger);
    if (self) {
        m_available = version.has_value();
        m_version = version.value_or(0);
    }
    co_return version.has_value();
}

QCoro::Task<std::optional<QStringList>> PortalFileChooser::PickAsync(FileChooserRequest request, QString parentWindow)
{
    if (request.Mode == FileChooserRequest::Kind::OpenFolder && m_available.value_or(false)
        && m_version < folderChooserVersion) {
        m_logger->Information(u"The desktop's file chooser cannot choose folders (version {Version})", m_version);
        co_return std::nullopt;
    }
    // Pick takes copies: nothing of this object is used once the call is under way.
    co_return co_await Pick(m_bus, m_logger, std::move(request), std::move(parentWindow));
}

QString PortalFileChooser::ParentHandle(const QWindow *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    return X11ParentHandle(window->winId());
}

} // namespace quorin::ui::services
