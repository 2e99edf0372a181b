/*
 * Turns a history record into JSON and back. Reading checks the values one after another and fills
 * a local record, which replaces the caller's only after the last check, so a refusal leaves the
 * caller's record as it was. The order of reading matters: the index is checked against the
 * copies, and the original against the new-document flag, so both must be read first.
 */
#include "app/Reader/HistoryRecord.h"

#include "app/Reader/StateJson.h"

#include <QDir>

#include <algorithm>

namespace lumivelle::reader {

using quorin::core::Json;

namespace {

const Json &Required(const Json &json, const char *key)
{
    const Json *value = StateJson::Member(json, key);
    if (value == nullptr) {
        StateJson::Refuse(key, "present");
    }
    return *value;
}

// A name that stays in the folder it is joined to: no separator, no "." or ".." and no hidden name.
bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

// Each part between slashes must be a plain name: "a//b" and "a/" fail on an empty part, "../a" on
// its leading dot.
bool IsInsideRelative(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\'))) {
        return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::all_of(parts.cbegin(), parts.cend(), IsPlainName);
}

QStringList ReadCopies(const Json &json)
{
    const Json &copies = Required(json, "copies");
    if (!copies.is_array()) {
        StateJson::Refuse("copies", "an array");
    }
    QStringList names;
    for (const Json &copy : copies) {
        // One bad name refuses the whole record; the type is tested first, so get runs on strings
        // only.
        if (!copy.is_string() || !IsPlainName(copy.get<QString>())) {
            StateJson::Refuse("copies", "plain file names");
        }
        names.append(copy.get<QString>());
    }
    return names;
}

} // namespace

void to_json(Json &json, const HistoryRecord &record)
{
    json = Json::object();
    json["original"] = record.Original;
    json["isNew"] = record.IsNew;
    json["protected"] = record.OpenedProtected;
    Json copies = Json::array();
    for (const QString &copy : record.Copies) {
        copies.push_back(copy);
    }
    json["copies"] = std::move(copies);
    json["index"] = record.Index;
}

void from_json(const Json &json, HistoryRecord &record)
{
    StateJson::RequireObject(json, "record");
    HistoryRecord read;
    Required(json, "original");
    StateJson::ReadString(json, "original", read.Original);
    StateJson::ReadBool(json, "isNew", read.IsNew);
    StateJson::ReadBool(json, "protected", read.OpenedProtected);
    read.Copies = ReadCopies(json);
    Required(json, "index");
    StateJson::ReadInt(json, "index", read.Index);
    // The index may equal the number of copies, since 0 stands for the opened file: with two
    // copies, 2 is valid and 3 is refused.
    if (read.Index < 0 || read.Index > read.Copies.size()) {
        StateJson::Refuse("index", "an entry of the history");
    }
    if (read.IsNew ? !IsInsideRelative(read.Original) : !QDir::isAbsolutePath(read.Original)) {
        StateJson::Refuse("original", read.IsNew ? "a path inside the folder" : "a full path");
    }
    record = std::move(read);
}

} // namespace lumivelle::reader
