#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::worker {

class IByteSink;
class IByteSource;
class WireReader;
class WireWriter;

// The worker side of the document worker: reads requests from input, serves
// each with the engine and writes its reply to output, one at a time on the
// calling thread. It keeps the documents the client opened, under ids 1, 2, 3,
// … that are never reused while it runs.
//
// Every request is read whole before anything acts on it, so the two streams
// stay in step. A request that cannot be read whole (an unknown opcode, a bad
// count or kind in a list) is answered with an error reply and then ends the
// host: the client cannot know where the next request would begin, so it starts
// a new worker. Failures of the work itself are answered and the host goes on.
namespace PdfWorkerHost {

// What a request does once it has been read whole: the engine work, then the reply fields.
using Action = std::function<void(WireWriter &reply)>;
// The open document with an id; an id that is not open fails with InvalidOperationException.
using DocumentLookup = std::function<const PdfDocument &(qint32 id)>;
// Reads every field of one request beyond opening, showing and reading documents (marks, fields,
// composing, creating, protecting, compressing, page images, named tools); an opcode it does not know
// fails with InvalidOperationException.
using FurtherRequests = Action (*)(quint8 opcode, WireReader &reader, const DocumentLookup &document);

// Runs the named tool on document (null when the request names none) and answers its result's JSON, as
// PdfTools::Run does.
using ToolRunner = QString (*)(const PdfDocument *document, const QString &name, const QString &argumentsJson);
// Reads a tool request whole; its action runs the tool with run. A program that loads its tools chooses
// among them by the tool's name here.
[[nodiscard]] Action ReadToolRequest(WireReader &reader, const DocumentLookup &document, ToolRunner run);

// The further requests served by the engine linked into this program.
[[nodiscard]] Action ReadFurtherRequest(quint8 opcode, WireReader &reader, const DocumentLookup &document);

// Serves until the exit request or the end of the input (answers 0), or until a
// failure ends it (answers 1: a request cut short, a broken output, a request
// that cannot be read whole, memory that ran out, which is answered with
// StatusOutOfMemory alone). Other failures that are not the tree's own errors
// pass through to the caller. Every open document is released before
// returning. The streams are not closed.
[[nodiscard]] int Run(IByteSource &input, IByteSink &output);
// Run with the further requests read by further: a program that loads them only when one arrives passes
// its loader.
[[nodiscard]] int Run(IByteSource &input, IByteSink &output, FurtherRequests further);

// The worker role of a program: Run on the standard input and output, with no window, data folder or
// database; the application object only tells the engine where the program lies. argc and argv are
// the program's own and must outlive the call. A memory limit among the arguments (PdfWorkerMemoryLimit)
// is applied first; one that cannot be applied ends the worker at once (answers 1).
[[nodiscard]] int RunOnStandardStreams(int &argc, char **argv);
[[nodiscard]] int RunOnStandardStreams(int &argc, char **argv, FurtherRequests further);

} // namespace PdfWorkerHost

} // namespace quorin::pdfengine::worker
