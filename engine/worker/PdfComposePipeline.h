#pragma once

#include "engine/PdfPagePlan.h"
#include "engine/edits/PdfPageEdit.h"

#include <QByteArray>

#include <vector>

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::worker {

struct PdfComposeResult {
    int PageCount = 0;
    QByteArray Bytes; // the whole new PDF file
};

// Makes a new PDF file from page plans of open documents and an edit list:
// 1. a single source opened from a file is reopened and the plan applied to that copy in place, which
//    keeps everything else of the file; otherwise (or when the plan cannot run in place) a new
//    document is composed;
// 2. the edits other than field design are applied in list order;
// 3. the document is saved, as an incremental update only when the copy ran in place, holds
//    signatures and no edit redacts (so the signed bytes stay intact), else rewritten in full;
// 4. the field-design edits run on the saved bytes;
// 5. after a redaction the hidden-content sanitiser runs when it was asked for, form fields whose
//    widgets were redacted away are cut from the form, and the file is rewritten without unused
//    objects so that no earlier revision survives.
// The sources are not changed; every temporary document is released before returning.
[[nodiscard]] PdfComposeResult ComposePdf(const std::vector<const PdfDocument *> &sources,
    const std::vector<PdfPagePlan> &plan, const std::vector<PdfPageEdit> &edits);

} // namespace quorin::pdfengine::worker
