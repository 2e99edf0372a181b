/*
 * Redaction is a chain of regular-expression passes, each working on the text the previous one
 * produced, followed by a plain replacement of the home folder. The expressions are function-local
 * statics, built on first use from patterns that TranslatePattern has first rewritten for PCRE2.
 * ReplaceAll does the substitution for every pass, and Masked builds the replacement where part of
 * the match must stay readable. Because later passes see earlier output, the order of the passes
 * is part of the behaviour.
 */
#include "platform/core/diagnostics/SensitiveDataRedactor.h"

#include "platform/core/diagnostics/SensitiveDataRedactor_p.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

namespace quorin::core::diagnostics::SensitiveDataRedactor {

namespace {

// The class bodies that stand for \s and for a word character.
const QString whiteSpaceClass = QStringLiteral(R"(\f\n\r\t\v\x{85}\p{Z})");
// Unlike the white-space body above, this one carries its own brackets, because it is used as a
// complete class inside lookarounds.
const QString wordClass = QStringLiteral(R"([\p{L}\p{Mn}\p{Nd}\p{Pc}\x{200C}\x{200D}])");

QRegularExpression Compile(const QString &pattern, bool ignoreCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (ignoreCase) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    QRegularExpression regex(TranslatePattern(pattern), options);
    Q_ASSERT(regex.isValid());
    regex.optimize();
    return regex;
}

// The name group also takes in the separator, and the value runs to the end of the line because
// cookies hold several parts: "Cookie: a=1; b=2" becomes "Cookie: [REDACTED]".
const QRegularExpression &AuthHeaderRegex()
{
    static const QRegularExpression regex = Compile(
        QStringLiteral(R"((?<name>(?:authorization|proxy-authorization|x-api-key|api-key|cookie|set-cookie))"
                       R"(\s*[:=]\s*)[^\r\n]+)"),
        true);
    return regex;
}

const QRegularExpression &BearerRegex()
{
    static const QRegularExpression regex = Compile(QStringLiteral(R"(Bearer\s+[A-Za-z0-9\-._~+/]+=*)"), true);
    return regex;
}

// The optional quotes belong to the kept groups, so JSON keeps its shape: "token": "abc" becomes
// "token": "[REDACTED]". The underscore counts as a word character, so \b does not hold before
// "token" in "access_token", which therefore needs its own alternative.
const QRegularExpression &KeyValueSecretRegex()
{
    static const QRegularExpression regex = Compile(
        QStringLiteral(R"((?<key>\b(?:password|passwd|pwd|secret|token|access_token|refresh_token|api_key|apikey)"
                       R"(|client_secret)\b"?)(?<sep>\s*[:=]\s*"?)[^\s"&,;}]+)"),
        true);
    return regex;
}

const QRegularExpression &UrlCredentialsRegex()
{
    static const QRegularExpression regex = Compile(QStringLiteral(R"(://[^/\s:@]+:[^/\s@]+@)"), false);
    return regex;
}

const QRegularExpression &EmailRegex()
{
    static const QRegularExpression regex =
        Compile(QStringLiteral(R"(\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}\b)"), false);
    return regex;
}

// Read once: the home folder does not change while the program runs.
const std::optional<QString> &UserProfile()
{
    static const std::optional<QString> profile = [] {
        const QString home = QDir::homePath();
        return home.isEmpty() ? std::nullopt : std::optional<QString>(home);
    }();
    return profile;
}

// The callback's result is inserted literally, with no \1 style references. Inserted text is not
// searched again within the same pass.
QString ReplaceAll(const QString &text, const QRegularExpression &regex,
                   const std::function<QString(const QRegularExpressionMatch &)> &replacement)
{
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = regex.globalMatch(text);
    if (!matches.hasNext()) {
        return text;
    }
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += replacement(match);
        copied = match.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString Masked(const QRegularExpressionMatch &match, std::initializer_list<const char *> keptGroups)
{
    QString out;
    for (const char *group : keptGroups) {
        out += match.captured(QLatin1String(group));
    }
    return out + QLatin1String(Mask);
}

} // namespace

QString TranslatePattern(const QString &pattern)
{
    // The negative lookarounds also succeed at the ends of the text, so a word there still has a
    // boundary.
    const QString boundary = QStringLiteral("(?:(?<=%1)(?!%1)|(?<!%1)(?=%1))").arg(wordClass);
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // Consuming the escape as a pair keeps an escaped backslash followed by "s" from being
            // read as \s, and an escaped bracket from opening or closing a class.
            const QChar next = pattern[++i];
            if (next == QLatin1Char('s')) {
                // Inside a class the bare body is spliced in, so [^\s:@] stays a single negated
                // class.
                out += inClass ? whiteSpaceClass : QLatin1Char('[') + whiteSpaceClass + QLatin1Char(']');
            } else if (next == QLatin1Char('b') && !inClass) {
                out += boundary;
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (c == QLatin1Char('[') && !inClass) {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" is a literal member, not the end of the class.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('^')) {
                out += pattern[++i];
            }
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char(']')) {
                out += pattern[++i];
            }
            continue;
        }
        if (c == QLatin1Char(']') && inClass) {
            inClass = false;
        }
        out += c;
    }
    return out;
}

QString RedactWithProfile(const QString &text, const std::optional<QString> &userProfile)
{
    if (text.isEmpty()) {
        return {};
    }
    QString out = ReplaceAll(text, AuthHeaderRegex(), [](const auto &m) { return Masked(m, {"name"}); });
    // This must precede the key-value pass: in "token=Bearer abc" that pass would mask just
    // "Bearer", and "abc" would no longer be recognised.
    out = ReplaceAll(out, BearerRegex(), [](const auto &) { return QStringLiteral("Bearer ") + QLatin1String(Mask); });
    out = ReplaceAll(out, KeyValueSecretRegex(), [](const auto &m) { return Masked(m, {"key", "sep"}); });
    out = ReplaceAll(out, UrlCredentialsRegex(),
                     [](const auto &) { return QStringLiteral("://") + QLatin1String(Mask) + QLatin1Char('@'); });
    out = ReplaceAll(out, EmailRegex(), [](const auto &) { return QStringLiteral("[EMAIL]"); });
    // A bare root such as "/" would turn every path into nonsense, so short folders are left alone.
    if (userProfile && userProfile->size() >= 4) {
        out.replace(*userProfile, QStringLiteral("~"), Qt::CaseInsensitive);
    }
    return out;
}

QString Redact(const QString &text)
{
    return RedactWithProfile(text, UserProfile());
}

} // namespace quorin::core::diagnostics::SensitiveDataRedactor
