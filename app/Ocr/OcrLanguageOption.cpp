#include "app/Ocr/OcrLanguageOption.h"

#include "platform/localization/Localizer.h"

#include <QLocale>

namespace lumivelle {

namespace {

const QString VerticalSuffix = QStringLiteral("_vert");
const QString SimplifiedChinese = QStringLiteral("chi_sim");
const QString TraditionalChinese = QStringLiteral("chi_tra");

struct CodeParts {
    QString Base;
    QString Variant; // empty: none
    bool Vertical = false;
};

// "chi_tra_vert" is Chinese in traditional script, written vertically; "deu_latf" German in the Latf
// (Fraktur) variant. The two Chinese codes are whole languages, not a base with a variant.
CodeParts Split(const QString &code)
{
    CodeParts parts {code, QString(), code.size() >= 5 && code.endsWith(VerticalSuffix)};
    if (parts.Vertical) {
        parts.Base.chop(VerticalSuffix.size());
    }
    if (parts.Base.size() > 4 && parts.Base[3] == u'_' && parts.Base != SimplifiedChinese
        && parts.Base != TraditionalChinese) {
        parts.Variant = parts.Base.mid(4, 1).toUpper() + parts.Base.mid(5);
        parts.Base.truncate(3);
    }
    return parts;
}

// The language name of a base code, or nothing when no language has that ISO 639-2/T code. Qt knows
// language names in English only, so that is the language they are shown in.
std::optional<QString> LanguageName(const QString &base)
{
    if (base == SimplifiedChinese || base == TraditionalChinese) {
        const QLocale::Script script
            = base == SimplifiedChinese ? QLocale::SimplifiedHanScript : QLocale::TraditionalHanScript;
        return QStringLiteral("%1 (%2)").arg(
            QLocale::languageToString(QLocale::Chinese), QLocale::scriptToString(script));
    }
    if (base.isEmpty() || base != base.toLower()) {
        return std::nullopt;
    }
    const QLocale::Language language = QLocale::codeToLanguage(base, QLocale::ISO639Part2T);
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return std::nullopt;
    }
    return QLocale::languageToString(language);
}

} // namespace

OcrLanguageOption::OcrLanguageOption(QString code, QString name, QObject *parent)
    : QObject(parent)
    , m_code(std::move(code))
    , m_name(std::move(name))
{ }

void OcrLanguageOption::SetIsSelected(bool value)
{
    if (m_isSelected == value) {
        return;
    }
    m_isSelected = value;
    Q_EMIT IsSelectedChanged();
}

QString OcrLanguageOption::NameOf(const QString &code)
{
    const CodeParts parts = Split(code);
    QString name = LanguageName(parts.Base).value_or(code);
    if (!parts.Variant.isEmpty() && name != code) {
        name += QStringLiteral(" (%1)").arg(parts.Variant);
    }
    if (parts.Vertical) {
        return quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.ocr.vertical"), {name});
    }
    return name;
}

std::optional<QString> OcrLanguageOption::CodeForCulture(const QString &culture)
{
    const QString language = culture.section(u'-', 0, 0);
    if (language == QLatin1String("en")) {
        return QStringLiteral("eng");
    }
    if (language == QLatin1String("zh")) {
        return SimplifiedChinese;
    }
    // A culture is named by the two-letter code of its language, or the three-letter one when the
    // language has no two-letter code; names are compared exactly, so "DE" is no culture.
    QLocale::Language found = QLocale::AnyLanguage;
    if (language.size() == 2 && language == language.toLower()) {
        found = QLocale::codeToLanguage(language, QLocale::ISO639Part1);
    } else if (language.size() == 3 && language == language.toLower()) {
        found = QLocale::codeToLanguage(language, QLocale::ISO639Part3);
        if (!QLocale::languageToCode(found, QLocale::ISO639Part1).isEmpty()) {
            found = QLocale::AnyLanguage;
        }
    }
    if (found == QLocale::AnyLanguage || found == QLocale::C) {
        return std::nullopt;
    }
    const QString code = QLocale::languageToCode(found, QLocale::ISO639Part2T);
    return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
}

} // namespace lumivelle
