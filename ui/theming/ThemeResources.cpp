/*
 * Wraps one ResourceDictionary and adds the state that decides which variant lookups use. Writes
 * go to the dictionary and then emit ResourcesChanged, while both variant setters pass through
 * SetVariant, which emits only if the resolved variant changes.
 */
#include "ui/theming/ThemeResources.h"

#include "ui/theming/ResourceDictionary.h"
#include "ui/theming/ThemeVariant.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPalette>

namespace quorin::ui::theming {

namespace {

// The QPointer does not own the instance and becomes null by itself when that object is destroyed.
QPointer<ThemeResources> &CurrentInstance()
{
    static QPointer<ThemeResources> current;
    return current;
}

// False without a QGuiApplication, so an instance constructed before the application starts out as
// light.
bool PaletteIsDark()
{
    // Qt 6.4 has no colour-scheme hint: the platform theme's window colour tells a dark desktop.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
        && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

ThemeResources::ThemeResources(QObject *parent)
    : QObject(parent)
    , m_resources(std::make_unique<ResourceDictionary>())
    , m_requested(&ThemeVariant::Default())
    , m_systemPrefersDark(PaletteIsDark())
{
}

// Defined here because the header only forward-declares ResourceDictionary, and unique_ptr needs
// the complete type to delete it.
ThemeResources::~ThemeResources() = default;

ThemeResources *ThemeResources::Current()
{
    return CurrentInstance().data();
}

void ThemeResources::SetCurrent(ThemeResources *resources)
{
    CurrentInstance() = resources;
}

void ThemeResources::AddStyles(std::shared_ptr<const ResourceDictionary> styles)
{
    m_resources->AddMerged(std::move(styles));
    Q_EMIT ResourcesChanged();
}

void ThemeResources::Set(const QString &key, const QVariant &value)
{
    m_resources->Set(key, value);
    Q_EMIT ResourcesChanged();
}

void ThemeResources::SetThemeDictionary(const ThemeVariant &variant, std::unique_ptr<ResourceDictionary> dictionary)
{
    m_resources->SetThemeDictionary(variant, std::move(dictionary));
    Q_EMIT ResourcesChanged();
}

void ThemeResources::SetRequestedVariant(const ThemeVariant &variant)
{
    SetVariant(&variant, m_systemPrefersDark);
}

void ThemeResources::SetSystemPrefersDark(bool value)
{
    SetVariant(m_requested, value);
}

void ThemeResources::SetVariant(const ThemeVariant *requested, bool systemPrefersDark)
{
    // Must be resolved before the members change. The reference stays usable because it refers to
    // the variant object, not to m_requested, which also means that a requested variant must
    // outlive its use here.
    const ThemeVariant &before = ActualVariant();
    m_requested = requested;
    m_systemPrefersDark = systemPrefersDark;
    // Compares addresses. With Nord requested, a change of the desktop's preference resolves to
    // the same object and emits nothing.
    if (&before != &ActualVariant()) {
        Q_EMIT ResourcesChanged();
    }
}

const ThemeVariant &ThemeResources::ActualVariant() const
{
    if (*m_requested == ThemeVariant::Default()) {
        return m_systemPrefersDark ? ThemeVariant::Dark() : ThemeVariant::Light();
    }
    return *m_requested;
}

QVariant ThemeResources::Lookup(const QString &key) const
{
    return m_resources->Lookup(key, &ActualVariant());
}

QVariant ThemeResources::LookupWithoutVariant(const QString &key) const
{
    return m_resources->Lookup(key, nullptr);
}

QStringList ThemeResources::AllKeys() const
{
    return m_resources->AllKeys();
}

} // namespace quorin::ui::theming
