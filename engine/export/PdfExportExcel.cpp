/*
 * Writes page layouts as an Excel workbook, one worksheet per table, or a single sheet of text
 * lines when no page has a table. Excel gathers the sheets first, turns each into XML, then adds
 * the parts that list and link them, and sends the archive to the output last. Sheet numbers tie
 * the parts together: worksheet file names, content types, sheet ids and relationship ids all
 * count from 1 in the same order.
 */
#include "engine/export/PdfExportExcel.h"

#include "engine/export/OfficeXml.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include <QRegularExpression>

#include <charconv>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

// Excel accepts no sheet name longer than this.
constexpr qsizetype maxSheetName = 31;
constexpr qsizetype maxNumberLength = 30;
const QString spreadsheetNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

struct NamedSheet {
    QString Name;
    SheetRows Rows;
};

// One table anywhere is enough to leave the text lines out of the workbook. Names may repeat here,
// for instance when a page was chosen twice; SheetName makes them unique later.
std::vector<NamedSheet> Sheets(const std::vector<PdfPageLayout> &layouts)
{
    std::vector<NamedSheet> sheets;
    for (const PdfPageLayout &page : layouts) {
        const QString name = QStringLiteral("Page %1").arg(page.Page + 1);
        for (size_t i = 0; i < page.Tables.size(); ++i) {
            // The second of two tables on page index 2 is named "Page 3 (2)"; a lone table there
            // is just "Page 3".
            sheets.push_back(
                {page.Tables.size() > 1 ? name + QStringLiteral(" (%1)").arg(i + 1) : name, page.Tables[i].Rows});
        }
    }
    if (!sheets.empty()) {
        return sheets;
    }
    NamedSheet text {QStringLiteral("Text"), {TextHeader()}};
    for (const PdfPageLayout &page : layouts) {
        for (const PdfTextLine &line : page.Lines) {
            // Both values pass through Cell later, so the page number becomes a numeric cell, and
            // so does a line that is nothing but a number.
            text.Rows.push_back({QString::number(page.Page + 1), line.Text});
        }
    }
    return {std::move(text)};
}

// Shortest text that reads back as the same double, as invariant digits ("1234.5", "1e+20").
QString NumberText(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer always suffices.
    std::array<char, 32> buffer {};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    Q_ASSERT(error == std::errc());
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// The text sits in the cell itself, so the workbook needs no shared strings part. It is appended
// after arg has run, so a percent sign in it is not taken for a placeholder, and the preserve
// attribute keeps its leading and trailing spaces.
QString TextCell(const QString &reference, const QString &text, bool bold)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"%2><is><t xml:space=\"preserve\">")
               .arg(reference, bold ? QStringLiteral(" s=\"1\"") : QString())
        + X(text) + QStringLiteral("</t></is></c>");
}

QString Cell(const QString &reference, const QString &text, bool header)
{
    // Header cells stay text even when they look numeric, such as a year. In other rows "1,234.50"
    // is stored as 1234.5, without its grouping.
    if (!header) {
        if (const std::optional<double> value = Number(text)) {
            return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(reference, NumberText(*value));
        }
    }
    return TextCell(reference, text, header);
}

QString ContentTypes(size_t sheets)
{
    QString xml = QStringLiteral("<Types xmlns=\"%1\">").arg(QString::fromUtf16(ContentTypesNamespace))
        + QStringLiteral("<Default Extension=\"rels\" "
                         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Override PartName=\"/xl/workbook.xml\" "
                         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                         "<Override PartName=\"/xl/styles.xml\" "
                         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    for (size_t n = 1; n <= sheets; ++n) {
        // These part names must match the entries Excel adds, or the worksheets would lack their
        // content type.
        xml += QStringLiteral(
            "<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                   .arg(n);
    }
    return xml + QStringLiteral("</Types>");
}

QString Workbook(const std::vector<NamedSheet> &sheets)
{
    QString xml = QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>")
                      .arg(spreadsheetNamespace, QString::fromUtf16(OfficeRelationshipsNamespace));
    QStringList used;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Each final name joins the used list before the next is chosen, which is what keeps them
        // all distinct.
        const QString name = SheetName(sheets[i].Name, used);
        used.append(name);
        // The second arg fills both the sheet id and the relationship id, so sheet 3 points to
        // rId3, which WorkbookRelationships must define. Chained arg calls would expand a
        // placeholder inside the name, but the names made by Sheets hold no percent sign.
        xml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(X(name)).arg(i + 1);
    }
    return xml + QStringLiteral("</sheets></workbook>");
}

QString WorkbookRelationships(size_t sheets)
{
    // The styles id has no number, so it cannot clash with the numbered sheet ids.
    QString items = Relationship(
        QStringLiteral("rIdStyles"), RelationshipType(QStringLiteral("styles")), QStringLiteral("styles.xml"));
    for (size_t n = 1; n <= sheets; ++n) {
        items += Relationship(QStringLiteral("rId%1").arg(n), RelationshipType(QStringLiteral("worksheet")),
            QStringLiteral("worksheets/sheet%1.xml").arg(n));
    }
    return Relationships(items);
}

// Cells refer to cellXfs by position: 0 is plain and 1 is bold, the s="1" that TextCell writes.
// Adding a format before them would change existing cells, and the count attributes must follow
// any change to the lists.
QString Styles()
{
    return QStringLiteral("<styleSheet xmlns=\"%1\">").arg(spreadsheetNamespace)
        + QStringLiteral(
            "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/>"
            "<name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/>"
            "</fill><fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/>"
            "<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
            "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" "
            "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" "
            "borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs></styleSheet>");
}

} // namespace

