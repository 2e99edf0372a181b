#pragma once

#include <QString>

namespace quorin::pdfengine {

// One top-level object of a page's content as the edit tool shows it. Bounds are page space points.
struct PdfContentObject {
    int Index = 0;  // PDFium's index into the page's object list
    QString Kind;   // "text", "path", "image", "shading", "form" or "other"
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
    // Text objects only; empty or zero otherwise.
    QString Text;
    double FontSize = 0; // 0 when it cannot be read
    QString FontName;    // without a subset prefix
    bool FontEmbedded = false;

    friend bool operator==(const PdfContentObject &, const PdfContentObject &) = default;
};

} // namespace quorin::pdfengine
