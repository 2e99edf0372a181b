#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorin::pdfengine::ocr {

// What Tesseract is asked to do for every page of a run. The constructors keep it a class rather than an
// aggregate, which g++ 12 would destroy twice when a temporary is passed to a coroutine.
struct OcrOptions {
    OcrOptions() = default;
    OcrOptions(QStringList languages, int dpi, int pageSegmentation)
        : Languages(std::move(languages))
        , Dpi(dpi)
        , PageSegmentation(pageSegmentation)
    { }

    QStringList Languages; // Tesseract language codes, in the order given to Tesseract
    int Dpi = 300; // resolution of the page picture, passed to Tesseract
    int PageSegmentation = 3;
    friend bool operator==(const OcrOptions &, const OcrOptions &) = default;
};

// What Tesseract found on one page.
struct OcrPageResult {
    int Page = 0; // zero-based
    QByteArray Layer; // a one-page PDF of invisible text only
    QString Text; // "" when Tesseract wrote none
    double Confidence = 0; // mean word confidence, 0 to 100; 0 when no word counted
    int Words = 0; // the words that entered the confidence
    friend bool operator==(const OcrPageResult &, const OcrPageResult &) = default;
};

} // namespace quorin::pdfengine::ocr
