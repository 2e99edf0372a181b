/*
 * Stores saved workflows and the watch settings as indented JSON and reads them back, leaving the
 * steps themselves to PdfBatchJson. Writing builds a JSON tree and passes it through Indented.
 * Reading runs through ReadDocument, which parses the bytes and then calls the reader for the
 * wanted type. The readers report faults by throwing, and ReadDocument turns those exceptions into
 * an empty optional, so a caller gets a complete value or nothing.
 */
#include "app/Batch/WorkflowJson.h"

#include "app/Batch/PdfBatchJson.h"
#include "platform/core/Errors.h"
#include "platform/core/Json.h"

#include <limits>

namespace lumivelle::batch::WorkflowJson {

namespace {

using quorin::core::Json;

// Ordinary files stay far below this: the watch object, its workflow, the step list, a step and
// that step's language list make five levels.
constexpr int maxDepth = 64;

quorin::core::FormatException WrongType(const char *member)
{
    return quorin::core::FormatException(
        QStringLiteral("The workflow member \"%1\" has the wrong type.").arg(QLatin1String(member)));
}

Json ToJson(const SavedWorkflow &workflow)
{
    Json steps = Json::array();
    for (const PdfBatchPayload &step : workflow.Steps) {
        steps.push_back(PdfBatchJson::ToJson(step));
    }
    Json object = Json::object();
    object["Name"] = workflow.Name;
    object["Suffix"] = workflow.Suffix;
    object["Steps"] = std::move(steps);
    return object;
}

// Indented by two spaces with CR LF breaks; JSON strings hold no raw line breaks, so every "\n" of the
// dump is a break between tokens.
QByteArray Indented(const Json &document)
{
    // The replace handler substitutes invalid UTF-8 where the default would throw, and the false
    // leaves non-ASCII characters as they are instead of escaping them.
    QByteArray text = QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
    return text.replace('\n', "\r\n");
}

QString ReadText(const Json &value, const char *member)
{
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        throw WrongType(member);
    }
    return value.get<QString>();
}

std::vector<PdfBatchPayload> ReadSteps(const Json &value)
{
    if (value.is_null()) {
        return {};
    }
    if (!value.is_array()) {
        throw WrongType("Steps");
    }
    std::vector<PdfBatchPayload> steps;
    for (const Json &step : value) {
        // Null entries are skipped because FromJson would throw on them, and that would cost the
        // caller the whole file.
        if (!step.is_null()) {
            steps.push_back(PdfBatchJson::FromJson(step));
        }
    }
    return steps;
}

SavedWorkflow ReadWorkflow(const Json &value)
{
    SavedWorkflow workflow;
    if (value.is_null()) {
        return workflow;
    }
    if (!value.is_object()) {
        throw WrongType("Workflow");
    }
    // Walks the keys found in the file: unknown ones are ignored, and missing ones leave their
    // field empty. Names must match in exact letter case.
    for (const auto &[name, member] : value.items()) {
        if (name == "Name") {
            workflow.Name = ReadText(member, "Name");
        } else if (name == "Suffix") {
            workflow.Suffix = ReadText(member, "Suffix");
        } else if (name == "Steps") {
            workflow.Steps = ReadSteps(member);
        }
    }
    return workflow;
}

// A JSON integer within the 32-bit range: "5", 5.0 and 3000000000 are refused.
qint32 ReadInteger(const Json &value, const char *member)
{
    constexpr auto lowest = std::numeric_limits<qint32>::min();
    constexpr auto highest = std::numeric_limits<qint32>::max();
    // Non-negative numbers are parsed as unsigned and negative ones as signed. The unsigned test
    // in the second branch keeps numbers too large for the first from being converted to a signed
    // type.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(highest)) {
        return static_cast<qint32>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() >= lowest
        && value.get<std::int64_t>() <= highest) {
        return static_cast<qint32>(value.get<std::int64_t>());
    }
    throw WrongType(member);
}

