#pragma once

#include "engine/edits/PdfPageEdit.h"
#include "engine/ocr/OcrOptions.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace quorin::pdfengine::ocr {

// A class, not an aggregate, for the same reason as OcrOptions.
struct OcrRunRequest {
    OcrRunRequest() = default;
    OcrRunRequest(std::vector<int> pages, OcrOptions options, bool includePagesWithText)
        : Pages(std::move(pages))
        , Options(std::move(options))
        , IncludePagesWithText(includePagesWithText)
    { }

    std::vector<int> Pages; // zero-based; order and repeats do not matter
    OcrOptions Options;
    bool IncludePagesWithText = false; // false: pages that already carry text are skipped
    friend bool operator==(const OcrRunRequest &, const OcrRunRequest &) = default;
};

struct OcrRunResult {
    std::vector<OcrPageResult> Pages; // one per recognised page, in ascending page order
    std::vector<int> SkippedWithText; // ascending

    // The pages on which some word was counted.
    [[nodiscard]] std::vector<OcrPageResult> WithText() const;
    // One text-layer edit for each page of WithText; a page without counted words gets none, even when
    // Tesseract wrote a layer.
    [[nodiscard]] std::vector<PdfPageEdit> Edits() const;
    // The mean word confidence over WithText, weighted by words; 0 when no word counted.
    [[nodiscard]] double Confidence() const;
    // The texts of the pages in page order, empty ones left out, separated by a blank line.
    [[nodiscard]] QString Text() const;
    friend bool operator==(const OcrRunResult &, const OcrRunResult &) = default;
};

// Recognises pages of a document open in a document worker: the worker renders them, Tesseract reads
// them, several pages at a time.
namespace PdfOcrRunner {

// A page with at least this many letters or digits already carries text.
inline constexpr int TextThreshold = 10;
inline constexpr qint64 MaxPixels = 100'000'000;

// clamp(processors / 2, 1, 4): Tesseract runs single-threaded, and the rest of the machine stays usable.
[[nodiscard]] int PagesAtOnce(int processors);
// max(1, length × dpi / 72 rounded half to even), capped at the largest int.
[[nodiscard]] int Pixels(double points, int dpi);

struct PagePicture {
    int Width = 0;
    int Height = 0;
    int Dpi = 0; // the resolution the picture really has, after the pixel cap
    friend bool operator==(const PagePicture &, const PagePicture &) = default;
};
// The size of the picture of a page of width x height points at dpi, lowered to at most MaxPixels.
[[nodiscard]] PagePicture PictureOf(double width, double height, int dpi);

// Whether a page's text holds at least TextThreshold letters or digits, in any script.
[[nodiscard]] bool HasText(const QString &text);

using Progress = std::function<void(int finishedPages)>;

// Prepares the model folder, picks the pages (an index outside the document fails with PdfException
// PageNotFound before any page is recognised), then recognises up to pagesAtOnce pages at a time.
// Progress gets the count of finished pages after each page, on the caller's thread. When pages fail,
// the others still run to their end and the run fails with the error of the first failed page; when
// stop is requested it fails with OperationCanceledException after killing the running Tesseracts.
// pagesAtOnce 0 means PagesAtOnce of this machine's processors.
[[nodiscard]] QCoro::Task<OcrRunResult> RunAsync(std::shared_ptr<worker::IRemotePdfDocument> document, QString program,
    QString modelFolder, OcrRunRequest request, Progress progress = {}, std::stop_token stop = {}, int pagesAtOnce = 0);

} // namespace PdfOcrRunner

} // namespace quorin::pdfengine::ocr
