#pragma once

namespace quorin::pdfengine {

// One page of a composed document: page Page of source document Source, turned clockwise by
// QuarterTurns quarter turns on top of its own rotation (any integer, taken modulo 4), or a blank page
// of BlankWidth x BlankHeight points when Source is Blank. A plan is a list of these, one per page of
// the result.
struct PdfPagePlan {
    static constexpr int Blank = -1;

    int Source = 0;
    int Page = 0;
    int QuarterTurns = 0;
    double BlankWidth = 0;
    double BlankHeight = 0;

    [[nodiscard]] static PdfPagePlan BlankPage(double width, double height)
    {
        return PdfPagePlan{Blank, 0, 0, width, height};
    }

    [[nodiscard]] bool operator==(const PdfPagePlan &other) const = default;
};

} // namespace quorin::pdfengine