std::vector<QString> TextHeader()
{
    return {QStringLiteral("Page"), QStringLiteral("Text")};
}

void Excel(const std::vector<PdfPageLayout> &layouts, QIODevice &output)
{
    const std::vector<NamedSheet> sheets = Sheets(layouts);
    core::filesystem::ZipArchiveWriter archive;
    for (size_t i = 0; i < sheets.size(); ++i) {
        Entry(archive, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), Sheet(sheets[i].Rows));
    }
    Entry(archive, QStringLiteral("[Content_Types].xml"), ContentTypes(sheets.size()));
    Entry(archive, QStringLiteral("_rels/.rels"),
        Relationships(Relationship(QStringLiteral("rId1"), RelationshipType(QStringLiteral("officeDocument")),
            QStringLiteral("xl/workbook.xml"))));
    Entry(archive, QStringLiteral("xl/workbook.xml"), Workbook(sheets));
    Entry(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRelationships(sheets.size()));
    Entry(archive, QStringLiteral("xl/styles.xml"), Styles());
    archive.WriteTo(output);
}

// Gives a name Excel accepts and that is not in used, which the caller must extend after each
// call. Excel ignores case when comparing sheet names, so the search does too.
QString SheetName(const QString &name, const QStringList &used)
{
    QString base = name;
    base.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    if (base.isEmpty()) {
        base = QStringLiteral("Sheet");
    }
    base.truncate(maxSheetName);
    QString candidate = base;
    for (int suffix = 2; used.contains(candidate, Qt::CaseInsensitive); ++suffix) {
        const QString tail = QStringLiteral(" %1").arg(suffix);
        // The base is shortened to make room for the suffix: a taken name of 31 characters keeps
        // its first 29 and gains " 2", so the limit still holds.
        candidate = base.left(maxSheetName - tail.size()) + tail;
    }
    return candidate;
}

// The first row is the header, and rows may differ in length. An empty row is still written, with
// its own number.
QString Sheet(const SheetRows &rows)
{
    QString xml = QStringLiteral("<worksheet xmlns=\"%1\">").arg(spreadsheetNamespace);
    if (rows.empty()) {
        return xml + QStringLiteral("<sheetData/></worksheet>");
    }
    xml += QStringLiteral("<sheetData>");
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString r = QString::number(i + 1);
        if (rows[i].empty()) {
            xml += QStringLiteral("<row r=\"%1\"/>").arg(r);
            continue;
        }
        xml += QStringLiteral("<row r=\"%1\">").arg(r);
        for (size_t j = 0; j < rows[i].size(); ++j) {
            xml += Cell(Column(static_cast<int>(j)) + r, rows[i][j], i == 0);
        }
        xml += QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</sheetData></worksheet>");
}

// Column letters have no zero digit, so the count is one-based and 1 is subtracted before each
// division. Index 25 gives "Z"; index 27 starts at 28, gives B, goes on with 1, gives A, and ends
// as "AB". The 64-bit count keeps the largest int from overflowing.
QString Column(int index)
{
    QString letters;
    for (qint64 n = qint64(index) + 1; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + static_cast<char16_t>((n - 1) % 26)));
    }
    return letters;
}

std::optional<double> Number(const QString &text)
{
    // Commas count only as separators of full groups of three, so "1,234" matches and "12,34"
    // stays text. Signs other than a leading minus, exponents, currency and percent signs also
    // leave a value as text.
    static const QRegularExpression pattern(QStringLiteral("^-?([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(\\.[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxNumberLength) {
        return std::nullopt;
    }
    // "007" is refused here, while "0" and "0.5" go on to the pattern.
    if (trimmed.size() >= 2 && trimmed.at(0) == u'0' && trimmed.at(1).isDigit()) {
        return std::nullopt; // a code with leading zeros stays text
    }
    if (!pattern.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    // The pattern has let through only ASCII characters, so Latin-1 loses nothing. from_chars
    // reads a point as the decimal mark whatever the locale, but knows no grouping, so the commas
    // go first.
    const QByteArray digits = trimmed.toLatin1().replace(',', QByteArray());
    double value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error != std::errc() || end != digits.constData() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace quorin::pdfengine::conversion::PdfExport
