#pragma once

// Page annotations as marks and back: reading, finding, removing, moving and writing. Every function
// here runs with Pdfium::Sync() held by its caller and borrows the handles it is given.

#include "engine/edits/PdfPageEdit.h"
#include "engine/marks/PdfMark.h"
#include "engine/marks/StoredMarkColors.h"
#include "engine/native/PdfiumTypes.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine::marks {

// The marks of a loaded page in annotation order; links, widgets and pop-ups give none. stored: the page's
// annotations as our own reader found them in the file, for the colours PDFium withholds; it is used only
// when it matches the page.
[[nodiscard]] std::vector<PdfMark> ReadMarks(
    native::FPDF_PAGE page, int pageIndex, const std::vector<StoredAnnotation> &stored = {});
// One annotation (at index on its page) as a mark, or nothing; storedColor stands in for a colour PDFium
// withholds.
[[nodiscard]] std::optional<PdfMark> ReadMark(
    native::FPDF_ANNOTATION annot, int index, int pageIndex, std::optional<quint32> storedColor = std::nullopt);
[[nodiscard]] std::vector<std::vector<double>> InkStrokes(native::FPDF_ANNOTATION annot);
[[nodiscard]] std::vector<double> QuadPoints(native::FPDF_ANNOTATION annot);
// The annotation's rectangle with its corners ordered; nothing when it cannot be read.
[[nodiscard]] std::optional<PdfRect> NormalizedRect(native::FPDF_ANNOTATION annot);
// The text of a string entry; empty when absent.
[[nodiscard]] QString AnnotString(native::FPDF_ANNOTATION annot, const char *key);
void SetAnnotString(native::FPDF_ANNOTATION annot, const char *key, const QString &value);

// The id of an annotation of another program that has no /NM. It names the annotation by its index and
// also records its subtype, rectangle and a digest of its text, dates and flags, so that FindMark can tell
// when an earlier edit has moved another annotation into that index, even one of the same subtype and
// rectangle.
[[nodiscard]] QString PositionalId(native::FPDF_ANNOTATION annot, int index, int subtype, const PdfRect &rect);
// The index of the annotation a mark id names, or -1.
[[nodiscard]] int FindMark(native::FPDF_PAGE page, const QString &id);
// Removes the annotation and its pop-up.
void RemoveAnnot(native::FPDF_PAGE page, int index);

void DeleteMark(native::FPDF_PAGE page, const PdfMarkDeleteEdit &edit);
void PlaceMark(native::FPDF_PAGE page, const PdfMarkPlaceEdit &edit);

// Writes one mark onto a loaded page, replacing the annotation that has its id; the caller's mark is not
// changed. Other programs' marks are refused.
void UpsertMark(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, const PdfMark &source);
// Makes PDFium generate and keep the appearance streams the page's annotations lack, and store every
// annotation of the page (popups aside) as an object of its own rather than inside the page's list.
void BuildAppearances(native::FPDF_PAGE page);

} // namespace quorin::pdfengine::marks
