/*
 * Turns a culture name into its fallback list by parsing the subtags into Qt locale enums and
 * writing them back as codes, which normalizes case and separators. ParseName checks language,
 * optional script and optional territory in that order. CultureChain then derives a script from
 * the territory if none was given and lists the names down to the bare language.
 */
#include "platform/localization/CultureChain.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace quorin::localization {

namespace {

struct Subtags {
    QLocale::Language Language = QLocale::AnyLanguage;
    QLocale::Script Script = QLocale::AnyScript;
    QLocale::Territory Territory = QLocale::AnyTerritory;
};

bool IsLetters(QStringView text, qsizetype low, qsizetype high)
{
    if (text.size() < low || text.size() > high) {
        return false;
    }
    // QChar::isLetter accepts letters of every alphabet; the 0x80 bound narrows that to ASCII.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

bool IsDigits(QStringView text, qsizetype length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

std::optional<Subtags> ParseName(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList parts = name.split(separators);
    // Splitting an empty name still yields one empty part, so at(0) is valid and the length check
    // rejects it.
    if (!IsLetters(parts.at(0), 2, 3)) {
        return std::nullopt;
    }
    Subtags tags;
    tags.Language = QLocale::codeToLanguage(parts.at(0).toLower());
    if (tags.Language == QLocale::AnyLanguage || tags.Language == QLocale::C) {
        return std::nullopt;
    }
    // Advances only past a script, so the territory is read from part 1 in "de-CH" and from part 2
    // in "zh-Hant-TW".
    qsizetype next = 1;
    if (next < parts.size() && IsLetters(parts.at(next), 4, 4)) {
        tags.Script = QLocale::codeToScript(parts.at(next++));
        if (tags.Script == QLocale::AnyScript) {
            return std::nullopt;
        }
    }
    // A part of any other shape is ignored rather than rejected: "de-1996" parses as plain de.
    if (next < parts.size() && (IsLetters(parts.at(next), 2, 2) || IsDigits(parts.at(next), 3))) {
        tags.Territory = QLocale::codeToTerritory(parts.at(next).toUpper());
        if (tags.Territory == QLocale::AnyTerritory) {
            return std::nullopt;
        }
    }
    return tags;
}

QString Join(const QStringList &subtags)
{
    return subtags.join(QLatin1Char('-'));
}

} // namespace

std::optional<QStringList> CultureChain(const QString &name)
{
    const std::optional<Subtags> tags = ParseName(name);
    if (!tags) {
        return std::nullopt;
    }
    const QString language = QLocale::languageToCode(tags->Language);
    const QString territory =
        tags->Territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(tags->Territory);
    QLocale::Script script = tags->Script;
    // Without a territory no script is derived, so "zh" gives only zh.
    if (script == QLocale::AnyScript && !territory.isEmpty()) {
        script = QLocale(tags->Language, tags->Territory).script();
    }
    const QString scriptCode = script == QLocale::AnyScript ? QString() : QLocale::scriptToCode(script);

    QStringList chain;
    if (!territory.isEmpty()) {
        QStringList full{language};
        // Only a script the caller wrote goes into the full name: "zh-Hant-TW" starts with
        // zh-Hant-TW, "zh-TW" with zh-TW, and both continue with zh-Hant, zh.
        if (tags->Script != QLocale::AnyScript) {
            full.append(scriptCode);
        }
        full.append(territory);
        chain.append(Join(full));
    }
    if (!scriptCode.isEmpty()) {
        chain.append(Join({language, scriptCode}));
    }
    chain.append(language);
    return chain;
}

} // namespace quorin::localization
