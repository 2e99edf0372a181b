#pragma once

#include "app/Printing/PrintRequest.h"
#include "engine/PdfPageSize.h"
#include "engine/worker/PdfPageRender.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstddef>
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
// Takes one rendered page: its place in the list asked for and its image (exactly the size asked,
// premultiplied ARGB32), in the list's order (PdfPageTake).
using PageTake = quorin::pdfengine::worker::PdfPageTake;
// Renders a list of pages, each handed to take once, in the list's order, awaiting each take before the
// next page is handed over (IPdfWorkerClient::RenderPagesAsync). Throws the first failure of a render or
// of a take once none is rendering; stop ends it as OperationCanceledException. Runs on the caller's
// thread.
using PagesRenderer = std::function<QCoro::Task<>(
    std::vector<quorin::pdfengine::worker::PdfPageRender> pages, PageTake take, std::stop_token stop)>;
// Told the number of pages sent so far, on the caller's thread.
using PrintProgress = std::function<void(int)>;

// Printing a document's pages: each page is placed on the printer's printable area, rasterised at the
// printer's resolution capped at MaxDpi and drawn into a private spool file, which goes to the printer
// queue only once every page is in it. A cancelled or failed job therefore never reaches the printer,
// not even in part. Pages render ahead (on several workers) while earlier ones are drawn, and are drawn
// strictly in the request's order.
namespace QtPrinting {

inline constexpr int MaxDpi = 300;
// The device a job is drawn on: a PDF spool whose paper, printable area and resolution are the named
// queue's with the settings applied (without a queue, the settings' paper, all of it printable). Null
// when the print system does not know the queue.
[[nodiscard]] std::unique_ptr<QPrinter> CreateSpool(
    const QString &printer, const std::optional<PrinterSettings> &settings);

// Prints the request's pages of a document whose page sizes (points, as displayed) are sizes, naming the
// job documentName; render is asked once, for every page of the request. With an outputFile (the argument, else the
// request's) the finished spool is written there and nothing goes to a printer; the PDF printer (the empty name) needs
// one. Completes when the job is in the queue (or the file is written). Fails with IOException when the queue is
// unknown, a page cannot be drawn or the queue refuses the job; with OperationCanceledException when stop is requested
// before a page is drawn; a render failure passes through unchanged. The spool is removed in every case.
[[nodiscard]] QCoro::Task<> PrintAsync(PrintRequest request, QString documentName,
    std::vector<quorin::pdfengine::PdfPageSize> sizes, PagesRenderer render, PrintProgress progress,
    std::stop_token stop, std::optional<QString> outputFile = std::nullopt);

// The arguments of the queue's submit program (lp) for a finished spool file.
[[nodiscard]] QStringList SubmitArguments(const QString &printer, const std::optional<PrinterSettings> &settings,
    const QString &documentName, const QString &spoolFile);

} // namespace QtPrinting

} // namespace lumivelle::printing
