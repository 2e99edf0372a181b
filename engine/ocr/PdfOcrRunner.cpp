/*
 * Recognises the requested pages of one document and sums up the outcome. RunAsync prepares the
 * models, sorts out the pages that already carry text, and starts a few lanes that share one Run
 * and draw page slots from it. Each lane has a page rendered, encoded as PNG and read by
 * Tesseract, then stores a result or an exception in that page's slot. Once the lanes have ended,
 * Collect turns the slots into an OcrRunResult or throws. The OcrRunResult methods derive their
 * answers from the stored pages at each call.
 */
#include "engine/ocr/PdfOcrRunner.h"

#include "engine/PdfException.h"
#include "engine/ocr/TesseractOcr.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/RunOnPool.h"

#include <QStringView>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace quorin::pdfengine::ocr {

// Returns copies in the order of Pages. Edits and Confidence both build on this filter, so they
// agree on which pages count.
std::vector<OcrPageResult> OcrRunResult::WithText() const
{
    std::vector<OcrPageResult> pages;
    std::copy_if(Pages.begin(), Pages.end(), std::back_inserter(pages),
        [](const OcrPageResult &page) { return page.Words > 0; });
    return pages;
}

std::vector<PdfPageEdit> OcrRunResult::Edits() const
{
    std::vector<PdfPageEdit> edits;
    for (const OcrPageResult &page : WithText()) {
        edits.emplace_back(PdfTextLayerEdit {page.Page, page.Layer});
    }
    return edits;
}

// Pages count by their words: 100 words at 90 and 50 words at 60 give (9000 + 3000) / 150 = 80,
// not the plain mean of 75.
double OcrRunResult::Confidence() const
{
    double weighted = 0;
    qint64 words = 0;
    for (const OcrPageResult &page : WithText()) {
        weighted += page.Confidence * page.Words;
        words += page.Words;
    }
    return words <= 0 ? 0 : weighted / static_cast<double>(words);
}

// Works from Pages, not WithText, so a page whose text is not empty appears even if none of its
// words entered the confidence.
QString OcrRunResult::Text() const
{
    // Sorting a copy leaves the result itself unchanged and lets the method stay const.
    std::vector<OcrPageResult> pages = Pages;
    std::stable_sort(pages.begin(), pages.end(), [](const auto &a, const auto &b) { return a.Page < b.Page; });
    QStringList texts;
    for (const OcrPageResult &page : pages) {
        if (!page.Text.isEmpty()) {
            texts.push_back(page.Text);
        }
    }
    return texts.join(QStringLiteral("\n\n"));
}

namespace PdfOcrRunner {

namespace {

// What the pages of one run share. Every coroutine of a run resumes on the caller's thread, so the
// counters need no lock; each page writes only its own slot.
struct Run {
    std::shared_ptr<worker::IRemotePdfDocument> Document;
    QString Program;
    QString ModelFolder;
    OcrOptions Options;
    std::vector<PdfPageSize> Sizes;
    std::vector<int> Pages; // to recognise, ascending; slot k is Pages[k]
    // Same length as Pages. A slot stays empty until its page succeeds.
    std::vector<std::optional<OcrPageResult>> Results;
    // Same length as Pages. A null pointer means that the page has not failed.
    std::vector<std::exception_ptr> Failures;
    // The next slot to hand out, shared by the lanes.
    size_t Next = 0;
    int Finished = 0;
    Progress Report;
    std::stop_token Stop;
};

void ThrowIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
}

// The shared pointer is taken by value, so the run outlives each suspension. Stop is checked
// between the stages, so a cancelled run does not go on to encode or recognise a page.
QCoro::Task<OcrPageResult> RecognizePageAsync(std::shared_ptr<Run> run, int page)
{
    const PdfPageSize size = run->Sizes.at(static_cast<size_t>(page));
    const PagePicture picture = PictureOf(size.Width, size.Height, run->Options.Dpi);
    QByteArray pixels = co_await run->Document->RenderAsync(page, picture.Width, picture.Height, 0, run->Stop);
    ThrowIfStopped(run->Stop);
    QByteArray png = co_await core::RunOnPool(
        [pixels = std::move(pixels), picture] { return TesseractOcr::ToPng(pixels, picture.Width, picture.Height); });
    ThrowIfStopped(run->Stop);
    OcrOptions options = run->Options;
    // Tesseract must be told the resolution the picture really has, which is below the requested
    // one when PictureOf had to shrink it.
    options.Dpi = picture.Dpi;
    co_return co_await TesseractOcr::RecognizeAsync(
        run->Program, run->ModelFolder, page, std::move(png), std::move(options), run->Stop);
}

// One of the run's lanes: takes the next page in ascending order until none is left. A failed page
// does not stop the lane; only cancellation does.
QCoro::Task<> LaneAsync(std::shared_ptr<Run> run)
{
    while (run->Next < run->Pages.size() && !run->Stop.stop_requested()) {
        // The slot is claimed before the first co_await. Another lane that resumes meanwhile
        // therefore sees the advanced counter and takes a different page.
        const size_t slot = run->Next++;
        try {
            run->Results[slot] = co_await RecognizePageAsync(run, run->Pages[slot]);
            ++run->Finished;
            if (run->Report) {
                // This runs inside the try block, so an exception from the progress callback is
                // recorded as a failure of this page.
                run->Report(run->Finished);
            }
        } catch (...) {
            // Cancellation lands here as well. The loop condition then ends the lane, and Collect
            // reports the stop.
            run->Failures[slot] = std::current_exception();
        }
    }
}

// The distinct pages of the request in ascending order, each checked against the document.
std::vector<int> RequestedPages(const OcrRunRequest &request, size_t pageCount)
{
    std::vector<int> pages = request.Pages;
    std::sort(pages.begin(), pages.end());
    // unique drops only neighbouring repeats, so it depends on the sort above: 3, 1, 3 becomes 1,
    // 3.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    for (const int page : pages) {
        if (page < 0 || static_cast<size_t>(page) >= pageCount) {
            throw PdfException::PageNotFound(page);
        }
    }
    return pages;
}

