#pragma once

// The application's readers of worker replies, each turning the fields after the status byte into
// records. They live apart from the requests' coroutines so that the reply fuzzer links them alone.
// A worker taken over by a hostile file can send anything: every count is bounded and every
// allocation grows with the bytes that really arrive. Bad fields throw InvalidDataException (or
// FormatException for a malformed string length); a reply cut short throws EndOfStreamException.

#include "engine/PdfException.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageText.h"
#include "engine/PdfSearchResult.h"
#include "engine/forms/PdfFormField.h"
#include "engine/marks/PdfMark.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

namespace quorin::pdfengine::worker {

class WireReader;

namespace PdfWorkerReplies {

// The error code and message of a failed request, as the exception the client throws.
[[nodiscard]] PdfException ReadError(WireReader &reader);

// The reply of a compose request, read whole whatever happens to the output.
struct DocumentReply {
    int PageCount = 0;
    std::optional<QString> WriteFailure;
};

// Copies the composed document to output piece by piece; after a failed write the rest is still read,
// so that the worker stays in step.
[[nodiscard]] DocumentReply ReadDocument(WireReader &reader, QIODevice &output);

// BGRA pixels of exactly width x height x 4 bytes, the size the client asked for: from the reply, or
// from shared, the client's render memory of at least that size, when the worker rendered into it.
[[nodiscard]] QByteArray ReadPixels(WireReader &reader, int width, int height, const char *shared = nullptr);
// The byte count that leads the pixels, width x height x 4; InvalidDataException for any other.
[[nodiscard]] qint64 ReadPixelCount(WireReader &reader, int width, int height);
[[nodiscard]] PdfSearchResult ReadSearch(WireReader &reader);
[[nodiscard]] PdfPageText ReadPageCharacters(WireReader &reader);
// Each mark with its page set to page.
[[nodiscard]] std::vector<PdfMark> ReadMarks(WireReader &reader, int page);
[[nodiscard]] std::vector<PdfFormField> ReadFormFields(WireReader &reader);
[[nodiscard]] PdfPageGeometry ReadGeometry(WireReader &reader);
// The paths of an image export, at most MaxImagePages of them.
[[nodiscard]] QStringList ReadPaths(WireReader &reader);

} // namespace PdfWorkerReplies

} // namespace quorin::pdfengine::worker
