#pragma once

// The plain-data rules of document inspection and extraction, shared by PdfDocument's inspection and
// its tests.

#include "engine/PdfOutlineItem.h"
#include "engine/inspection/PdfInspection.h"

#include <QHash>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace quorin::pdfengine::inspection {

inline constexpr int MaxNameLength = 120;
// Catalogues and attachment contents are read only up to this size.
inline constexpr qint64 MaxReadBytes = 536870912;

// What the accessibility checks need of a form field.
struct FieldFacts {
    QString Name;
    QString Tooltip;
    bool PushButton = false;
};

// A file name made from a name found in a document: its last path component, characters that are
// not allowed in portable file names replaced by '_', spaces and full stops trimmed from both ends,
// "file" when nothing is left, cut to MaxNameLength characters.
[[nodiscard]] QString SafeName(const QString &name);

// folder/name, or folder/"base (n).ext" with the smallest n >= 2 that names no existing file. Nothing
// is reserved: the name is free only at the moment of the test.
[[nodiscard]] QString UniquePath(const QString &folder, const QString &name);

// A font's base name without the six-letter subset prefix ("ABCDEF+Helvetica" gives "Helvetica").
[[nodiscard]] QString WithoutSubsetPrefix(const QString &name);

// The value of an XMP property in attribute form (name="value") or element form (<name>value</name>),
// trimmed; empty when absent.
[[nodiscard]] QString XmpValue(const QString &xmp, const QString &name);

// The dc:title of an XMP packet, entities decoded and trimmed; empty when absent.
[[nodiscard]] QString XmpTitle(const QString &xmp);

// Every item of the outline tree.
[[nodiscard]] int CountOutline(const std::vector<PdfOutlineItem> &items);

// Reads Lang, the PDF/A claim and (when Title is still empty) the XMP title from the catalogue of the
// file at path with the engine's own reader. Skipped for an encrypted document, a missing file or one
// over MaxReadBytes; a damaged file ends it quietly, keeping what was read so far. A stop request
// between its steps throws OperationCanceledException.
void ReadCatalog(const std::optional<QString> &path, PdfInspection &result, const std::stop_token &stop);

// The seven accessibility checks, always in the same order.
[[nodiscard]] std::vector<PdfCheck> Checks(const PdfInspection &result, const std::vector<FieldFacts> &fields);

// Counts page sizes by their rounded text ("612 × 792 pt") and lists them most frequent first,
// equal counts in order of first appearance.
class PageSizeTally
{
public:
    void Add(double width, double height);
    [[nodiscard]] QStringList Entries() const;

private:
    std::vector<std::pair<QString, int>> m_counts; // in order of first appearance
    QHash<QString, std::size_t> m_index;
};

// The text statistics of one page's text.
struct TextCounts {
    qint64 Words = 0;
    qint64 Characters = 0; // not white space
    qint64 LettersAndDigits = 0;
};
[[nodiscard]] TextCounts CountText(const QString &text);

// A page with fewer letters and digits than this counts as a page without text.
inline constexpr int MinTextLettersAndDigits = 10;

} // namespace quorin::pdfengine::inspection