WatchSettings ReadWatchObject(const Json &value)
{
    WatchSettings settings;
    // A null document does not get this far, since ReadDocument answers it with default settings.
    if (!value.is_object()) {
        throw WrongType("watch");
    }
    for (const auto &[name, member] : value.items()) {
        if (name == "Enabled") {
            if (!member.is_boolean()) {
                throw WrongType("Enabled");
            }
            settings.Enabled = member.get<bool>();
        } else if (name == "Folder") {
            settings.Folder = ReadText(member, "Folder");
        } else if (name == "OutputFolder") {
            settings.OutputFolder = ReadText(member, "OutputFolder");
        } else if (name == "IntervalMinutes") {
            // Checks the type and the 32-bit range only; the page's limit of 1..1440 is not
            // applied here. Unlike the texts, a null is refused.
            settings.IntervalMinutes = ReadInteger(member, "IntervalMinutes");
        } else if (name == "Workflow") {
            settings.Workflow = ReadWorkflow(member);
        }
    }
    return settings;
}

// Strict JSON (no comments, no trailing commas, valid UTF-8, a byte-order mark allowed) no deeper than
// maxDepth; nothing for any fault.
std::optional<Json> Parse(const QByteArray &utf8)
{
    const Json::parser_callback_t depthLimit = [](int depth, Json::parse_event_t event, Json &) {
        // Runs while parsing, so a deeply nested file is stopped before the readers recurse into
        // its steps. It throws because returning false would merely drop the nested value and let
        // the parse go on.
        if (depth > maxDepth
            && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
            throw quorin::core::FormatException(QStringLiteral("The workflow file is nested too deeply."));
        }
        return true;
    };
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd(), depthLimit);
    } catch (const nlohmann::json::exception &) {
        // Covers malformed and empty input alike, as zero bytes are not a JSON document either.
        return std::nullopt;
    } catch (const quorin::core::FormatException &) {
        return std::nullopt;
    }
}

template<typename Result, typename Read>
std::optional<Result> ReadDocument(const QByteArray &utf8, Read read)
{
    const std::optional<Json> document = Parse(utf8);
    if (!document) {
        return std::nullopt;
    }
    try {
        // The JSON null gives a default result, an empty list or default watch settings, which
        // differs from the empty optional that reports a fault.
        return document->is_null() ? Result() : read(*document);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    } catch (const quorin::core::FormatException &) {
        return std::nullopt;
    }
}

} // namespace

QByteArray WriteWorkflows(const std::vector<SavedWorkflow> &workflows)
{
    Json list = Json::array();
    for (const SavedWorkflow &workflow : workflows) {
        // This is the local ToJson for a whole workflow, not the one in PdfBatchJson for a single
        // step.
        list.push_back(ToJson(workflow));
    }
    return Indented(list);
}

QByteArray WriteWatch(const WatchSettings &settings)
{
    Json object = Json::object();
    object["Enabled"] = settings.Enabled;
    object["Folder"] = settings.Folder;
    object["OutputFolder"] = settings.OutputFolder;
    object["IntervalMinutes"] = settings.IntervalMinutes;
    object["Workflow"] = ToJson(settings.Workflow);
    return Indented(object);
}

std::optional<std::vector<SavedWorkflow>> ReadWorkflows(const QByteArray &utf8)
{
    return ReadDocument<std::vector<SavedWorkflow>>(utf8, [](const Json &document) {
        if (!document.is_array()) {
            throw WrongType("workflows");
        }
        std::vector<SavedWorkflow> workflows;
        for (const Json &workflow : document) {
            // Null entries are dropped, so [null, {}] gives one workflow with empty members. Any
            // other entry that is not an object refuses the whole file.
            if (!workflow.is_null()) {
                workflows.push_back(ReadWorkflow(workflow));
            }
        }
        return workflows;
    });
}

std::optional<WatchSettings> ReadWatch(const QByteArray &utf8)
{
    return ReadDocument<WatchSettings>(utf8, ReadWatchObject);
}

} // namespace lumivelle::batch::WorkflowJson
