/*
 * Finds pictures in a PDF that hold the same data and equal dictionaries, and writes a qpdf update
 * that points references at one copy. Prepare drives the work: qpdf dumps the objects as JSON with
 * stream data in separate files, each picture gets a fingerprint of its data, and rounds of
 * grouping fill a MergeMap. That map is the shared state: Canonical reads dictionaries through it,
 * so one round's merges can make further pictures equal in the next, and Rewrite applies it to the
 * objects that hold references. MayHaveDuplicates is a separate, cheaper test that needs neither
 * qpdf nor a working folder.
 */
#include "engine/security/PdfImageDedupe.h"

#include "engine/PdfException.h"
#include "engine/native/Qpdf.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace quorin::pdfengine::PdfImageDedupe {

namespace {

using core::Json;

// Object keys in the dump read "obj:12 0 R". Without the prefix the key is the same text that a
// reference has inside a value, so map keys and string values compare directly.
const std::string ObjectPrefix = "obj:";

// Dict points into the parsed dump, so that Json must stay alive and unchanged while pictures are
// in use; Prepare keeps it as a const local for this.
struct Picture {
    std::string Reference;
    std::string Fingerprint;
    const Json *Dict = nullptr;
};

// In qpdf's JSON, names start with "/" and strings carry a "u:" or "b:" prefix, so text of the
// form "12 0 R" can only be a reference.
bool IsReference(const std::string &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+ \\d+ R$"));
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

void OpenForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::IOException(
            QStringLiteral("Could not read %1: %2").arg(QFileInfo(file.fileName()).fileName(), file.errorString()));
    }
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    OpenForReading(file);
    return file.readAll();
}

void WriteAll(const QString &path, const std::string &text)
{
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so a working folder that still
    // holds an update from an earlier run gives an IOException. A short write counts as a failure
    // too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        throw core::IOException(
            QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    }
}

void ThrowIfStopped(std::stop_token stop)
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
}

// Stream data goes to files in workDir whose names start with "s", which keeps the JSON small and
// lets each picture be hashed from its own file. Warnings are accepted, but a success code without
// a dump file is still an error.
void Dump(const QString &input, const QString &workDir, const QString &dump)
{
    const native::QpdfResult result = native::Qpdf::Run(
        {QStringLiteral("qpdf"), input, QStringLiteral("--json-output"), QStringLiteral("--json-stream-data=file"),
            QStringLiteral("--json-stream-prefix=") + QDir(workDir).filePath(QStringLiteral("s")), dump});
    if ((result.Code != native::Qpdf::Success && result.Code != native::Qpdf::Warnings) || !QFileInfo::exists(dump)) {
        throw PdfException(PdfError::Unknown,
            result.Messages.isEmpty() ? QStringLiteral("The document could not be read.") : result.Messages);
    }
}

Json Parse(const QByteArray &text)
{
    // The parser itself keeps no recursion, but a deeper dump than any real file is refused.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json &) {
        if (depth > MaxJsonDepth) {
            throw core::InvalidDataException(QStringLiteral("The document's structure is nested too deeply."));
        }
        return true;
    };
    return Json::parse(text.begin(), text.end(), limitDepth);
}

// Returns a pointer into value, or nullptr when the object is not a stream, has no dictionary or
// is not an image.
const Json *PictureDict(const Json &value)
{
    const auto stream = value.find("stream");
    if (stream == value.end() || !stream->is_object()) {
        return nullptr;
    }
    const auto dict = stream->find("dict");
    if (dict == stream->end() || !dict->is_object()) {
        return nullptr;
    }
    const auto subtype = dict->find("/Subtype");
    const bool image = subtype != dict->end() && subtype->is_string() && subtype->get<std::string>() == "/Image";
    return image ? &*dict : nullptr;
}

// "empty" stands for a stream without a data file. It cannot equal a real fingerprint, which is 64
// hexadecimal digits, so such pictures group only among themselves.
std::string DataFingerprint(const Json &stream)
{
    const auto file = stream.find("datafile");
    if (file == stream.end() || !file->is_string()) {
        return "empty";
    }
    const QString path = QString::fromStdString(file->get<std::string>());
    return QFileInfo::exists(path) ? Fingerprint(path).toStdString() : "empty";
}

std::vector<Picture> CollectPictures(const Json &objects)
{
    std::vector<Picture> pictures;
    for (const auto &[key, value] : objects.items()) {
        if (!key.starts_with(ObjectPrefix) || !value.is_object()) {
            continue;
        }
        if (const Json *dict = PictureDict(value)) {
            pictures.push_back({.Reference = key.substr(ObjectPrefix.size()),
                .Fingerprint = DataFingerprint(value.at("stream")),
                .Dict = dict});
        }
    }
    return pictures;
}

