#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

namespace quorin::pdfengine {
struct PdfPageLayout;
}

// The Excel workbook of the content export: one sheet per table, or one sheet of text lines when the
// pages hold no table.
namespace quorin::pdfengine::conversion::PdfExport {

using SheetRows = std::vector<std::vector<QString>>;

// The header row of the text sheet.
[[nodiscard]] std::vector<QString> TextHeader();

void Excel(const std::vector<PdfPageLayout> &layouts, QIODevice &output);

// A sheet name Excel accepts: without []:*?/\, not empty, at most 31 characters and, ignoring case,
// none of used (" 2", " 3", ... appended).
[[nodiscard]] QString SheetName(const QString &name, const QStringList &used);
// The worksheet part of the rows: the first row as bold text, numbers of the other rows as numbers.
[[nodiscard]] QString Sheet(const SheetRows &rows);
// The column letters of a zero-based index: 0 is A, 26 is AA.
[[nodiscard]] QString Column(int index);
// The value of a cell text that reads as a plain decimal number (thousands separated by commas or not);
// none for anything else, codes with leading zeros included.
[[nodiscard]] std::optional<double> Number(const QString &text);

} // namespace quorin::pdfengine::conversion::PdfExport
