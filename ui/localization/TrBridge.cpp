/*
 * Passes text lookups from QML to the localizer and turns its TextsChanged into RevisionChanged,
 * the one notification behind all three properties. Culture and direction are read from the
 * localizer at each call, so nothing is cached here but the revision count.
 */
#include "ui/localization/TrBridge.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"

namespace quorin::ui::localization {

namespace {

QString Missing(const QString &key)
{
    return QStringLiteral("⟦") + key + QStringLiteral("⟧");
}

} // namespace

TrBridge::TrBridge(quorin::localization::Localizer &localizer, QObject *parent)
    : QObject(parent)
    , m_localizer(localizer)
{
    connect(&m_localizer, &quorin::localization::Localizer::TextsChanged, this, [this] {
        // The count must grow before the signal goes out, as bindings read the new value while
        // handling it.
        ++m_revision;
        Q_EMIT RevisionChanged();
    });
}

TrBridge *TrBridge::create(QQmlEngine *engine, QJSEngine *)
{
    return new TrBridge(quorin::localization::Localizer::Current(), engine);
}

bool TrBridge::IsRightToLeft() const
{
    return m_localizer.IsRightToLeft();
}

QString TrBridge::CultureName() const
{
    return m_localizer.CultureName();
}

QString TrBridge::text(const QString &key) const
{
    return m_localizer.Get(key);
}

QString TrBridge::format(const QString &key, const QVariantList &args) const
{
    try {
        return m_localizer.Format(key, args);
    } catch (const core::FormatException &) {
        // Only FormatException becomes a marked key, for example ⟦app.title⟧; other exceptions
        // reach the caller.
        return Missing(key);
    }
}

QString TrBridge::plural(const QString &key, qint64 count, const QVariantList &args) const
{
    try {
        return m_localizer.Plural(key, count, args);
    } catch (const core::FormatException &) {
        return Missing(key);
    }
}

} // namespace quorin::ui::localization