// One round of grouping; returns whether it merged anything.
bool GroupRound(const std::vector<Picture> &pictures, MergeMap &map)
{
    // Suppose pictures 5 and 8 have equal data and soft masks 6 and 9, which are equal too. Round
    // one maps "9 0 R" to "6 0 R", while 5 and 8 still differ in /SMask. In round two both masks
    // read "6 0 R", so 8 is mapped to 5. Round three finds nothing and ends the loop in Prepare.
    std::map<std::string, std::string> firstOfGroup;
    // New merges are collected apart from map, so every text in a round is built with the same
    // map. Adding them at once would make texts from before and after an addition incomparable.
    MergeMap found;
    for (const Picture &picture : pictures) {
        if (map.contains(picture.Reference)) {
            continue;
        }
        // The fingerprint never contains "|", so the boundary between data and dictionary is
        // unambiguous.
        const std::string group = picture.Fingerprint + "|" + Canonical(*picture.Dict, map);
        const auto [first, isNew] = firstOfGroup.try_emplace(group, picture.Reference);
        if (!isNew) {
            found.emplace(picture.Reference, first->second);
        }
    }
    // Must be read before the merge below, which empties found.
    const bool merged = !found.empty();
    map.merge(found); // moves the nodes out of found
    return merged;
}

// Holds only the objects whose content changes, since qpdf leaves objects that an update does not
// name as they are. Duplicates are skipped because the references to them are what gets
// redirected.
Json UpdatedObjects(const Json &objects, const MergeMap &map)
{
    Json updates = Json::object();
    for (const auto &[key, value] : objects.items()) {
        if (!key.starts_with(ObjectPrefix) || map.contains(key.substr(ObjectPrefix.size())) || !value.is_object()) {
            continue;
        }
        if (const auto plain = value.find("value"); plain != value.end()) {
            if (Refers(*plain, map)) {
                updates[key] = Json {{"value", Rewrite(*plain, map)}};
            }
        } else if (const auto stream = value.find("stream"); stream != value.end() && stream->contains("dict")) {
            // Only the dictionary is written: qpdf keeps the data of an updated stream.
            if (const Json &dict = stream->at("dict"); Refers(dict, map)) {
                updates[key] = Json {{"stream", Json {{"dict", Rewrite(dict, map)}}}};
            }
        }
    }
    return updates;
}

// Whether two picture streams (a "Subtype" of "Image", as the dump's pictures are found) might be copies:
// the same width and height and, for JPEG data (which the dump keeps as stored, so copies hold the same
// bytes), the same number of bytes. A picture whose size is not a plain number might be a copy of any.
bool HasTwoPicturesOfOneSize(const writing::PdfFile &pdf)
{
    // The third part is the byte count for JPEG data and -1 otherwise, a value no real length has.
    // Two 100 x 50 JPEGs of 9000 and 9100 bytes stay distinct, while two 100 x 50 pictures with
    // another filter both give (100, 50, -1) and count as possible copies.
    std::set<std::tuple<qint64, qint64, qsizetype>> sizes;
    // Object number 0 heads the free list in a PDF and is never a real object, so the search
    // starts at 1.
    for (qint32 number = 1; number < pdf.Size(); ++number) {
        const auto stream = writing::As<writing::PdfStream>(pdf.Get(number));
        const auto &dictionary = stream ? stream->Dictionary() : nullptr;
        if (!dictionary || dictionary->NameOf(u"Subtype") != QStringLiteral("Image")) {
            continue;
        }
        // Width and height may be indirect references, so they are resolved before the type test.
        const auto width = writing::As<writing::PdfNumber>(pdf.Resolve(dictionary->Get(u"Width")));
        const auto height = writing::As<writing::PdfNumber>(pdf.Resolve(dictionary->Get(u"Height")));
        const bool jpeg = dictionary->NameOf(u"Filter") == QStringLiteral("DCTDecode");
        // The null tests come first because the insertion reads both numbers. An insertion that
        // fails means the same key was seen before.
        if (!width || !height
            || !sizes.emplace(width->Integer(), height->Integer(), jpeg ? stream->Data().size() : -1).second) {
            return true;
        }
    }
    return false;
}

} // namespace

