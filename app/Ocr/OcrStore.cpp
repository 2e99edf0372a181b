/*
 * Turns the OCR settings into JSON and back, and moves them to and from a file in the given
 * folder. Reading is forgiving and writing is careful: Load takes the defaults when TryRead yields
 * nothing, while SaveAsync has SetAsideUnreadable put the existing file through the same TryRead
 * and move it away if it fails, before the new text is written. Both paths rely on Parse, whose
 * member readers refuse a wrong type with an exception, so one odd member makes the whole file
 * count as unreadable.
 */
#include "app/Ocr/OcrStore.h"

#include "engine/ocr/TesseractOcr.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Json.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/SetAside.h"
#include "platform/core/logging/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace lumivelle {

namespace {

using quorin::core::Json;

// Shared by Parse and Serialize, so the two cannot drift apart. Names are compared exactly,
// including case.
const std::string PathMember = "tesseractPath";
const std::string LanguagesMember = "languages";
const std::string DpiMember = "dpi";

quorin::core::FormatException WrongType(const std::string &member)
{
    return quorin::core::FormatException(QStringLiteral("The member \"%1\" of the OCR settings has the wrong type.")
                                             .arg(QString::fromStdString(member)));
}

// A null stays apart from an empty path: it becomes nullopt, and Serialize writes it as null
// again.
std::optional<QString> ReadPath(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw WrongType(PathMember);
    }
    return value.get<QString>();
}

std::optional<QStringList> ReadLanguages(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_array()) {
        throw WrongType(LanguagesMember);
    }
    // Order and duplicates are kept as they stand. One element that is not a string refuses the
    // list: ["eng", 5] throws rather than giving "eng" alone.
    QStringList languages;
    for (const Json &code : value) {
        if (!code.is_string()) {
            throw WrongType(LanguagesMember);
        }
        languages.push_back(code.get<QString>());
    }
    return languages;
}

// Whole numbers within the 32-bit range only: "300", 300.5 and 3e2 are refused.
int ReadDpi(const Json &value)
{
    if (value.is_number_integer()) {
        const auto dpi = value.get<std::int64_t>();
        // Compared in 64 bits before the cast, so 3000000000 is refused and not wrapped. Whether
        // the dialog offers the value is not checked here; the OcrViewModel constructor copes with
        // an unlisted one.
        if (dpi >= std::numeric_limits<int>::min() && dpi <= std::numeric_limits<int>::max()) {
            return static_cast<int>(dpi);
        }
    }
    throw WrongType(DpiMember);
}

} // namespace

namespace {

// The settings the file holds; nothing when it cannot be read or is not exactly in the format.
std::optional<OcrSettings> TryRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no way to report an error and returns what it got so far, so the file is asked
    // afterwards; a partial read must not be taken for the settings.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    try {
        return OcrStore::Parse(bytes);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    } catch (const quorin::core::FormatException &) {
        return std::nullopt;
    }
}

} // namespace

OcrStore::OcrStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger)
    : m_folder(std::move(folder))
    , m_logger(std::move(logger))
{ }

QString OcrStore::ModelFolder() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(ModelFolderName));
}

QString OcrStore::FilePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

OcrSettings OcrStore::Parse(const QByteArray &utf8)
{
    // Strict: comments, trailing commas and invalid UTF-8 are errors; a leading byte-order mark is skipped.
    const Json document = Json::parse(utf8.constBegin(), utf8.constEnd());
    // Starting from the defaults means a member the object lacks keeps its default: {"dpi":400}
    // gives 400 with an empty path and no languages. A document that is just null gives the
    // defaults throughout.
    OcrSettings settings;
    if (document.is_null()) {
        return settings;
    }
    if (!document.is_object()) {
        throw quorin::core::FormatException(QStringLiteral("The OCR settings are not a JSON object."));
    }
    // Members with other names are passed over, and since Serialize writes its three members
    // alone, they do not come back with the next save.
    for (const auto &[name, value] : document.items()) {
        if (name == PathMember) {
            settings.TesseractPath = ReadPath(value);
        } else if (name == LanguagesMember) {
            settings.Languages = ReadLanguages(value);
        } else if (name == DpiMember) {
            settings.Dpi = ReadDpi(value);
        }
    }
    return settings;
}

QString OcrStore::Serialize(const OcrSettings &settings)
{
    Json document = Json::object();
    document[PathMember] = settings.TesseractPath ? Json(*settings.TesseractPath) : Json(nullptr);
    if (settings.Languages) {
        Json languages = Json::array();
        for (const QString &code : *settings.Languages) {
            languages.push_back(code);
        }
        document[LanguagesMember] = std::move(languages);
    } else {
        document[LanguagesMember] = nullptr;
    }
    document[DpiMember] = settings.Dpi;
    // An indent of -1 gives a single line, and text outside ASCII is written as it is, not
    // escaped. Invalid UTF-8 would be replaced by U+FFFD instead of making dump throw.
    return QString::fromStdString(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

OcrSettings OcrStore::Load() const
{
    return TryRead(FilePath()).value_or(OcrSettings());
}

void OcrStore::SetAsideUnreadable() const
{
    const QString path = FilePath();
    // Only a file is the user's data; anything else in its place makes the save fail as it is.
    if (!QFileInfo(path).isFile() || TryRead(path).has_value()) {
        return;
    }
    QString aside;
    try {
        aside = quorin::core::filesystem::SetAside(path);
    } catch (const quorin::core::IOException &error) {
        // The cause goes to the log, and a new IOException carries a message the dialog can show.
        // Throwing is also what keeps SaveAsync from writing over the file.
        m_logger->Warning(error, u"The OCR settings could not be read, nor moved aside from {Path}", path);
        throw quorin::core::IOException(
            QStringLiteral("The saved OCR settings could not be read, so they were not replaced."));
    }
    m_logger->Warning(u"The OCR settings could not be read; the file was moved to {Path}", aside);
}

QCoro::Task<> OcrStore::SaveAsync(OcrSettings settings) const
{
    const QString path = FilePath();
    // Has to come before the write, which replaces the file. If it throws, the task ends here with
    // the old file still in place.
    SetAsideUnreadable();
    quorin::core::CreatePrivateFolder(m_folder);
    co_await quorin::core::filesystem::AtomicFileWriter::WriteAllTextAsync(path, Serialize(settings), true, {});
}

std::optional<QString> OcrStore::Locate(const OcrSettings &settings)
{
    // The saved path can be a folder: ChooseTesseractAsync stores the folder the user picked, not
    // the program inside it.
    return quorin::pdfengine::ocr::TesseractOcr::Locate(settings.TesseractPath.value_or(QString()));
}

} // namespace lumivelle
