/*
 * Combines two sources into one dark-or-light answer for ThemeResources. The constructor
 * subscribes to the portal's change signal and sends an asynchronous read; an answer from either
 * ends in TakePortalValue, which stores the preference and calls Apply. Palette changes reach
 * Apply directly through the event filter, but the palette decides only while the portal states no
 * preference.
 */
#include "ui/theming/DesktopColorScheme.h"

#include "ui/DesktopPortal.h"
#include "ui/theming/ThemeResources.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace quorin::ui::theming {

namespace {

const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

bool PaletteIsDark()
{
    // Lightness runs from 0 to 255, so 128 splits it in half: a window colour of #202020 has
    // lightness 32 and counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(ThemeResources &resources, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_resources(&resources)
    , m_bus(bus)
{
    QCoreApplication::instance()->installEventFilter(this);
    if (!m_bus.isConnected()) {
        return; // no session bus: the palette alone decides
    }
    const QString service = QLatin1String(DesktopPortal::Service);
    const QString path = QLatin1String(DesktopPortal::Path);
    const QString interface = QLatin1String(SettingsInterface);
    // Subscribed before the read is sent, so a change made between the two is not missed.
    m_bus.connect(
        service, path, interface, QStringLiteral("SettingChanged"), this, SLOT(OnSettingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << AppearanceGroup << ColorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopColorScheme::OnReadFinished);
}

DesktopColorScheme::~DesktopColorScheme() = default;

void DesktopColorScheme::OnReadFinished(QDBusPendingCallWatcher *call)
{
    // The watcher is still emitting finished here, so the event loop deletes it later rather than
    // this slot at once.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        return; // no portal, or one without the setting: the palette's answer stands
    }
    TakePortalValue(reply.value().variant());
}

void DesktopColorScheme::OnSettingChanged(const QDBusMessage &change)
{
    // The signal also reports other settings; the size test guards the indexing below.
    const QVariantList arguments = change.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == AppearanceGroup
        && arguments[1].toString() == ColorSchemeKey) {
        TakePortalValue(arguments[2]);
    }
}

void DesktopColorScheme::TakePortalValue(const QVariant &value)
{
    // Read wraps the value in one variant more than the signal does; both forms arrive here.
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) {
        inner = inner.value<QDBusVariant>().variant();
    }
    // A value that does not convert to a number leaves ok false, which clears an earlier
    // preference.
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    // 1: prefer dark, 2: prefer light, 0 (or anything else): no preference.
    m_portalPrefersDark = ok && scheme == 1 ? std::optional(true)
        : ok && scheme == 2                 ? std::optional(false)
                                            : std::nullopt;
    Apply();
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees every event: the cheap test comes first.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        Apply();
    }
    return QObject::eventFilter(watched, event);
}

void DesktopColorScheme::Apply()
{
    // The resources may be destroyed first; the QPointer is then null and a late reply or palette
    // change does nothing.
    if (m_resources) {
        m_resources->SetSystemPrefersDark(m_portalPrefersDark.value_or(PaletteIsDark()));
    }
}

} // namespace quorin::ui::theming
