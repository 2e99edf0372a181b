#include "platform/localization/Localizer.h"

#include "platform/core/Formatting.h"
#include "platform/localization/CultureChain.h"
#include "platform/localization/PluralRules.h"
#include "platform/localization/PseudoLocalizer.h"
#include "platform/localization/StringTable.h"

#include <algorithm>

namespace quorin::localization {

namespace {

QString MissingKeyText(const QString &key)
{
    return QString(QChar(0x27E6)) + key + QChar(0x27E7);
}

// The user-interface language of the desktop session, as a culture name.
QString SystemCultureName()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    return languages.isEmpty() ? system.name() : languages.first();
}

} // namespace

Localizer::Localizer(QObject *parent)
    : QObject(parent)
    , m_cultureName(FallbackCulture.toString())
{
}

Localizer &Localizer::Current()
{
    static Localizer instance;
    return instance;
}

QLocale Localizer::FormatCulture() const
{
    QLocale culture = IsPseudo() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(m_cultureName);
    // A plain "{0}" shows a count as 1234; only formats that ask for grouping ("N0", "#,##0") group digits.
    culture.setNumberOptions(QLocale::OmitGroupSeparator);
    return culture;
}

bool Localizer::IsRightToLeft() const
{
    return !IsPseudo() && FormatCulture().textDirection() == Qt::RightToLeft;
}

QStringList Localizer::AvailableCultures() const
{
    QStringList names;
    names.reserve(m_tables.size());
    for (const CultureTexts &texts : m_tables) {
        names.append(texts.Name);
    }
    std::sort(names.begin(), names.end()); // QString's operator< compares UTF-16 units: ordinal
    return names;
}

bool Localizer::IsReviewed(const QString &culture) const
{
    return !m_unreviewed.contains(culture.toLower());
}

void Localizer::AddTables(const std::vector<StringTable> &tables)
{
    for (const StringTable &table : tables) {
        Merge(table);
    }
    RaiseAll();
}

void Localizer::AddResources(const QString &resourceFolder)
{
    for (const QString &path : StringTable::EmbeddedTables(resourceFolder)) {
        Merge(StringTable::Load(path));
    }
    RaiseAll();
}

void Localizer::Merge(const StringTable &table)
{
    const QString id = table.Culture().toLower();
    if (!table.IsReviewed()) {
        m_unreviewed.insert(id); // a later reviewed table of the culture does not clear this
    }
    auto texts = m_tables.find(id);
    if (texts == m_tables.end()) {
        texts = m_tables.insert(id, CultureTexts{table.Culture(), {}});
    }
    for (const StringTable::Entry &entry : table.Entries()) {
        texts->Entries.insert(entry.Key, entry.Value);
    }
}

void Localizer::SetCulture(const QString &culture)
{
    const QString resolved = Resolve(culture);
    if (resolved == m_cultureName) {
        return;
    }
    m_cultureName = resolved;
    // Qt's default locale is what QLocale() and QML's number and date formatting use; the C library's
    // locale stays as it was, so files, PDF content and logs keep their invariant formats.
    QLocale::setDefault(FormatCulture());
    RaiseAll();
}

QString Localizer::Resolve(const QString &culture) const
{
    if (culture.compare(PseudoCulture, Qt::CaseInsensitive) == 0) {
        return PseudoCulture.toString();
    }
    const QString name = culture.trimmed();
    const std::optional<QStringList> chain = CultureChain(name.isEmpty() ? SystemCultureName() : name);
    if (chain) {
        for (const QString &candidate : *chain) {
            if (TextsOf(candidate)) {
                return candidate;
            }
        }
    }
    return FallbackCulture.toString();
}

void Localizer::RaiseAll()
{
    Q_EMIT TextsChanged();
    Q_EMIT CultureNameChanged();
    Q_EMIT IsRightToLeftChanged();
    Q_EMIT AvailableCulturesChanged();
}

bool Localizer::IsPseudo() const
{
    return m_cultureName == PseudoCulture;
}

const Localizer::CultureTexts *Localizer::TextsOf(const QString &culture) const
{
    const auto texts = m_tables.constFind(culture.toLower());
    return texts == m_tables.cend() ? nullptr : &*texts;
}

const LocalizedEntry *Localizer::FindIn(const QString &culture, const QString &key) const
{
    const CultureTexts *texts = TextsOf(culture);
    if (!texts) {
        return nullptr;
    }
    const auto entry = texts->Entries.constFind(key);
    return entry == texts->Entries.cend() ? nullptr : &*entry;
}

// The current culture, then its language, then English. The pseudo culture reads the English texts.
const LocalizedEntry *Localizer::Find(const QString &key) const
{
    const QString culture = IsPseudo() ? FallbackCulture.toString() : m_cultureName;
    if (const LocalizedEntry *entry = FindIn(culture, key)) {
        return entry;
    }
    const QString language = culture.section(QLatin1Char('-'), 0, 0);
    if (language.compare(culture, Qt::CaseInsensitive) != 0) {
        if (const LocalizedEntry *entry = FindIn(language, key)) {
            return entry;
        }
    }
    return FindIn(FallbackCulture.toString(), key);
}

QString Localizer::ShownText(QString text) const
{
    return IsPseudo() ? PseudoLocalizer::Transform(text) : text;
}

QString Localizer::Get(const QString &key) const
{
    const LocalizedEntry *entry = Find(key);
    return ShownText(entry ? entry->Primary() : MissingKeyText(key));
}

QString Localizer::Format(const QString &key, const QVariantList &args) const
{
    return core::Format::Composite(Get(key), args, FormatCulture());
}

QString Localizer::Plural(const QString &key, qint64 count, const QVariantList &args) const
{
    // The current culture's rule picks the form even when the entry came from a fallback table; a form
    // that table lacks falls back to Other.
    const LocalizedEntry *entry = Find(key);
    QString pattern;
    if (!entry) {
        pattern = MissingKeyText(key);
    } else if (entry->PluralForms()) {
        const PluralCategory category = PluralRules::GetCategory(m_cultureName, count);
        pattern = entry->Form(category).value_or(entry->Primary());
    } else {
        pattern = entry->Primary();
    }
    QVariantList all{count};
    all.append(args);
    return core::Format::Composite(ShownText(pattern), all, FormatCulture());
}

bool Localizer::HasKey(const QString &key) const
{
    return FindIn(FallbackCulture.toString(), key) != nullptr;
}

} // namespace quorin::localization
