/*
 * Splits a document into the blocks that the typesetter places, for plain text and for a Markdown
 * dialect, and holds the patterns the block rules use. Plain text becomes one block per line.
 * MarkdownParser goes through the lines once, and the first rule that fits a line decides its
 * block; fences and tables consume further lines themselves. Paragraph lines gather in m_paragraph
 * until another rule, a blank line or the end calls Flush. Inline markers stay in the block text.
 */
#include "engine/creation/TextPdfWriter_p.h"

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

// "\s" and "\d" must mean any Unicode white space and decimal digit.
QRegularExpression Compile(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

QString TrimStartChars(const QString &text, QChar c)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == c) {
        ++at;
    }
    return text.mid(at);
}

QString TrimEndChars(const QString &text, QChar c)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == c) {
        --end;
    }
    return text.left(end);
}

bool IsRule(const QString &t)
{
    return t == u"---" || t == u"***" || t == u"___";
}

// A colon at both ends centres the column and one at the end alone aligns it to the end; ":---"
// and "---" both mean the start.
Align SeparatorAlign(const QString &cell)
{
    const bool starts = cell.startsWith(u':');
    const bool ends = cell.endsWith(u':');
    if (starts && ends) {
        return Align::Center;
    }
    return ends ? Align::End : Align::Start;
}

// Walks the lines of a Markdown text once; each rule of the dialect is one member.
class MarkdownParser
{
public:
    explicit MarkdownParser(const QString &text)
        : m_lines(SplitLines(text))
    {
    }

    std::vector<Block> Run()
    {
        while (m_at < m_lines.size()) {
            ParseLine();
        }
        Flush();
        return std::move(m_blocks);
    }

private:
    void ParseLine()
    {
        const QString &line = m_lines.at(m_at);
        const QString t = line.trimmed();
        // Advanced before any rule runs, so that m_at names the following line: the table test
        // looks there for the separator, and Fence and Table read on from it.
        ++m_at;
        if (t.startsWith(u"```")) {
            Fence();
        } else if (t.isEmpty()) {
            Flush();
        } else if (t.contains(u'|') && m_at < m_lines.size() && TableSeparator().match(m_lines.at(m_at)).hasMatch()) {
            Table(t);
        } else if (const auto heading = HeadingPattern().match(t); heading.hasMatch()) {
            Flush();
            Add(Block(Kind::Heading, heading.captured(2), int(heading.capturedLength(1))));
        } else if (IsRule(t)) {
            Flush();
            // List items are matched against the untrimmed line, since its indentation gives the
            // level.
            Add(Block(Kind::Rule));
        } else if (const auto item = ListPattern().match(line); item.hasMatch()) {
            Flush();
            ListItem(item);
        } else if (t.startsWith(u'>')) {
            Flush();
            Add(Block(Kind::Quote, TrimStartChars(t, u'>').trimmed()));
        } else {
            ParagraphLine(line, t);
        }
    }

    void Fence()
    {
        Flush();
        // Each line becomes a Code block of its own with its indentation kept. A fence that is
        // never closed runs to the end of the text.
        while (m_at < m_lines.size()) {
            const QString &line = m_lines.at(m_at++);
            if (line.trimmed().startsWith(u"```")) {
                break;
            }
            Add(Block(Kind::Code, TrimEnd(line)));
        }
        Add(Block(Kind::Space));
    }

    void Table(const QString &header)
    {
        Flush();
        Block table{Kind::Table};
        table.Rows.push_back(Cells(header));
        const auto columns = table.Rows.front().size();
        const QStringList separator = Cells(m_lines.at(m_at++).trimmed());
        for (qsizetype c = 0; c < columns; ++c) {
            table.Aligns.push_back(c < separator.size() ? SeparatorAlign(separator.at(c)) : Align::Start);
        }
        while (m_at < m_lines.size() && m_lines.at(m_at).trimmed().contains(u'|')) {
            table.Rows.push_back(Cells(m_lines.at(m_at++).trimmed()));
        }
        // The header sets the number of columns: with three of them, a row of two cells gains an
        // empty one and a row of five loses two.
        for (QStringList &row : table.Rows) {
            row.resize(columns);
        }
        Add(std::move(table));
    }

