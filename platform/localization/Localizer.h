#pragma once

#include "platform/localization/LocalizedEntry.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace quorin::localization {

class StringTable;

// Merges the string tables of every library, holds the current culture and turns keys into text.
// Lookup falls back from the current culture to its language and then to English; a key missing
// everywhere shows as "⟦key⟧" so that it is noticed, never as an empty label.
//
// Threading: the tables are filled at start-up and the culture is switched on the UI thread. Lookups
// from other threads take no lock, so they must not overlap AddTables or SetCulture. Signals are
// emitted on the thread that made the change.
class Localizer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cultureName READ CultureName NOTIFY CultureNameChanged)
    Q_PROPERTY(bool isRightToLeft READ IsRightToLeft NOTIFY IsRightToLeftChanged)
    Q_PROPERTY(QStringList availableCultures READ AvailableCultures NOTIFY AvailableCulturesChanged)

public:
    static constexpr QStringView FallbackCulture = u"en";
    static constexpr QStringView PseudoCulture = u"qps-ploc";

    // Starts with the culture "en" and no tables.
    explicit Localizer(QObject *parent = nullptr);

    // The process-wide instance the views bind to, created on first use. It lives until the process ends.
    [[nodiscard]] static Localizer &Current();

    [[nodiscard]] QString CultureName() const { return m_cultureName; }
    // Numbers and dates follow the current culture; the pseudo culture formats as en-US.
    [[nodiscard]] QLocale FormatCulture() const;
    [[nodiscard]] bool IsRightToLeft() const;
    // The cultures that have tables, sorted ordinally, as first spelled by their tables.
    [[nodiscard]] QStringList AvailableCultures() const;
    // False when some table added for the culture (any letter case) was marked unreviewed.
    [[nodiscard]] bool IsReviewed(const QString &culture) const;

    // Merges tables in order: a later table's text replaces an earlier one's for the same culture and
    // key, and keys never disappear. Emits the change signals once at the end.
    void AddTables(const std::vector<StringTable> &tables);
    // Reads and merges the tables of one library's resource folder (see StringResourceFolder), one at a
    // time. When a table is malformed the exception propagates: the tables merged before it stay merged
    // and no signal is emitted.
    void AddResources(const QString &resourceFolder);

    // Switches to the culture that best serves the given name: the name itself, then its parents
    // (de-CH -> de, zh-CN -> zh-Hans -> zh), the first with a table; "en" when none has one or the name is
    // unknown. A blank name means the system's user-interface language; "qps-ploc" in any case selects
    // the pseudo culture. Also makes the formatting culture Qt's default locale (QLocale()), which never
    // touches the C library's locale. Emits the change signals only when the culture name changes.
    void SetCulture(const QString &culture);

    // The text of a key in the current culture, or "⟦key⟧".
    [[nodiscard]] QString Get(const QString &key) const;
    [[nodiscard]] QString operator[](const QString &key) const { return Get(key); }
    // Get(key) with composite placeholders ("{0}", "{1:N2}") filled in the formatting culture.
    // Throws FormatException for a placeholder without an argument.
    [[nodiscard]] QString Format(const QString &key, const QVariantList &args) const;
    // The form of a plural text that the current culture's rule picks for count, with the count as {0}
    // and args as {1}, {2}, …; a missing form falls back to Other, a plain text serves every count.
    [[nodiscard]] QString Plural(const QString &key, qint64 count, const QVariantList &args = {}) const;
    // Whether the English table knows the key (other cultures are not consulted).
    [[nodiscard]] bool HasKey(const QString &key) const;

Q_SIGNALS:
    // Every text may have changed: bindings to Get() must be evaluated again.
    void TextsChanged();
    void CultureNameChanged();
    void IsRightToLeftChanged();
    void AvailableCulturesChanged();

private:
    struct CultureTexts {
        QString Name; // as first spelled by a table
        QHash<QString, LocalizedEntry> Entries;
    };

    void Merge(const StringTable &table);
    void RaiseAll();
    [[nodiscard]] bool IsPseudo() const;
    [[nodiscard]] QString Resolve(const QString &culture) const;
    [[nodiscard]] const CultureTexts *TextsOf(const QString &culture) const;
    [[nodiscard]] const LocalizedEntry *FindIn(const QString &culture, const QString &key) const;
    [[nodiscard]] const LocalizedEntry *Find(const QString &key) const;
    [[nodiscard]] QString ShownText(QString text) const;

    QHash<QString, CultureTexts> m_tables; // keyed by the lower-cased culture name
    QSet<QString> m_unreviewed;            // lower-cased culture names
    QString m_cultureName;
};

// The current localizer's text for key, for the call sites that name their keys as literals.
[[nodiscard]] inline QString Text(const char *key)
{
    return Localizer::Current().Get(QString::fromLatin1(key));
}

} // namespace quorin::localization
