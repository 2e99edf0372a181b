#pragma once

#include <QString>

#include <vector>

namespace vellix::testing {

// One word as pdftotext reads it: its text and its box in points from the page's top-left corner.
struct WordBox {
    QString Text;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// The words pdftotext finds in a PDF file, with their boxes, in its reading order; a failing pdftotext
// fails the calling test.
[[nodiscard]] std::vector<WordBox> WordBoxes(const QString &pdf);

} // namespace vellix::testing
