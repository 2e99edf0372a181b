#pragma once

#include <QtGlobal>

// The constants both ends of the document worker's pipes share. One request,
// one reply: a request is its opcode byte and its fields; a reply is a status
// byte and, on success, the reply's fields, or on failure an int32 error code
// and a message. The fields of each request and reply are declared in
// WireMessages. Page numbers are zero-based.
namespace quorin::pdfengine::worker::PdfWorkerProtocol {

inline constexpr quint8 OpOpen = 1;
inline constexpr quint8 OpRender = 2;
inline constexpr quint8 OpText = 3;
inline constexpr quint8 OpSearch = 4;
inline constexpr quint8 OpClose = 5;
inline constexpr quint8 OpOutline = 6;
inline constexpr quint8 OpPageText = 7;
inline constexpr quint8 OpCompose = 8;
inline constexpr quint8 OpCreate = 9;
inline constexpr quint8 OpMarks = 10;
inline constexpr quint8 OpGeometry = 11;
inline constexpr quint8 OpFields = 12;
inline constexpr quint8 OpProtect = 13;
inline constexpr quint8 OpUnprotect = 14;
inline constexpr quint8 OpCompress = 15;
inline constexpr quint8 OpExportImages = 16;
inline constexpr quint8 OpTool = 17;
// The first of the client's render slots (RenderSlotPool); OpRenderShared may follow from then on.
inline constexpr quint8 OpShareRenderMemory = 18;
// A render drawn into one of the client's slots instead of sent through the pipe.
inline constexpr quint8 OpRenderShared = 19;
// A lone byte the client sends while a search runs to stop it: the worker ends the search between pages
// with an error reply. One that arrives after the reply was sent is read as a request and ignored.
inline constexpr quint8 OpCancel = 20;
inline constexpr quint8 OpExitAbruptly = 99; // the character c; the worker ends without a reply

inline constexpr quint8 StatusOk = 0;
inline constexpr quint8 StatusError = 1;
// An error reply like StatusError for a request that could not be read whole (a bad count, an unknown
// opcode or kind): the worker cannot tell where the next request would begin, so it ends after this
// reply, and the client starts a new one for the next request.
inline constexpr quint8 StatusRefused = 2;
// A lone status byte from a worker that reached its memory limit while serving a request: it ends after
// sending it, releasing its documents with the process.
inline constexpr quint8 StatusOutOfMemory = 3;

// The last command-line argument that makes the executable a worker.
inline constexpr const char *Argument = "--pdf-worker";
// An argument before it, followed at once by a decimal byte count: the most address space the worker may
// take (RLIMIT_AS), set before it reads a document.
inline constexpr const char *MemoryLimitArgument = "--memory-limit=";

inline constexpr int MaxOutlineItems = 10000;
inline constexpr int MaxOutlineDepth = 32;
inline constexpr int MaxMarks = 100000;
inline constexpr int MaxImagePages = 100000;

} // namespace quorin::pdfengine::worker::PdfWorkerProtocol
