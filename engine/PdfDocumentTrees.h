#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorin::pdfengine::writing {
class PdfFile;
}

// Checks, with our own reader, the two trees that PDFium walks without guarding against a hostile
// shape: the page tree, which it changes in place when pages are deleted or moved, and the form's
// field tree, which it loads once per path to each field (a kid listed twice on each of 30 levels
// means a billion visits). A tree here is sound when every node is reached once, by one path, within
// a depth and a node count.
namespace quorin::pdfengine::PdfDocumentTrees {

inline constexpr int MaxPageTreeDepth = 64;
inline constexpr int MaxFieldTreeDepth = 32;
inline constexpr int MaxFieldNodes = 100000;

// The file read by our own reader as its cross-reference data says; null when that fails (a damaged
// file that only opens with a rebuilt table, a password that does not open it).
[[nodiscard]] std::unique_ptr<writing::PdfFile> ReadCleanly(QByteArray bytes, const std::optional<QString> &password);

// Whether the page tree is sound and has exactly pageCount pages (what PDFium counted).
[[nodiscard]] bool IsSoundPageTree(const writing::PdfFile &file, int pageCount);

// Whether the form's field tree reaches a node twice, or goes deeper or holds more nodes than the
// bounds. Nodes our reader cannot read are passed over: PDFium skips what it cannot read as well.
[[nodiscard]] bool IsFieldTreeOutOfBounds(const writing::PdfFile &file);

} // namespace quorin::pdfengine::PdfDocumentTrees
