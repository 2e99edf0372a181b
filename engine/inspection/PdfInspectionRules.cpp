/*
 * Holds the inspection rules that work on plain data: making file names, reading catalogue and XMP
 * values, judging accessibility and counting page sizes and text. ReadCatalog fills the language,
 * PDF/A claim and title of a PdfInspection, and Checks later judges that same structure, so the
 * catalogue has to be read first for its values to count. The remaining functions depend only on
 * their arguments and, for UniquePath, on the files present on disk.
 */
#include "engine/inspection/PdfInspectionRules.h"

#include "engine/PdfException.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace quorin::pdfengine::inspection {

namespace {

// Characters that some supported file system refuses in names; keeping them out keeps names portable.
bool ForbiddenInName(QChar c)
{
    static const QString forbidden = QStringLiteral("\"<>|:*?\\/");
    return c.unicode() < 0x20 || forbidden.contains(c);
}

// Both loops stop where start meets end, so a text of nothing but spaces and full stops, such as
// "..", gives an empty string.
QString TrimSpacesAndDots(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto trimmed = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
    while (start < end && trimmed(text.at(start))) {
        ++start;
    }
    while (end > start && trimmed(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// The named and numeric character references of HTML that XMP writers use.
QString DecodeEntities(const QString &text)
{
    // Decoding is a single pass over the original text, so replaced text is not decoded again:
    // "&amp;lt;" becomes "&lt;" and not "<".
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            bool ok = false;
            const char32_t code = (hex ? name.mid(2) : name.mid(1)).toUInt(&ok, hex ? 16 : 10);
            // A number that overflows, is zero or lies above the last Unicode code point stays as
            // it was written. "&#x41;" and "&#65;" both give "A".
            decoded += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : match.captured(0);
        } else {
            static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")},
                                                       {QStringLiteral("lt"), QStringLiteral("<")},
                                                       {QStringLiteral("gt"), QStringLiteral(">")},
                                                       {QStringLiteral("quot"), QStringLiteral("\"")},
                                                       {QStringLiteral("apos"), QStringLiteral("'")}};
            decoded += named.value(name);
        }
        last = match.capturedEnd();
    }
    decoded += QStringView(text).mid(last);
    return decoded;
}

// Called between the costly steps of reading, because a single parse or decode is not interrupted
// once it runs.
void ThrowIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
}

// Stores each value as soon as it is known, so a failure while reading the metadata still leaves
// the language in the result. A file that cannot be opened, or has no catalogue, changes nothing.
void ReadCatalogOf(const QString &path, PdfInspection &result, const std::stop_token &stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const writing::PdfFile pdf(file.readAll());
    ThrowIfStopped(stop);
    const std::shared_ptr<writing::PdfDictionary> catalog = pdf.Dict(pdf.Root());
    ThrowIfStopped(stop);
    if (!catalog) {
        return;
    }
    if (const auto language = writing::As<writing::PdfString>(pdf.Resolve(catalog->Get(u"Lang")))) {
        result.Language = language->Decode().trimmed();
    }
    const auto metadata = writing::As<writing::PdfStream>(pdf.Resolve(catalog->Get(u"Metadata")));
    if (!metadata) {
        return;
    }
    ThrowIfStopped(stop);
    const QString xmp = QString::fromUtf8(pdf.Decode(*metadata));
    ThrowIfStopped(stop);
    const QString part = XmpValue(xmp, QStringLiteral("pdfaid:part"));
    // The conformance letter counts only together with a part: part "2" and conformance "b" give
    // "2B", while a letter alone gives no claim.
    result.PdfAClaim = part.isEmpty() ? QString() : part + XmpValue(xmp, QStringLiteral("pdfaid:conformance")).toUpper();
    // A title that was already set wins over the one in the XMP packet.
    if (result.Title.isEmpty()) {
        result.Title = XmpTitle(xmp);
    }
}

} // namespace

QString SafeName(const QString &name)
{
    // Without any separator both searches give -1, so the copy starts at 0 and keeps the whole
    // name. "a/b:c.txt" becomes "b:c.txt" here and "b_c.txt" after the loop.
    QString safe = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    for (QChar &c : safe) {
        if (ForbiddenInName(c)) {
            c = QLatin1Char('_');
        }
    }
    safe = TrimSpacesAndDots(safe);
    if (safe.isEmpty()) {
        return QStringLiteral("file");
    }
    return safe.left(MaxNameLength);
}

QString UniquePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    // Only the last full stop splits the name, so a taken "a.tar.gz" is followed by "a.tar
    // (2).gz". A name without one gets the number at its end.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; QFileInfo(path).isFile(); ++n) {
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension));
    }
    return path;
}

QString WithoutSubsetPrefix(const QString &name)
{
    // Six letters, the plus sign and at least one more character make eight, so removing the
    // prefix never leaves an empty name.
    if (name.size() < 8 || name.at(6) != QLatin1Char('+')) {
        return name;
    }
    for (qsizetype i = 0; i < 6; ++i) {
        if (name.at(i) < QLatin1Char('A') || name.at(i) > QLatin1Char('Z')) {
            return name;
        }
    }
    return name.mid(7);
}

