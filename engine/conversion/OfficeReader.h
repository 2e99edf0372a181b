#pragma once

#include <QString>

namespace quorin::pdfengine::conversion {

// Word, Excel and PowerPoint files (Office Open XML, transitional namespaces) as Markdown for the text
// writer: headings, list items, paragraphs and pipe tables. Formatting, pictures, charts, notes, headers,
// footers and number formats are not read. Stateless; a conversion is a pure function of the file.
namespace OfficeReader {

inline constexpr qint64 MaxPartBytes = 67108864; // one package part, declared and as inflated
inline constexpr int MaxWordTableRows = 5000;
inline constexpr int MaxTableColumns = 60;
inline constexpr int MaxSheetRows = 5000;
inline constexpr int MaxSheetColumns = 60;

// Whether the file name ends in .docx, .xlsx or .pptx (any case).
[[nodiscard]] bool IsSupported(const QString &path);

// The Markdown of the file, lines ended by CR LF. PdfException: InvalidFormat for a file that is not a
// zip archive, another extension, a missing main part or a damaged or DTD-carrying XML part; TooLarge for
// a part above MaxPartBytes. A missing or unreadable file is the platform's file error; damaged compressed
// data inside the archive is InvalidDataException.
[[nodiscard]] QString ToMarkdown(const QString &path);

} // namespace OfficeReader

} // namespace quorin::pdfengine::conversion
