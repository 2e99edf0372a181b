#pragma once

#include "engine/creation/TextPdfRequest.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace quorin::pdfengine::creation {

// Lengths are PDF points.

// Pages blank pages of Width x Height.
struct BlankPdfRequest {
    double Width = 0;
    double Height = 0;
    int Pages = 0;

    friend bool operator==(const BlankPdfRequest &, const BlankPdfRequest &) = default;
};

// One page per picture, in list order. A paper side of 0 or less gives each page the size of its
// picture at 96 pixels per inch.
struct ImagesPdfRequest {
    QStringList Images;
    double PaperWidth = 0;
    double PaperHeight = 0;
    double Margin = 0;

    friend bool operator==(const ImagesPdfRequest &, const ImagesPdfRequest &) = default;
};

// A .docx, .xlsx or .pptx file typeset as Markdown on pages of PageWidth x PageHeight.
struct OfficePdfRequest {
    QString Path;
    double PageWidth = 0;
    double PageHeight = 0;

    friend bool operator==(const OfficePdfRequest &, const OfficePdfRequest &) = default;
};

// What a new PDF is made from.
using PdfCreateRequest = std::variant<BlankPdfRequest, ImagesPdfRequest, TextPdfRequest, OfficePdfRequest>;

} // namespace quorin::pdfengine::creation
