/*
 * Turns an Excel workbook into Markdown, one section per sheet with its cells as a table. Excel
 * loads the shared strings once, then follows each sheet entry of the workbook through its
 * relationship id to the sheet's part, which WriteSheet writes under a heading. SheetRows places
 * the cells by their references and cuts the grid down to the columns in use. CellValue looks up
 * text in the shared strings, so these must be loaded before a sheet is read.
 */
#include "engine/PdfException.h"
#include "engine/conversion/OfficeMarkdown_p.h"
#include "engine/conversion/OfficePackage_p.h"
#include "engine/conversion/OfficeReader.h"

#include <map>
#include <optional>

namespace quorin::pdfengine::conversion {

namespace {

using namespace OfficeMarkdown;

constexpr int maxColumnNumber = 16384; // column XFD

struct CellReference {
    int Column = 0; // zero-based
    int Row = 0;
};

// "B12" as column 1, row 11. Upper-case letters only; the row must be a decimal number of at least 1.
std::optional<CellReference> TryCellReference(const QString &reference)
{
    // Letters are digits of base 26 running from A = 1 to Z = 26: for "AB12" column goes 1, then 1
    // * 26 + 2 = 28, returned as 27 with row 11. Checking the limit inside the loop keeps a long
    // run of letters from overflowing.
    int column = 0;
    qsizetype at = 0;
    for (; at < reference.size() && reference[at] >= QLatin1Char('A') && reference[at] <= QLatin1Char('Z'); ++at) {
        column = column * 26 + (reference[at].unicode() - 64);
        if (column > maxColumnNumber) {
            return std::nullopt;
        }
    }
    if (at == 0 || at == reference.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const int row = reference.mid(at).toInt(&ok);
    if (!ok || row < 1) {
        return std::nullopt;
    }
    return CellReference {column - 1, row - 1};
}

QString CellValue(pugi::xml_node cell, const QStringList &shared)
{
    const QString raw = Text(cell.child("s:v").text().get());
    const QString type = Text(cell.attribute("t").value());
    // A cell of type s holds an index into the shared strings; a value that is no number or is out
    // of range is shown as it stands.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.trimmed().toInt(&ok);
        return ok && index >= 0 && index < shared.size() ? shared[index] : raw;
    }
    if (type == QLatin1String("inlineStr")) {
        return JoinedText(cell, ".//s:t");
    }
    if (type == QLatin1String("b")) {
        return raw == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    const QString formula = Text(cell.child("s:f").text().get()).trimmed();
    if (raw.isEmpty() && !formula.isEmpty()) {
        // A formula the program that wrote the file never calculated: its text is all there is to show.
        return QLatin1Char('=') + formula;
    }
    return raw; // numbers, dates and formula results as stored
}

struct SheetCells {
    Rows Rows;
    bool Truncated = false;
};

SheetCells SheetRows(const pugi::xml_document &sheet, const QStringList &shared)
{
    SheetCells result;
    // Ordered maps sort the cells whatever their order in the file. Only non-empty values are
    // stored, so no inner map is empty, which begin() and rbegin() below rely on.
    std::map<int, std::map<int, QString>> cells;
    for (const pugi::xpath_node &selected : sheet.select_nodes("/s:worksheet/s:sheetData/s:row/s:c")) {
        const pugi::xml_node cell = selected.node();
        const std::optional<CellReference> reference = TryCellReference(Text(cell.attribute("r").value()));
        if (!reference) {
            continue;
        }
        // The limits apply to positions in the sheet, not to the number of filled cells: row 5000
        // and column BH are the last ones kept.
        if (reference->Row >= OfficeReader::MaxSheetRows || reference->Column >= OfficeReader::MaxSheetColumns) {
            result.Truncated = true;
            continue;
        }
        QString value = CellValue(cell, shared);
        if (!value.isEmpty()) {
            cells[reference->Row][reference->Column] = std::move(value);
        }
    }
    if (cells.empty()) {
        return result;
    }
    int first = OfficeReader::MaxSheetColumns;
    int last = 0;
    for (const auto &[row, columns] : cells) {
        first = std::min(first, columns.begin()->first);
        last = std::max(last, columns.rbegin()->first);
    }
    // With values in B2 and D5 only, first is 1 and last is 3, giving two lines of three cells;
    // rows without values are left out, and gaps within a row become empty strings.
    for (const auto &[row, columns] : cells) {
        QStringList line;
        for (int column = first; column <= last; ++column) {
            const auto found = columns.find(column);
            line.push_back(found == columns.end() ? QString() : found->second);
        }
        result.Rows.push_back(std::move(line));
    }
    return result;
}

QStringList SharedStrings(const OfficePackage &package)
{
    QStringList strings;
    if (const auto document = package.Load(QStringLiteral("xl/sharedStrings.xml"))) {
        for (const pugi::xpath_node &item : document->select_nodes("/s:sst/s:si")) {
            // Each item adds one string, even an empty one, because cells refer to the strings by
            // position.
            strings.push_back(JoinedText(item.node(), ".//s:t"));
        }
    }
    return strings;
}

void WriteSheet(QString &out, const QString &name, const pugi::xml_document &sheet, const QStringList &shared)
{
    out += QLatin1String("## ") + Md(name) + lineEnd + lineEnd;
    const SheetCells cells = SheetRows(sheet, shared);
    if (cells.Rows.empty()) {
        out += QLatin1String("(empty)") + lineEnd + lineEnd;
        return;
    }
    Table(out, cells.Rows);
    if (cells.Truncated) {
        out += QStringLiteral("(Only the first %1 rows and %2 columns are shown.)")
                   .arg(OfficeReader::MaxSheetRows)
                   .arg(OfficeReader::MaxSheetColumns)
            + lineEnd + lineEnd;
    }
}

} // namespace

QString OfficeReaders::Excel(const OfficePackage &package)
{
    const QStringList shared = SharedStrings(package);
    const auto workbook = package.Load(QStringLiteral("xl/workbook.xml"));
    if (!workbook) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The Excel file has no workbook."));
    }
    const QHash<QString, QString> parts
        = Relationships(package, QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/"));
    QString out;
    for (const pugi::xpath_node &selected : workbook->select_nodes("/s:workbook/s:sheets/s:sheet")) {
        const pugi::xml_node entry = selected.node();
        const auto path = parts.constFind(Text(entry.attribute("r:id").value()));
        // An entry without a relationship or a part is skipped, but a damaged sheet part throws
        // from Load and ends the whole conversion.
        if (path == parts.constEnd()) {
            continue;
        }
        const auto sheet = package.Load(*path);
        if (!sheet) {
            continue;
        }
        const pugi::xml_attribute name = entry.attribute("name");
        WriteSheet(out, name ? Text(name.value()) : QStringLiteral("Sheet"), *sheet, shared);
    }
    return out;
}

} // namespace quorin::pdfengine::conversion
