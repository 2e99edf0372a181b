#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace quorin::pdfengine::conversion {

// A box on a page: left, bottom, right, top in points, origin at the bottom-left corner. It travels as
// a plain array of four numbers, not as a rectangle record.
using PdfBox = std::array<double, 4>;

// What to compare the open document with: the other file and its password (empty for none).
struct PdfCompareRequest {
    QString Other;
    QString Password;

    [[nodiscard]] bool operator==(const PdfCompareRequest &other) const = default;
};

// One page position of a comparison. "Removed" is on the first document's page and not on the
// second's; "added" the other way round. A page missing on one side has -1 there.
struct PdfPageDiff {
    int PageA = -1;
    int PageB = -1;
    std::vector<PdfBox> Removed; // in the first page's word order
    std::vector<PdfBox> Added; // in the second page's word order
    std::vector<QString> RemovedText; // parallel to Removed
    std::vector<QString> AddedText; // parallel to Added
    // Areas whose pixels changed and that touch no removed or added word.
    std::vector<PdfBox> Visual;
    double VisualChange = 0; // share of changed pixels, 0 to 1
    bool SizeChanged = false;
    // Degrees the second page is turned clockwise from the first (0, 90, 180 or 270). A turned page is
    // compared as it lies, so turning it alone changes no word and no area: it is named here instead.
    int Rotation = 0;

    // A changed share of pixels alone is no change: only what the boxes show counts.
    [[nodiscard]] bool HasChanges() const noexcept
    {
        return PageA < 0 || PageB < 0 || !Removed.empty() || !Added.empty() || !Visual.empty() || SizeChanged
            || Rotation != 0;
    }
    [[nodiscard]] bool operator==(const PdfPageDiff &other) const = default;
};

// The result of comparing two documents page by page, pages paired by position.
struct PdfComparison {
    std::vector<PdfPageDiff> Pages; // one per compared position, in page order
    int PagesA = 0; // every page of the first document, compared or not
    int PagesB = 0;

    [[nodiscard]] int ChangedPages() const noexcept
    {
        return static_cast<int>(
            std::count_if(Pages.begin(), Pages.end(), [](const PdfPageDiff &page) { return page.HasChanges(); }));
    }
    [[nodiscard]] bool operator==(const PdfComparison &other) const = default;
};

} // namespace quorin::pdfengine::conversion
