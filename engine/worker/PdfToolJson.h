#pragma once

#include "engine/conversion/PdfComparison.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace quorin::pdfengine {
struct PdfAttachmentInfo;
struct PdfCheck;
struct PdfContentObject;
struct PdfFontInfo;
struct PdfInspection;
struct PdfLinkInfo;
struct PdfPageLayout;
struct PdfQualityPreview;
struct PdfRect;
struct PdfStructureCheck;
struct PdfTable;
struct PdfTextBlock;
struct PdfTextLine;
struct PdfWord;
enum class PdfBlockKind : std::int32_t;
enum class PdfCheckStatus : std::int32_t;
enum class PdfStructureStatus : std::int32_t;
} // namespace quorin::pdfengine

namespace quorin::pdfengine::conversion {
enum class PdfExportFormat : std::int32_t;
struct PdfExportRequest;
struct PdfExportResult;
} // namespace quorin::pdfengine::conversion

namespace quorin::pdfengine::worker {
struct PdfFileArgs;
struct PdfFolderArgs;
struct PdfPageArgs;
struct PdfToolDone;
} // namespace quorin::pdfengine::worker

// The JSON of the worker's named tools, both ways and at both ends: compact, camel-case member names
// in a fixed order, every member written (a computed one too), the enumerations by member name, bytes
// as padded base64. Reading is strict: exact member names (unknown ones skipped, order free), values of
// exactly their kind (no number in a string, no fraction or out-of-range value for an integer, an
// enumeration by member name or member number), no comments or trailing commas. A missing member keeps
// the record's default, and for the layout records zero (the body size among them), as they are built
// from what arrived.
//
// Strings and lists are never absent in these records: a JSON null reads as the empty string or list.
namespace quorin::pdfengine::worker::PdfToolJson {

template<typename... T>
struct TypeList { };

// Every type that may travel; no other type has a JSON form here.
using Types
    = TypeList<bool, qint32, qint64, double, QString, QByteArray, conversion::PdfBox, conversion::PdfExportFormat,
        PdfBlockKind, PdfCheckStatus, PdfStructureStatus, conversion::PdfCompareRequest, conversion::PdfComparison,
        conversion::PdfExportRequest, conversion::PdfExportResult, conversion::PdfPageDiff, PdfAttachmentInfo, PdfCheck,
        PdfContentObject, PdfFontInfo, PdfInspection, PdfLinkInfo, PdfPageLayout, PdfQualityPreview, PdfRect,
        PdfStructureCheck, PdfTable, PdfTextBlock, PdfTextLine, PdfWord, PdfFileArgs, PdfFolderArgs, PdfPageArgs,
        PdfToolDone, std::vector<PdfContentObject>, std::vector<PdfLinkInfo>, std::vector<PdfTable>,
        std::vector<PdfTextBlock>, std::vector<PdfTextLine>, std::vector<PdfWord>, std::vector<std::vector<QString>>,
        std::vector<QString>, QStringList, std::vector<conversion::PdfBox>, std::vector<conversion::PdfPageDiff>,
        std::vector<PdfAttachmentInfo>, std::vector<PdfCheck>, std::vector<PdfFontInfo>, std::vector<qint32>>;

template<typename T, typename List>
inline constexpr bool Listed = false;
template<typename T, typename... Ts>
inline constexpr bool Listed<T, TypeList<Ts...>> = (std::is_same_v<T, Ts> || ...);

template<typename T>
concept Travels = Listed<T, Types>;

// The JSON text of value. ArgumentException for a number that is not finite.
template<Travels T>
[[nodiscard]] QString Write(const T &value);

// The value of a JSON text; none for the text null. FormatException when the text is not JSON or does
// not match the type.
template<Travels T>
[[nodiscard]] std::optional<T> Read(const QString &json);

// A tool's result as the application reads the worker's reply: InvalidDataException "Invalid reply
// from the PDF worker." for the text null and for text that is not the result's JSON.
template<Travels T>
[[nodiscard]] T ReadReply(const QString &json);

} // namespace quorin::pdfengine::worker::PdfToolJson
