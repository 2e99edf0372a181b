#pragma once

#include "app/Printing/PrintRequest.h"
#include "engine/PdfPageSize.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QPrinter;

namespace lumivelle::printing {

// The pixels of one page: (page index, width, height, quarter turns, stop) → exactly width x height x 4
// bytes, blue, green, red, alpha (premultiplied), top row first. Runs on the caller's thread.
using PageRenderer = std::function<QCoro::Task<QByteArray>(int, int, int, int, std::stop_token)>;
// Told the number of pages sent so far, on the caller's thread.
using PrintProgress = std::function<void(int)>;

// Printing a document's pages: each page is placed on the printer's printable area, rasterised at the
// printer's resolution capped at MaxDpi and drawn into a private spool file, which goes to the printer
// queue only once every page is in it. A cancelled or failed job therefore never reaches the printer,
// not even in part.
namespace QtPrinting {

inline constexpr int MaxDpi = 300;

// The device a job is drawn on: a PDF spool whose paper, printable area and resolution are the named
// queue's with the settings applied (without a queue, the settings' paper, all of it printable). Null
// when the print system does not know the queue.
[[nodiscard]] std::unique_ptr<QPrinter> CreateSpool(
    const QString &printer, const std::optional<PrinterSettings> &settings);

// Prints the request's pages of a document whose page sizes (points, as displayed) are sizes, naming the
// job documentName. With an outputFile (the argument, else the request's) the finished spool is written
// there and nothing goes to a printer; the PDF printer (the empty name) needs one. Completes when the job is in the
// queue (or the file is written). Fails with IOException when the queue is unknown, a page cannot be drawn or the queue
// refuses the job; with OperationCanceledException when stop is requested before a page; a render failure passes
// through unchanged. The spool is removed in every case.
[[nodiscard]] QCoro::Task<> PrintAsync(PrintRequest request, QString documentName,
    std::vector<quorin::pdfengine::PdfPageSize> sizes, PageRenderer render, PrintProgress progress,
    std::stop_token stop, std::optional<QString> outputFile = std::nullopt);

// The arguments of the queue's submit program (lp) for a finished spool file.
[[nodiscard]] QStringList SubmitArguments(const QString &printer, const std::optional<PrinterSettings> &settings,
    const QString &documentName, const QString &spoolFile);

} // namespace QtPrinting

} // namespace lumivelle::printing
