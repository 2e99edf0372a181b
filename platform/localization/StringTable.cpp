/*
 * Turns "Strings.<culture>.json" documents into StringTable objects. Load takes the culture from
 * the file name and passes the bytes to ParseUtf8, which has ParseDocument build the JSON tree and
 * then converts each property into a plain or plural entry. The constructor settles repeated keys
 * and builds the index that Find uses. A malformed property makes the whole parse throw, so a
 * caller never receives a half-read table.
 */
#include "platform/localization/StringTable.h"

#include "platform/core/Errors.h"
#include "platform/core/Json.h"
#include "platform/core/LenientJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorin::localization {

using core::InvalidDataException;
using core::Json;

namespace {

const QString fileNamePrefix = QStringLiteral("Strings.");
const QString fileNameSuffix = QStringLiteral(".json");
constexpr int maxDepth = 64;

QString TableName(const QString &culture)
{
    return QStringLiteral("String table '%1'").arg(culture);
}

InvalidDataException KeyError(const QString &culture, const QString &what)
{
    return InvalidDataException(TableName(culture) + QStringLiteral(": ") + what);
}

// Line and column (both from 1) of a byte offset, for a translator looking for a typo.
InvalidDataException SyntaxError(const QString &culture, const QByteArray &json, std::size_t byte)
{
    const auto at = static_cast<qsizetype>(std::min<std::size_t>(byte, static_cast<std::size_t>(json.size())));
    const QByteArray before = json.left(at > 0 ? at - 1 : 0);
    const qsizetype line = before.count('\n') + 1;
    // On the first line lastIndexOf gives -1, which makes the line start 0, so the same formula
    // serves every line.
    const qsizetype column = before.size() - (before.lastIndexOf('\n') + 1) + 1;
    return InvalidDataException(
        QStringLiteral("%1 is not valid JSON (line %2, column %3).").arg(TableName(culture)).arg(line).arg(column));
}

Json ParseDocument(const QString &culture, const QByteArray &utf8)
{
    // The parser reads this buffer and SyntaxError measures in it too, so the reported offset
    // always belongs to the text it is applied to.
    const QByteArray json = core::BlankTrailingCommas(utf8);
    // nlohmann builds without recursion, but a table has no reason to nest deeply, and the limit keeps
    // a hostile document from costing memory and time out of all proportion.
    const auto limitDepth = [&culture](int depth, Json::parse_event_t event, Json &) {
        // The outermost container opens at depth 0, so 64 nested levels pass and the 65th, opening
        // at depth 64, throws before it is built.
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) {
            throw InvalidDataException(
                QStringLiteral("%1 is nested deeper than %2 levels.").arg(TableName(culture)).arg(maxDepth));
        }
        // Returning false would make nlohmann silently drop the value instead of keeping it.
        return true;
    };
    try {
        // The two flags turn on exceptions, which the handler below relies on, and the skipping of
        // comments.
        return Json::parse(json.cbegin(), json.cend(), limitDepth, true, true);
    } catch (const Json::parse_error &error) {
        throw SyntaxError(culture, json, error.byte);
    }
}

std::vector<PluralForm> ParsePluralForms(const QString &culture, const QString &key, const Json &object)
{
    std::vector<PluralForm> forms;
    for (const auto &[name, value] : object.items()) {
        const QString formName = QString::fromStdString(name);
        const std::optional<PluralCategory> category = ParsePluralCategory(formName);
        // One unknown category or non-text value rejects the table, so a misspelt form name is
        // reported with its key rather than ignored.
        if (!category || !value.is_string()) {
            throw KeyError(culture, QStringLiteral("key '%1' has invalid plural form '%2'.").arg(key, formName));
        }
        PluralForm form{*category, value.get<QString>()};
        const auto same = std::find_if(forms.begin(), forms.end(),
                                       [&form](const PluralForm &f) { return f.Category == form.Category; });
        if (same != forms.end()) {
            *same = std::move(form); // "one" and "ONE" are one form: the later one wins in place
        } else {
            forms.push_back(std::move(form));
        }
    }
    // Other is mandatory because plural lookup falls back to it when a form is missing. An empty
    // object fails here too.
    const bool hasOther = std::any_of(forms.begin(), forms.end(),
                                      [](const PluralForm &f) { return f.Category == PluralCategory::Other; });
    if (!hasOther) {
        throw KeyError(culture, QStringLiteral("plural key '%1' must define 'other'.").arg(key));
    }
    return forms;
}

} // namespace

QString StringResourceFolder(const QString &library)
{
    return QStringLiteral(":/strings/") + library;
}

