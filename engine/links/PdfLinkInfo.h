#pragma once

#include <QString>

namespace quorin::pdfengine {

// One Link annotation of a page and where it leads. The rectangle is page space, normalised.
struct PdfLinkInfo {
    int AnnotIndex = 0; // index in the page's annotation list
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
    QString Uri;         // the address of a URI action; empty otherwise
    int TargetPage = -1; // zero-based page of an internal destination; -1 for none or unknown

    friend bool operator==(const PdfLinkInfo &, const PdfLinkInfo &) = default;
};

} // namespace quorin::pdfengine
