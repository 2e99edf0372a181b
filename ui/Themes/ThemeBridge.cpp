#include "ui/Themes/ThemeBridge.h"

#include "ui/theming/DesignTokens.h"
#include "ui/theming/IconSet.h"
#include "ui/theming/IconTones.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QColor>
#include <QMarginsF>
#include <QQmlComponent>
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
    auto *bridge = new ThemeBridge(theming::ThemeResources::Current(), engine);
    // After the component that asked for the theme has been built: the tool tip reads the theme itself.
    QMetaObject::invokeMethod(
        engine, [engine] { InstallToolTip(*engine); }, Qt::QueuedConnection);
    return bridge;
}

void ThemeBridge::InstallToolTip(QQmlEngine &engine)
{
    // Qt Quick Controls keep the one tool tip that every attached ToolTip shows under this engine
    // property and build it from the platform's style on first use; one of ours put there first is used
    // instead. The tool tip tests check that this still holds.
    static const char *const sharedToolTip = "_q_QQuickToolTip";
    if (engine.property(sharedToolTip).isValid()) {
        return;
    }
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quorin/Themes/ToolTip.qml")));
    QObject *tip = component.create();
    if (tip == nullptr) {
        return; // the style's own tool tip is shown
    }
    tip->setParent(&engine);
    engine.setProperty(sharedToolTip, QVariant::fromValue(tip));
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
