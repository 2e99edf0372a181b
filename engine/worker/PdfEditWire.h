#pragma once

#include "engine/edits/PdfPageEdit.h"

#include <vector>

namespace quorin::pdfengine::worker {

class WireReader;
class WireWriter;

// The edit list of the compose request on the worker protocol: a count, then per edit its kind byte,
// its page list and the kind's fields. Every count a peer sends is bounded before anything is
// allocated for it.
namespace PdfEditWire {

inline constexpr int MaxEdits = 1000;
inline constexpr int MaxPages = 100000;
inline constexpr int MaxAreas = 100000;
inline constexpr int MaxOptions = 10000;

enum Kind : quint8 {
    Crop = 1,
    Resize = 2,
    Stamp = 3,
    AddText = 4,
    Mark = 5,
    MarkDelete = 6,
    MarkPlace = 7,
    FieldValue = 8,
    Flatten = 9,
    FieldCreate = 10,
    FieldUpdate = 11,
    FieldDelete = 12,
    TextLayer = 13,
    Redact = 14,
    ApplyRedactions = 15,
    RemoveHidden = 16,
    Content = 17,
};

void Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits);
// Throws InvalidDataException for bad counts, kinds and payloads, EndOfStreamException when the
// stream ends inside the list.
[[nodiscard]] std::vector<PdfPageEdit> Read(WireReader &reader);

void WriteSpec(WireWriter &writer, const writing::PdfFieldSpec &spec);
[[nodiscard]] writing::PdfFieldSpec ReadSpec(WireReader &reader);

// Left, bottom, right, top as four float64.
void WriteRect(WireWriter &writer, const PdfRect &rect);
[[nodiscard]] PdfRect ReadRect(WireReader &reader);

void WritePages(WireWriter &writer, const std::vector<int> &pages);
[[nodiscard]] std::vector<int> ReadPages(WireReader &reader);

// An int32 in 0 to maximum, else InvalidDataException "Invalid count in a worker request.".
[[nodiscard]] int Count(WireReader &reader, int maximum);

// A mark's JSON with its page set to page; InvalidDataException when the text is not a mark.
[[nodiscard]] PdfMark ReadMark(const QString &json, int page);

} // namespace PdfEditWire

} // namespace quorin::pdfengine::worker
