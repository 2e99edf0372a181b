#pragma once

#include <QString>

namespace quorin::pdfengine::creation {

// A plain-text or Markdown document to typeset. Lengths are PDF points.
struct TextPdfRequest {
    QString Text;
    bool Markdown = false;
    double PageWidth = 595.0;
    double PageHeight = 842.0;
    double Margin = 56.7;
    double FontSize = 11.0;
    QString Title;

    friend bool operator==(const TextPdfRequest &, const TextPdfRequest &) = default;
};

} // namespace quorin::pdfengine::creation