QString XmpValue(const QString &xmp, const QString &name)
{
    // Escaping makes characters in the name that mean something in a pattern match literally.
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression attribute(escaped + QStringLiteral("\\s*=\\s*[\"']([^\"']*)[\"']"));
    QRegularExpressionMatch match = attribute.match(xmp);
    if (!match.hasMatch()) {
        // The element form is tried only when no attribute matched. Its value ends at the first
        // "<", so an element with nested elements does not match; XmpTitle handles that shape for
        // titles.
        const QRegularExpression element(QStringLiteral("<") + escaped + QStringLiteral(">([^<]*)</"));
        match = element.match(xmp);
    }
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString XmpTitle(const QString &xmp)
{
    // The title sits in a list inside dc:title, often on lines of its own, hence a dot that also
    // matches line breaks. The lazy quantifiers pick the first list entry. Trimming follows
    // decoding, so white space written as a reference at either end goes too.
    static const QRegularExpression title(QStringLiteral("<dc:title>.*?<rdf:li[^>]*>(.*?)</rdf:li>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(xmp);
    return match.hasMatch() ? DecodeEntities(match.captured(1)).trimmed() : QString();
}

// Counts an item and everything below it: one item with two childless children gives 3. The
// recursion goes as deep as the outline is nested.
int CountOutline(const std::vector<PdfOutlineItem> &items)
{
    int count = 0;
    for (const PdfOutlineItem &item : items) {
        count += 1 + CountOutline(item.Children);
    }
    return count;
}

void ReadCatalog(const std::optional<QString> &path, PdfInspection &result, const std::stop_token &stop)
{
    ThrowIfStopped(stop);
    if (!path || result.Encrypted) {
        return;
    }
    const QFileInfo info(*path);
    // The size is tested before opening because ReadCatalogOf loads the whole file into memory.
    if (!info.isFile() || info.size() > MaxReadBytes) {
        return;
    }
    // Whatever a damaged file makes the reader throw, the inspection goes on without the catalogue.
    try {
        // The handlers below are empty on purpose and list only reading failures; cancellation is
        // not among them and has to reach the caller.
        ReadCatalogOf(*path, result, stop);
    } catch (const core::InvalidDataException &) {
    } catch (const core::IOException &) {
    } catch (const core::FormatException &) {
    } catch (const core::ArgumentException &) {
    } catch (const PdfException &) {
    } catch (const std::out_of_range &) {
    }
}

std::vector<PdfCheck> Checks(const PdfInspection &r, const std::vector<FieldFacts> &fields)
{
    using Status = PdfCheckStatus;
    const auto pagesWithoutText = static_cast<int>(r.PagesWithoutText.size());
    Status text = Status::Pass;
    if (pagesWithoutText > 0) {
        // Fails only when every page lacks text: 3 of 3 pages fail, 1 of 3 gives a warning.
        text = pagesWithoutText == r.Pages ? Status::Fail : Status::Warning;
    }
    QStringList unembedded;
    for (const PdfFontInfo &font : r.Fonts) {
        if (!font.Embedded) {
            unembedded.append(font.Name);
        }
    }
    // A set, so several entries that share a field name count once. Push buttons are left out of
    // this check.
    QSet<QString> unnamed;
    for (const FieldFacts &field : fields) {
        if (!field.PushButton && field.Tooltip.isEmpty()) {
            unnamed.insert(field.Name);
        }
    }
    // The text and field checks carry their count even when they pass, as "0". The font check
    // names at most five fonts, and missing bookmarks matter only from 20 pages on.
    return {
        {QStringLiteral("tagged"), r.Tagged ? Status::Pass : Status::Fail, QString()},
        {QStringLiteral("language"), r.Language.isEmpty() ? Status::Warning : Status::Pass, r.Language},
        {QStringLiteral("title"), r.Title.isEmpty() ? Status::Warning : Status::Pass, r.Title},
        {QStringLiteral("text"), text, QString::number(pagesWithoutText)},
        {QStringLiteral("fonts"), unembedded.isEmpty() ? Status::Pass : Status::Warning,
         unembedded.mid(0, 5).join(QStringLiteral(", "))},
        {QStringLiteral("fieldNames"), unnamed.isEmpty() ? Status::Pass : Status::Warning,
         QString::number(unnamed.size())},
        {QStringLiteral("bookmarks"), r.Pages >= 20 && r.Bookmarks == 0 ? Status::Warning : Status::Pass, QString()},
    };
}

// Sizes that round to the same text share one count: 595.28 by 841.89 and 595 by 842 both become
// "595 × 842 pt". Halves go to the even number, so 612.5 gives 612.
void PageSizeTally::Add(double width, double height)
{
    const auto rounded = [](double value) { return QString::number(static_cast<qint64>(core::RoundHalfToEven(value))); };
    const QString key = rounded(width) + QStringLiteral(" × ") + rounded(height) + QStringLiteral(" pt");
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        ++m_counts[*found].second;
        return;
    }
    // Must come before the append: the size of the list at this point is the position the new
    // entry will take. Entries are never removed or moved, so stored positions stay valid.
    m_index.insert(key, m_counts.size());
    m_counts.emplace_back(key, 1);
}

QStringList PageSizeTally::Entries() const
{
    // Sorting a copy keeps the positions in m_index right for later calls to Add. The stable sort
    // preserves first appearance among equal counts.
    std::vector<std::pair<QString, int>> sorted = m_counts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList entries;
    for (const auto &[key, count] : sorted) {
        entries.append(QStringLiteral("%1 (%2)").arg(key).arg(count));
    }
    return entries;
}

// A word is a run without white space, so punctuation belongs to it: "Hi, 42!" gives 2 words, 6
// characters and 4 letters and digits. Counting goes by UTF-16 unit, so a character outside the
// basic plane counts as two.
TextCounts CountText(const QString &text)
{
    TextCounts counts;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
            continue;
        }
        ++counts.Characters;
        if (c.isLetter() || c.isDigit()) {
            ++counts.LettersAndDigits;
        }
        if (!inWord) {
            ++counts.Words;
            inWord = true;
        }
    }
    return counts;
}

} // namespace quorin::pdfengine::inspection
