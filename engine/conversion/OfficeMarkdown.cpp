/*
 * Prepares text for Markdown and reads the parts of an Office package that its readers share.
 * Table builds its rows from Cell, while Relationships and JoinedText turn XML into strings
 * through Text. The XPath prefixes work on documents from OfficePackage::Load, which renames
 * elements to them.
 */
#include "engine/conversion/OfficeMarkdown_p.h"

#include "engine/conversion/OfficePackage_p.h"
#include "engine/conversion/OfficeReader.h"

#include <algorithm>

namespace quorin::pdfengine::conversion::OfficeMarkdown {

QString Md(const QString &text)
{
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line = line.trimmed();
    static constexpr QStringView markers = u"#*+->`|";
    // Tested after trimming, so an indented "  - x" is caught too and becomes "\- x".
    if (!line.isEmpty() && markers.contains(line.front())) {
        line.prepend(QLatin1Char('\\'));
    }
    return line;
}

QString Cell(const QString &text)
{
    QString cell = text;
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cell.replace(QLatin1String("|"), QLatin1String("\\|"));
    return cell.trimmed();
}

void Table(QString &out, const Rows &rows)
{
    qsizetype widest = 0;
    for (const QStringList &row : rows) {
        // The widest row sets the column count, not the header; shorter rows are filled with empty
        // cells.
        widest = std::max(widest, row.size());
    }
    const qsizetype columns = std::min<qsizetype>(widest, OfficeReader::MaxTableColumns);
    if (columns == 0) {
        return;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        out += QLatin1Char('|');
        for (qsizetype j = 0; j < columns; ++j) {
            out += QLatin1Char(' ') + (j < rows[r].size() ? Cell(rows[r][j]) : QString()) + QLatin1String(" |");
        }
        out += lineEnd;
        if (r == 0) {
            // Markdown needs this line after the header; two columns give "| --- | --- |".
            out += QLatin1Char('|') + QStringLiteral(" --- |").repeated(columns) + lineEnd;
        }
    }
    out += lineEnd;
}

QHash<QString, QString> Relationships(const OfficePackage &package, const QString &part, const QString &folder)
{
    QHash<QString, QString> map;
    const auto document = package.Load(part);
    if (!document) {
        return map;
    }
    for (const pugi::xpath_node &selected : document->select_nodes("/rel:Relationships/rel:Relationship")) {
        const pugi::xml_node relationship = selected.node();
        QString target = Text(relationship.attribute("Target").value());
        // A leading slash means the package root, and entry names carry none. With folder "xl/",
        // both "/xl/a.xml" and "a.xml" become "xl/a.xml".
        if (target.startsWith(QLatin1Char('/'))) {
            while (target.startsWith(QLatin1Char('/'))) {
                target.remove(0, 1);
            }
        } else {
            target.prepend(folder);
        }
        // A repeated id replaces the earlier target.
        map.insert(Text(relationship.attribute("Id").value()), target);
    }
    return map;
}

QString JoinedText(pugi::xml_node node, const char *xpath)
{
    QString text;
    for (const pugi::xpath_node &selected : node.select_nodes(xpath)) {
        text += Text(selected.node().text().get());
    }
    return text;
}

} // namespace quorin::pdfengine::conversion::OfficeMarkdown
