/*
 * Serves a worker's named tools: it takes a tool name and JSON arguments and returns the result as
 * JSON. Run looks the name up in a table built once, checks that a document is present if the tool
 * needs one, and calls the entry's work. Serving wraps typed work so that arguments are parsed
 * before it and the result is written after it, which lets tools with different types share one
 * table. Nothing is kept between calls except that table; a second document opened for a
 * comparison or preview ends with its call.
 */
#include "engine/worker/PdfTools.h"

#include "engine/PdfDocument.h"
#include "engine/content/PdfTextEditMode.h"
#include "engine/conversion/PdfCompare.h"
#include "engine/export/PdfExport.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/layout/PdfPageLayout.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfToolCatalog.h"
#include "engine/worker/PdfToolJson.h"
#include "platform/core/Errors.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace quorin::pdfengine::worker::PdfTools {

namespace {

using conversion::PdfCompareRequest;

// The window of the compression preview, in pixels.
constexpr int PreviewWidth = 300;
constexpr int PreviewHeight = 210;

using ToolWork = std::function<QString(const PdfDocument *document, const QString &argumentsJson)>;

struct Tool {
    const char *Name;
    bool NeedsDocument;
    // Takes and returns JSON text, so the argument and result types of a tool appear nowhere in
    // the table.
    ToolWork Work;
};

namespace Catalog = PdfToolCatalog;

// Malformed arguments are answered like the text null: the arguments were read whole, so the worker
// stays in step and goes on serving.
template<typename Args>
Args ReadArguments(const QString &json)
{
    // Stays empty both for the text null and after a FormatException, so one test below covers
    // both. Other exceptions pass through to the caller.
    std::optional<Args> args;
    try {
        args = PdfToolJson::Read<Args>(json);
    } catch (const core::FormatException &) {
    }
    if (!args) {
        throw core::InvalidDataException(QStringLiteral("Invalid tool arguments."));
    }
    // Dereferencing gives an lvalue, so without the move the arguments would be copied.
    return std::move(*args);
}

// Turns the empty string of the arguments into no password at all, so an empty password cannot be
// asked for here.
std::optional<QString> PasswordOrNone(const QString &password)
{
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

// The tool T served by work, which takes its arguments and answers its result.
template<Catalog::Tool T, typename Work>
requires std::is_invocable_r_v<typename T::Result, Work, const PdfDocument *, const typename T::Args &> Tool Serving(
    Work work)
{
    return {T::Name, T::NeedsDocument, [work](const PdfDocument *document, const QString &json) {
                // Naming the type converts the work's answer to the catalog's Result before it is
                // written, so the JSON follows the catalog even if the work returns something
                // merely convertible.
                const typename T::Result result = work(document, ReadArguments<typename T::Args>(json));
                return PdfToolJson::Write(result);
            }};
}

// A second document that lives for one tool call and is released also when the work fails.
std::unique_ptr<PdfDocument> OpenSecond(const QString &path, const QString &password, const char *argument)
{
    // Tested before opening, so a missing choice is reported under the caller's argument name
    // ("other" or "input") and not as a failed open.
    if (path.isEmpty()) {
        throw core::ArgumentException(QStringLiteral("Choose the second file."), QString::fromLatin1(argument));
    }
    return PdfDocument::Open(path, PasswordOrNone(password));
}

void RequireFolder(const PdfFolderArgs &args)
{
    if (args.Folder.isEmpty()) {
        throw core::ArgumentException(
            QStringLiteral("Choose a folder for the extracted files."), QStringLiteral("folder"));
    }
}

// The pictures are named from the stem inside the chosen folder, so the stem must stay a plain name.
QString PictureStem(const QString &stem)
{
    if (stem.isEmpty()) {
        return QStringLiteral("image");
    }
    // A slash or a dot name could lead out of the chosen folder. "scan.1" and "a..b" pass; "a/b"
    // and ".." are refused.
    if (stem.contains(QLatin1Char('/')) || stem == QLatin1String(".") || stem == QLatin1String("..")) {
        throw core::ArgumentException(
            QStringLiteral("The file name stem must be a plain name."), QStringLiteral("stem"));
    }
    return stem;
}

PdfStructureCheck CheckFile(const PdfFileArgs &args)
{
    return PdfSecurity::CheckStructure(args.Input, args.Password);
}

conversion::PdfComparison CompareWith(const PdfDocument &document, const PdfCompareRequest &request)
{
    // Held in a local so that it outlives the comparison, which only borrows it.
    const std::unique_ptr<PdfDocument> second = OpenSecond(request.Other, request.Password, "other");
    return conversion::PdfCompare::Compare(document, *second);
}

PdfQualityPreview PreviewOf(const PdfDocument &document, const PdfFileArgs &args)
{
    // Here Input names the compressed file, while document is the one it is compared with.
    const std::unique_ptr<PdfDocument> compressed = OpenSecond(args.Input, args.Password, "input");
    return PdfQualityPreview::Create(document, *compressed, PreviewWidth, PreviewHeight);
}

// Answers in the argument type: page and index come back unchanged, followed by the name of the
// edit mode found for the given text.
PdfPageArgs TextModeOf(const PdfDocument &document, const PdfPageArgs &args)
{
    return {args.Page, args.Index, TextEditModeName(document.TextEditMode(args.Page, args.Index, args.Text))};
}

const std::vector<Tool> &Tools()
{
    // Built on the first call, which C++ makes thread-safe, and constant afterwards. Work that
    // dereferences document relies on its catalog entry setting NeedsDocument.
    static const std::vector<Tool> tools {
        Serving<Catalog::Check>([](const PdfDocument *, const PdfFileArgs &args) { return CheckFile(args); }),
        Serving<Catalog::Repair>([](const PdfDocument *, const PdfFileArgs &args) {
            PdfSecurity::Repair(args.Input, args.Password, args.Output);
            // Repair has its effect in the output file, so the reply carries only this value; a
            // failure arrives as an exception instead.
            return PdfToolDone {};
        }),
        Serving<Catalog::Links>(
            [](const PdfDocument *document, const PdfPageArgs &args) { return document->GetLinks(args.Page); }),
        Serving<Catalog::Layout>(
            [](const PdfDocument *document, const PdfPageArgs &args) { return document->GetPageLayout(args.Page); }),
        Serving<Catalog::TextEditMode>(
            [](const PdfDocument *document, const PdfPageArgs &args) { return TextModeOf(*document, args); }),
        Serving<Catalog::ContentObjects>([](const PdfDocument *document, const PdfPageArgs &args) {
            return document->GetContentObjects(args.Page);
        }),
        Serving<Catalog::Export>([](const PdfDocument *document, const conversion::PdfExportRequest &request) {
            return conversion::PdfExport::Export(*document, request);
        }),
        Serving<Catalog::Compare>([](const PdfDocument *document, const PdfCompareRequest &request) {
            return CompareWith(*document, request);
        }),
        Serving<Catalog::Inspect>([](const PdfDocument *document, const PdfFileArgs &args) {
            // An empty Input is passed on as no value.
            return document->Inspect(args.Input.isEmpty() ? std::nullopt : std::optional<QString>(args.Input));
        }),
        Serving<Catalog::ExtractImages>([](const PdfDocument *document, const PdfFolderArgs &args) {
            // Runs before PictureStem, so a request with both a missing folder and a bad stem
            // reports the folder.
            RequireFolder(args);
            return document->ExtractImages(args.Folder, PictureStem(args.Stem));
        }),
        Serving<Catalog::ExtractAttachments>([](const PdfDocument *document, const PdfFolderArgs &args) {
            RequireFolder(args);
            return document->ExtractAttachments(args.Folder);
        }),
        Serving<Catalog::QualityPreview>(
            [](const PdfDocument *document, const PdfFileArgs &args) { return PreviewOf(*document, args); }),
    };
    return tools;
}

} // namespace

QString Run(const PdfDocument *document, const QString &name, const QString &argumentsJson)
{
    const std::vector<Tool> &tools = Tools();
    const auto tool = std::find_if(
        tools.begin(), tools.end(), [&name](const Tool &candidate) { return name == QLatin1String(candidate.Name); });
    if (tool == tools.end()) {
        throw core::InvalidDataException(QStringLiteral("Unknown tool %1.").arg(name));
    }
    // The only null test for document: the work lambdas dereference it without checking.
    if (tool->NeedsDocument && document == nullptr) {
        throw core::InvalidDataException(QStringLiteral("The tool %1 needs a document.").arg(name));
    }
    return tool->Work(document, argumentsJson);
}

} // namespace quorin::pdfengine::worker::PdfTools
