#include "engine/conversion/PdfCompare.h"

#include "engine/PdfDocument.h"
#include "engine/PdfPageSize.h"
#include "engine/conversion/PdfCompare_p.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Errors.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorin::pdfengine::conversion {

namespace {

using namespace PdfCompareSteps;

constexpr double PointsPerPixel = 72.0 / PdfCompare::Dpi;

struct PageWords {
    std::vector<QString> Texts;
    std::vector<PdfRect> Boxes;
};

PageWords Words(const PdfDocument &document, int page)
{
    PageWords words;
    const PdfPageLayout layout = document.GetPageLayout(page);
    for (const PdfTextLine &line : layout.Lines) {
        for (const PdfWord &word : line.Words) {
            if (words.Texts.size() == static_cast<size_t>(PdfCompare::MaxWords)) {
                return words;
            }
            words.Texts.push_back(word.Text);
            words.Boxes.push_back(word.Box);
        }
    }
    return words;
}

// Pixels of a page side at the comparison's resolution, at least one. An absurd page size stays
// absurd rather than overflowing, so that rendering refuses it.
int Pixels(double points)
{
    return static_cast<int>(std::clamp(std::trunc(points * PdfCompare::Dpi / 72.0), 1.0, 1e9));
}

// The marked cells of two renders of w x h BGRA pixels, and the share of changed pixels.
struct ChangedCells {
    std::vector<bool> Marked;
    int Columns = 0;
    int Rows = 0;
    double Share = 0;
};

ChangedCells CompareRenders(const QByteArray &a, const QByteArray &b, int w, int h)
{
    constexpr int cell = PdfCompare::CellSize;
    ChangedCells cells;
    cells.Columns = (w + cell - 1) / cell;
    cells.Rows = (h + cell - 1) / cell;
    cells.Marked.assign(static_cast<size_t>(cells.Columns) * cells.Rows, false);
    const auto *pa = reinterpret_cast<const uchar *>(a.constData());
    const auto *pb = reinterpret_cast<const uchar *>(b.constData());
    qint64 changed = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = 4 * (static_cast<size_t>(w) * y + x);
            const int d
                = std::abs(pa[at] - pb[at]) + std::abs(pa[at + 1] - pb[at + 1]) + std::abs(pa[at + 2] - pb[at + 2]);
            if (d > PdfCompare::PixelThreshold) {
                ++changed;
                cells.Marked[static_cast<size_t>(y / cell) * cells.Columns + x / cell] = true;
            }
        }
    }
    cells.Share = static_cast<double>(changed) / (static_cast<double>(w) * h);
    return cells;
}

// A rectangle of cells as a box in points on a page of height pageHeight rendered at w x h pixels;
// the right and bottom edges stop at the rendered page.
PdfBox AreaBox(const CellRect &r, int w, int h, double pageHeight)
{
    constexpr int cell = PdfCompare::CellSize;
    return {cell * r.X0 * PointsPerPixel, pageHeight - std::min(cell * r.Y1, h) * PointsPerPixel,
        std::min(cell * r.X1, w) * PointsPerPixel, pageHeight - cell * r.Y0 * PointsPerPixel};
}

// A word's box, found in its page's own space, in the space of the page as shown (its visible box turned),
// where the areas of a comparison are found.
PdfBox Displayed(const PdfPageGeometry &geometry, const PdfBox &box)
{
    const PdfPoint a = geometry.ToDisplay(box[0], box[1]);
    const PdfPoint b = geometry.ToDisplay(box[2], box[3]);
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

void CompareLook(const PdfDocument &a, const PdfDocument &b, int page, const PdfPageSize &sizeB, PdfPageDiff &diff)
{
    const int w = Pixels(sizeB.Width);
    const int h = Pixels(sizeB.Height);
    const ChangedCells cells = CompareRenders(a.RenderBgra(page, w, h), b.RenderBgra(page, w, h), w, h);
    diff.VisualChange = cells.Share;
    std::vector<PdfBox> words;
    const PdfPageGeometry geometryA = a.GetPageGeometry(page);
    const PdfPageGeometry geometryB = b.GetPageGeometry(page);
    for (const PdfBox &box : diff.Removed) {
        words.push_back(Displayed(geometryA, box));
    }
    for (const PdfBox &box : diff.Added) {
        words.push_back(Displayed(geometryB, box));
    }
    for (const CellRect &rect : MergeCells(cells.Marked, cells.Columns, cells.Rows)) {
        const PdfBox area = AreaBox(rect, w, h, sizeB.Height);
        if (std::none_of(words.begin(), words.end(), [&area](const PdfBox &word) { return Covers(word, area); })) {
            diff.Visual.push_back(area);
        }
    }
}

PdfPageDiff ComparePage(const PdfDocument &a, const PdfDocument &b, int page)
{
    PdfPageDiff diff;
    diff.PageA = page;
    diff.PageB = page;
    const PageWords wordsA = Words(a, page);
    const PageWords wordsB = Words(b, page);
    const WordDiff words = Diff(wordsA.Texts, wordsB.Texts);
    for (const int k : words.Removed) {
        diff.Removed.push_back(Box(wordsA.Boxes[static_cast<size_t>(k)]));
        diff.RemovedText.push_back(wordsA.Texts[static_cast<size_t>(k)]);
    }
    for (const int k : words.Added) {
        diff.Added.push_back(Box(wordsB.Boxes[static_cast<size_t>(k)]));
        diff.AddedText.push_back(wordsB.Texts[static_cast<size_t>(k)]);
    }
    const PdfPageSize sizeA = a.GetPageSize(page);
    const PdfPageSize sizeB = b.GetPageSize(page);
    if (std::fabs(sizeA.Width - sizeB.Width) > PdfCompare::SizeTolerance
        || std::fabs(sizeA.Height - sizeB.Height) > PdfCompare::SizeTolerance) {
        diff.SizeChanged = true; // pixels of pages of different sizes do not line up
        return diff;
    }
    CompareLook(a, b, page, sizeB, diff);
    return diff;
}

} // namespace

PdfComparison PdfCompare::Compare(const PdfDocument &a, const PdfDocument &b, std::stop_token stop)
{
    PdfComparison result;
    result.PagesA = a.PageCount();
    result.PagesB = b.PageCount();
    const int positions = std::min(std::max(result.PagesA, result.PagesB), MaxPagePositions);
    for (int i = 0; i < positions; ++i) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        if (i >= result.PagesA) {
            PdfPageDiff added;
            added.PageB = i;
            result.Pages.push_back(std::move(added));
        } else if (i < result.PagesB) {
            result.Pages.push_back(ComparePage(a, b, i));
        } else {
            PdfPageDiff removed;
            removed.PageA = i;
            result.Pages.push_back(std::move(removed));
        }
    }
    return result;
}

} // namespace quorin::pdfengine::conversion
