#include "ui/Themes/ThemeBridge.h"

#include "ui/theming/DesignTokens.h"
#include "ui/theming/IconSet.h"
#include "ui/theming/IconTones.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QColor>
#include <QMarginsF>
#include <QQmlPropertyMap>

namespace quorin::ui::themes {

using theming::BoxShadows;
using theming::FontFamily;

namespace {

QVariant ForQml(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QMarginsF>()) {
        const auto margins = value.value<QMarginsF>();
        return QVariantMap{{QStringLiteral("left"), margins.left()},
                           {QStringLiteral("top"), margins.top()},
                           {QStringLiteral("right"), margins.right()},
                           {QStringLiteral("bottom"), margins.bottom()}};
    }
    if (value.metaType() == QMetaType::fromType<FontFamily>()) {
        return value.value<FontFamily>().InstalledFamilies().constFirst();
    }
    if (value.metaType() == QMetaType::fromType<BoxShadows>()) {
        QVariantList shadows;
        for (const theming::BoxShadow &shadow : value.value<BoxShadows>().Items) {
            shadows.append(QVariantMap{{QStringLiteral("x"), shadow.OffsetX},
                                       {QStringLiteral("y"), shadow.OffsetY},
                                       {QStringLiteral("blur"), shadow.Blur},
                                       {QStringLiteral("spread"), shadow.Spread},
                                       {QStringLiteral("color"), shadow.Color}});
        }
        return shadows;
    }
    return value;
}

} // namespace

ThemeBridge::ThemeBridge(theming::ThemeResources *resources, QObject *parent)
    : QObject(parent)
    , m_resources(resources)
    , m_tokens(new QQmlPropertyMap(this))
{
    if (m_resources) {
        connect(m_resources, &theming::ThemeResources::ResourcesChanged, this, &ThemeBridge::Publish);
    }
    Publish();
}

ThemeBridge *ThemeBridge::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(scriptEngine)
    return new ThemeBridge(theming::ThemeResources::Current(), engine);
}

QString ThemeBridge::Variant() const
{
    return m_resources ? m_resources->ActualVariant().Key() : QString();
}

QStringList ThemeBridge::IconNames() const
{
    return theming::IconSet::Names();
}

QObject *ThemeBridge::icon(const QString &key) const
{
    if (!m_resources) {
        return nullptr;
    }
    auto *geometry = qobject_cast<theming::IconGeometry *>(m_resources->LookupWithoutVariant(key).value<QObject *>());
    if (geometry != nullptr) {
        // The dictionary owns icons; QML must never collect them.
        QJSEngine::setObjectOwnership(geometry, QJSEngine::CppOwnership);
    }
    return geometry;
}

QStringList ThemeBridge::applyTone(const QStringList &classes, QObject *geometry) const
{
    return theming::IconTones::Apply(classes, qobject_cast<const theming::IconGeometry *>(geometry), m_resources);
}

QStringList ThemeBridge::classList(const QString &classes) const
{
    return classes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void ThemeBridge::Publish()
{
    if (!m_resources) {
        return;
    }
    for (const QString &key : m_resources->AllKeys()) {
        if (key.startsWith(theming::DesignTokens::IconKeyPrefix)) {
            continue;
        }
        const QVariant value = ForQml(m_resources->Lookup(key));
        if (m_tokens->value(key) != value) {
            m_tokens->insert(key, value);
        }
    }
    Q_EMIT ThemeChanged();
}

} // namespace quorin::ui::themes