StringTable::StringTable(QString culture, std::vector<Entry> entries, bool isReviewed)
    : m_culture(std::move(culture))
    , m_isReviewed(isReviewed)
{
    // Entries given as a, b, a end up as a, b, with a at position 0 holding the second value.
    // m_index must keep pointing at the right positions, so entries are only appended or
    // overwritten in place, never removed or reordered.
    m_entries.reserve(entries.size());
    for (Entry &entry : entries) {
        const auto known = m_index.constFind(entry.Key);
        if (known != m_index.cend()) {
            m_entries[*known].Value = std::move(entry.Value);
            continue;
        }
        // The key is copied into the index before the entry is moved away, and the size before the
        // append is the position the entry will take.
        m_index.insert(entry.Key, m_entries.size());
        m_entries.push_back(std::move(entry));
    }
}

StringTable StringTable::Parse(const QString &culture, const QString &json)
{
    return ParseUtf8(culture, json.toUtf8());
}

StringTable StringTable::ParseUtf8(const QString &culture, const QByteArray &json)
{
    const Json document = ParseDocument(culture, json);
    if (!document.is_object()) {
        throw InvalidDataException(TableName(culture) + QStringLiteral(" must be a JSON object."));
    }
    bool reviewed = true;
    std::vector<Entry> entries;
    for (const auto &[name, value] : document.items()) {
        const QString key = QString::fromStdString(name);
        // This test has to come before the general "$" test, which would skip the flag as a note.
        // Only a literal false clears it; the text "false" or the number 0 leaves the table
        // reviewed.
        if (key == QLatin1String("$reviewed")) {
            reviewed = !(value.is_boolean() && !value.get<bool>());
        } else if (key.startsWith(QLatin1Char('$'))) {
            // Skipping before the type checks lets a note hold any JSON value, even a list, which
            // would be an error under an ordinary key.
            continue; // "$comment" and other notes for translators
        } else if (value.is_object()) {
            entries.push_back({key, LocalizedEntry::Plural(ParsePluralForms(culture, key, value))});
        } else if (value.is_string()) {
            entries.push_back({key, LocalizedEntry::Plain(value.get<QString>())});
        } else {
            throw KeyError(culture, QStringLiteral("key '%1' must be a string or plural object.").arg(key));
        }
    }
    return StringTable(culture, std::move(entries), reviewed);
}

StringTable StringTable::Load(const QString &path)
{
    // The name is checked before the file is opened, so a wrongly named path throws
    // ArgumentException whether or not it exists.
    const std::optional<QString> culture = CultureOfFileName(QFileInfo(path).fileName());
    if (!culture) {
        throw core::ArgumentException(QStringLiteral("A string table must be named Strings.<culture>.json."),
                                      QStringLiteral("path"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::IOException(QStringLiteral("Could not read the string table %1.").arg(path));
    }
    // nlohmann skips a UTF-8 byte-order mark itself.
    return ParseUtf8(*culture, file.readAll());
}

std::optional<QString> StringTable::CultureOfFileName(const QString &fileName)
{
    // For "Strings.de.json" this is 15 - 8 - 5 = 2, which selects "de". The length test is needed
    // as well as the prefix and suffix tests: "Strings.json" passes both of those by sharing its
    // dot, but has length -1 here.
    const qsizetype cultureLength = fileName.size() - fileNamePrefix.size() - fileNameSuffix.size();
    if (cultureLength <= 0 || !fileName.startsWith(fileNamePrefix) || !fileName.endsWith(fileNameSuffix)) {
        return std::nullopt;
    }
    return fileName.mid(fileNamePrefix.size(), cultureLength);
}

QStringList StringTable::EmbeddedTables(const QString &resourceFolder)
{
    const QDir folder(resourceFolder);
    // An empty path needs its own test because QDir takes it as the working directory, which would
    // normally exist.
    if (resourceFolder.isEmpty() || !folder.exists()) {
        throw core::ArgumentException(QStringLiteral("No embedded resources are found under %1.").arg(resourceFolder),
                                      QStringLiteral("resourceFolder"));
    }
    QStringList paths;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        // Files with other names are passed over, so a folder that exists but holds no tables
        // gives an empty list rather than an exception.
        if (CultureOfFileName(name)) {
            paths.append(folder.filePath(name));
        }
    }
    return paths;
}

const LocalizedEntry *StringTable::Find(const QString &key) const
{
    const auto at = m_index.constFind(key);
    // The pointer leads into m_entries itself and stays good because nothing changes the vector
    // after construction.
    return at == m_index.cend() ? nullptr : &m_entries[*at].Value;
}

} // namespace quorin::localization