// Moves the results out of the run, so it may be called only once, after the lanes have ended.
OcrRunResult Collect(Run &run, std::vector<int> skipped)
{
    // Checked first so that a cancelled run reports cancellation and not a page error. It also
    // covers slots that no lane claimed.
    ThrowIfStopped(run.Stop);
    // Slots follow page order, so the error thrown is that of the lowest failed page, not of the
    // one that failed earliest.
    for (const std::exception_ptr &failure : run.Failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    OcrRunResult result;
    for (std::optional<OcrPageResult> &page : run.Results) {
        // The optional holds a value here: without a stop the lanes claim every slot, and a slot
        // without a result has a failure, which was thrown above.
        result.Pages.push_back(std::move(*page));
    }
    result.SkippedWithText = std::move(skipped);
    return result;
}

} // namespace

int PagesAtOnce(int processors)
{
    return std::clamp(processors / 2, 1, 4);
}

// A4 width, 595 points at 300 dpi, is 2479.17 and gives 2479. A length of zero still gives one
// pixel.
int Pixels(double points, int dpi)
{
    const double pixels = core::RoundHalfToEven(points * dpi / 72.0);
    // Written as a negated comparison so that NaN, which compares false, takes the capped branch
    // too and never reaches the cast to int.
    if (!(pixels < static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::numeric_limits<int>::max();
    }
    return std::max(1, static_cast<int>(pixels));
}

PagePicture PictureOf(double width, double height, int dpi)
{
    PagePicture picture {Pixels(width, dpi), Pixels(height, dpi), dpi};
    // Multiplied as doubles, because the product of two int sides can overflow int.
    const double area = static_cast<double>(picture.Width) * picture.Height;
    if (area > static_cast<double>(MaxPixels)) {
        // Area grows with the square of the resolution, hence the root. 7200 x 3600 points at 300
        // dpi would be 30000 x 15000 = 450 million pixels; 300 × √(100/450) is 141.4, floored to
        // 141, which gives 14100 x 7050, about 99.4 million.
        picture.Dpi = std::max(1, static_cast<int>(std::floor(dpi * std::sqrt(static_cast<double>(MaxPixels) / area))));
        picture.Width = Pixels(width, picture.Dpi);
        picture.Height = Pixels(height, picture.Dpi);
    }
    return picture;
}

bool HasText(const QString &text)
{
    int count = 0;
    // Counts code points, not UTF-16 units, so a letter stored as a surrogate pair counts once.
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool letterOrDigit = (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
            || category == QChar::Number_DecimalDigit;
        // Stops at the threshold, so a long page is not classified to its end.
        if (letterOrDigit && ++count >= TextThreshold) {
            return true;
        }
    }
    return false;
}

QCoro::Task<OcrRunResult> RunAsync(std::shared_ptr<worker::IRemotePdfDocument> document, QString program,
    QString modelFolder, OcrRunRequest request, Progress progress, std::stop_token stop, int pagesAtOnce)
{
    if (!document) {
        throw core::ArgumentNullException(QStringLiteral("document"));
    }
    const QStringList languages = request.Options.Languages;
    // Looking up and copying model files can block, so it runs on the pool. The lambda holds its
    // own copies because program and modelFolder are moved into the run later.
    co_await core::RunOnPool(
        [program, modelFolder, languages] { TesseractOcr::PrepareModels(program, modelFolder, languages); });
    ThrowIfStopped(stop);

    auto run = std::make_shared<Run>();
    run->Sizes = document->PageSizes();
    std::vector<int> skipped;
    for (const int page : RequestedPages(request, run->Sizes.size())) {
        // The text is fetched only when pages with text are to be skipped; otherwise every
        // requested page goes straight to recognition.
        if (!request.IncludePagesWithText && HasText(co_await document->GetTextAsync(page, stop))) {
            skipped.push_back(page);
        } else {
            run->Pages.push_back(page);
        }
        ThrowIfStopped(stop);
    }
    // Moved only now, since the loop above still reads page texts through document.
    run->Document = std::move(document);
    run->Program = std::move(program);
    run->ModelFolder = std::move(modelFolder);
    run->Options = request.Options;
    // Both vectors get their full size before a lane starts, because lanes write by index and
    // never grow them.
    run->Results.resize(run->Pages.size());
    run->Failures.resize(run->Pages.size());
    run->Report = std::move(progress);
    run->Stop = stop;

    // There are never more lanes than pages, and none when every page was skipped; Collect then
    // returns an empty page list.
    const int lanes = std::min<int>(
        pagesAtOnce > 0 ? pagesAtOnce : PagesAtOnce(QThread::idealThreadCount()), static_cast<int>(run->Pages.size()));
    std::vector<QCoro::Task<>> running;
    for (int lane = 0; lane < lanes; ++lane) {
        // A QCoro task starts at once and runs to its first suspension, so the lanes are already
        // overlapping before the loop below awaits them.
        running.push_back(LaneAsync(run));
    }
    for (QCoro::Task<> &lane : running) {
        // Every lane must end before Collect empties the slots. Page errors were caught inside the
        // lanes, so they do not cut this loop short.
        co_await std::move(lane);
    }
    co_return Collect(*run, std::move(skipped));
}

} // namespace PdfOcrRunner

} // namespace quorin::pdfengine::ocr
