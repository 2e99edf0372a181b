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

// The writer and the reader are made from one description of each kind's fields (PdfEditWire.cpp), so
// they cannot differ. Writing refuses (ArgumentException) what the reader would refuse: a refused
// request ends the worker, so it is cheaper to fail before anything is sent.
void Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits);
// Throws InvalidDataException for bad counts, kinds and payloads, EndOfStreamException when the
// stream ends inside the list.
[[nodiscard]] std::vector<PdfPageEdit> Read(WireReader &reader);

// Parts of an edit as they travel, for building edit lists by hand: a field's spec, and a page list
// (an int32 count and the pages).
void WriteSpec(WireWriter &writer, const writing::PdfFieldSpec &spec);
void WritePages(WireWriter &writer, const std::vector<int> &pages);

// A mark's JSON with its page set to page; InvalidDataException when the text is not a mark.
[[nodiscard]] PdfMark ReadMark(const QString &json, int page);

} // namespace PdfEditWire

} // namespace quorin::pdfengine::worker
