#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

#include <pugixml.hpp>

namespace quorin::pdfengine::conversion {

class OfficePackage;

// The pieces every Office reader shares: line preparation, tables and the package relationships.
namespace OfficeMarkdown {

inline constexpr QLatin1String lineEnd("\r\n");

using Rows = std::vector<QStringList>;

// A line of running text: CRs removed, trimmed, and a leading character that would start a Markdown
// construct (# * + - > ` |) escaped. Digits are left alone, so "1. x" stays a numbered item.
[[nodiscard]] QString Md(const QString &text);
// A table cell: line feeds become spaces, vertical bars are escaped, the result trimmed.
[[nodiscard]] QString Cell(const QString &text);
// A pipe table whose first row is the header, cut at the column limit, followed by a blank line;
// nothing for no rows or only empty ones.
void Table(QString &out, const Rows &rows);

// Relationship id to package path from a relationships part; folder (such as "xl/") goes in front of
// targets that do not start with a slash. A missing part gives an empty map.
[[nodiscard]] QHash<QString, QString> Relationships(
    const OfficePackage &package, const QString &part, const QString &folder);

// The UTF-8 text of a node, as QString.
[[nodiscard]] inline QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The concatenated text of the nodes an XPath expression selects below node (each element's own text).
[[nodiscard]] QString JoinedText(pugi::xml_node node, const char *xpath);

} // namespace OfficeMarkdown

// The three readers, each appending the Markdown of its kind of package.
namespace OfficeReaders {
[[nodiscard]] QString Word(const OfficePackage &package);
[[nodiscard]] QString Excel(const OfficePackage &package);
[[nodiscard]] QString PowerPoint(const OfficePackage &package);
} // namespace OfficeReaders

} // namespace quorin::pdfengine::conversion