QString Fingerprint(const QString &path)
{
    QFile file(path);
    OpenForReading(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes straight from the device, so a large picture is not loaded into memory as a whole.
    if (!hash.addData(&file)) {
        throw core::IOException(QStringLiteral("Could not read %1.").arg(QFileInfo(path).fileName()));
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

std::string Canonical(const Json &dict, const MergeMap &canonical)
{
    std::string text;
    Append(dict, canonical, text, true);
    return text;
}

// Keys are sorted, so the order in which a dictionary lists them does not matter. With "9 0 R"
// mapped to "6 0 R", {"/Width": 10, "/Length": 99, "/SMask": "9 0 R"} becomes {/SMask:"6 0
// R",/Width:10,}.
void Append(const Json &element, const MergeMap &canonical, std::string &text, bool top)
{
    if (element.is_object()) {
        std::vector<std::string> keys;
        for (const auto &[key, value] : element.items()) {
            // Only the picture's own /Length is dropped, as the data fingerprint already covers
            // the stored bytes; a /Length in a nested dictionary still counts.
            if (!(top && key == "/Length")) {
                keys.push_back(key);
            }
        }
        std::sort(keys.begin(), keys.end());
        text += '{';
        for (const std::string &key : keys) {
            text += key;
            text += ':';
            Append(element.at(key), canonical, text, false);
            text += ',';
        }
        text += '}';
    } else if (element.is_array()) {
        text += '[';
        for (const Json &item : element) {
            Append(item, canonical, text, false);
            text += ',';
        }
        text += ']';
    } else if (element.is_string()) {
        const std::string &value = element.get_ref<const std::string &>();
        const auto mapped = canonical.find(value);
        text += '"';
        text += mapped == canonical.end() ? value : mapped->second;
        text += '"';
    } else {
        // Numbers, booleans and null go in without quotes, so the number 1 and the string "1" stay
        // different.
        text += element.dump();
    }
}

bool Refers(const Json &element, const MergeMap &canonical)
{
    if (element.is_object() || element.is_array()) {
        // Iterating a JSON object yields its values, so keys are not tested. An empty object or
        // array gives false.
        return std::any_of(element.begin(), element.end(), [&](const Json &item) { return Refers(item, canonical); });
    }
    if (element.is_string()) {
        const std::string &value = element.get_ref<const std::string &>();
        return IsReference(value) && canonical.contains(value);
    }
    return false;
}

// Builds a new tree and leaves the input alone. Keys are copied as they are; only string values
// that match a key of the map change.
Json Rewrite(const Json &element, const MergeMap &canonical)
{
    if (element.is_object()) {
        Json result = Json::object();
        for (const auto &[key, value] : element.items()) {
            result[key] = Rewrite(value, canonical);
        }
        return result;
    }
    if (element.is_array()) {
        Json result = Json::array();
        for (const Json &item : element) {
            result.push_back(Rewrite(item, canonical));
        }
        return result;
    }
    if (element.is_string()) {
        const auto mapped = canonical.find(element.get_ref<const std::string &>());
        return mapped == canonical.end() ? element : Json(mapped->second);
    }
    return element;
}

// Every doubt is answered with true, because that costs only the qpdf dump, whereas false makes
// the caller skip the merge.
bool MayHaveDuplicates(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxJsonBytes) {
        return true;
    }
    // Read, not mapped: a file cut short by someone else meanwhile must not end the process.
    const QByteArray data = file.readAll();
    try {
        // readAll returns what it got even after an error, so the sizes are compared to catch a
        // partial read or a file that changed length.
        return data.size() != file.size() || HasTwoPicturesOfOneSize(writing::PdfFile(data));
    } catch (const core::Exception &) {
        return true;
    }
}

Prepared Prepare(const QString &input, const QString &workDir, std::stop_token stop)
{
    const QDir folder(workDir);
    if (!QDir().mkpath(workDir)) {
        throw core::IOException(QStringLiteral("Could not create a working folder."));
    }
    const QString dump = folder.filePath(QStringLiteral("objects.json"));
    Dump(input, workDir, dump);
    // A dump above the limit is no error: the empty result tells the caller that there is nothing
    // to apply.
    if (QFileInfo(dump).size() > MaxJsonBytes) {
        return {};
    }
    // Dump takes no stop token, so a request made while qpdf ran takes effect here.
    ThrowIfStopped(stop);
    const Json document = Parse(ReadAll(dump));
    // The "qpdf" array holds a header first and the objects second. The header is copied into the
    // update below, and at() throws when either is absent.
    const Json &parts = document.at("qpdf");
    const Json &objects = parts.at(1);
    const std::vector<Picture> pictures = CollectPictures(objects);
    if (pictures.size() < 2) {
        return {};
    }
    MergeMap map;
    // The limit bounds the work: pictures that would need a fifth round to become equal stay
    // separate.
    for (int round = 0; round < MaxRounds; ++round) {
        ThrowIfStopped(stop);
        if (!GroupRound(pictures, map)) {
            break;
        }
    }
    if (map.empty()) {
        return {};
    }
    const QString update = folder.filePath(QStringLiteral("update.json"));
    const Json content {{"qpdf", Json::array({parts.at(0), UpdatedObjects(objects, map)})}};
    WriteAll(update, content.dump());
    // Merged counts the duplicates and not the copies kept: three identical pictures give 2.
    return {.Update = update, .Merged = static_cast<int>(map.size())};
}

} // namespace quorin::pdfengine::PdfImageDedupe