    void ListItem(const QRegularExpressionMatch &item)
    {
        const QString marker = item.captured(2);
        // Numbers keep their value but always end in a full stop, so "3)" becomes "3."; the other
        // markers become a bullet.
        const QString bullet = marker.front().isDigit()
                                   ? TrimEndChars(TrimEndChars(marker, u')'), u'.') + u'.'
                                   : QStringLiteral("\u2022");
        // Two columns of indentation make one level and a tab counts as four: three spaces give
        // level 1, one tab gives level 2.
        const int level = int(QString(item.captured(1)).replace(u'\t', QStringLiteral("    ")).size() / 2);
        Add(Block(Kind::ListItem, item.captured(3), level, bullet));
    }

    // Joins source lines with a space, unless the text so far ends in a hard break. Two spaces or
    // a backslash at the end of a line make such a break, so "a\" followed by "b" gives "a", a
    // line feed and "b". The spaces must be looked for in the raw line because t is already
    // trimmed.
    void ParagraphLine(const QString &line, QString t)
    {
        const bool hardBreak = (line.size() >= 2 && line.endsWith(u"  ")) || t.endsWith(u'\\');
        if (!m_paragraph.isEmpty() && !m_paragraph.endsWith(u'\n')) {
            m_paragraph += u' ';
        }
        if (hardBreak) {
            t = TrimEndChars(t, u'\\');
        }
        m_paragraph += t;
        if (hardBreak) {
            m_paragraph += u'\n';
        }
    }

    // Must run before a block of another kind is added, or the open paragraph would land after it.
    void Flush()
    {
        if (!m_paragraph.isEmpty()) {
            Add(Block(Kind::Paragraph, m_paragraph));
            m_paragraph.clear();
        }
    }

    void Add(Block block) { m_blocks.push_back(std::move(block)); }

    const QStringList m_lines;
    qsizetype m_at = 0;
    QString m_paragraph;
    std::vector<Block> m_blocks;
};

} // namespace

const QRegularExpression &HeadingPattern()
{
    static const QRegularExpression pattern = Compile(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    return pattern;
}

const QRegularExpression &ListPattern()
{
    static const QRegularExpression pattern = Compile(QStringLiteral("^(\\s*)([-*+]|\\d{1,9}[.)])\\s+(.*)$"));
    return pattern;
}

const QRegularExpression &TableSeparator()
{
    // Outer pipes are optional and each column needs at least three dashes. A lone "---" fits too,
    // so below a line with a pipe it makes a table rather than a rule.
    static const QRegularExpression pattern =
        Compile(QStringLiteral("^\\s*\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?\\s*$"));
    return pattern;
}

const QRegularExpression &LamAlefPattern()
{
    // A lam followed by one of four forms of alef, with any number of combining marks between
    // them.
    static const QRegularExpression pattern = Compile(QStringLiteral("\u0644[\u064B-\u065F\u0670]*[\u0622\u0623\u0625\u0627]"));
    return pattern;
}

QString TrimEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

// Empty text gives one empty line, and a line feed at the end adds an empty last line. A carriage
// return without a line feed does not split.
QStringList SplitLines(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

// Lines are not joined, and white space at their start is kept; a blank line becomes a Space
// block.
std::vector<Block> ParsePlain(const QString &text)
{
    std::vector<Block> blocks;
    for (const QString &line : SplitLines(text)) {
        if (line.trimmed().isEmpty()) {
            blocks.emplace_back(Kind::Space);
        } else {
            blocks.emplace_back(Kind::Paragraph, TrimEnd(line));
        }
    }
    return blocks;
}

std::vector<Block> ParseMarkdown(const QString &text)
{
    return MarkdownParser(text).Run();
}

// One pipe at each end is only a border and makes no cell, unless the last is escaped. "| a | b \|
// c |" gives "a" and "b | c", and "a||b" keeps its empty middle cell.
QStringList Cells(const QString &row)
{
    QString t = row.trimmed();
    if (t.startsWith(u'|')) {
        t.remove(0, 1);
    }
    if (t.endsWith(u'|') && !t.endsWith(u"\\|")) {
        t.chop(1);
    }
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Only a backslash before a pipe is removed here; other escapes stay in the cell's text.
        if (c == u'\\' && i + 1 < t.size() && t.at(i + 1) == u'|') {
            cell += u'|';
            ++i;
        } else if (c == u'|') {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.append(cell.trimmed());
    return cells;
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
