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
#include <numeric>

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

double Middle(const PdfRect &box)
{
    return (box.Bottom + box.Top) / 2;
}

// The words in reading order of the page's own space, whatever its rotation: lines from the top, a word
// joining the line when its middle lies above the bottom of the line's first word, each line from the left.
PageWords InPageOrder(const PageWords &words)
{
    std::vector<size_t> order(words.Boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
        [&](size_t i, size_t j) { return Middle(words.Boxes[i]) > Middle(words.Boxes[j]); });
    std::vector<std::vector<size_t>> lines;
    for (const size_t i : order) {
        if (lines.empty() || Middle(words.Boxes[i]) < words.Boxes[lines.back().front()].Bottom) {
            lines.emplace_back();
        }
        lines.back().push_back(i);
    }
    PageWords sorted;
    for (std::vector<size_t> &line : lines) {
        std::stable_sort(line.begin(), line.end(),
            [&](size_t i, size_t j) { return words.Boxes[i].Left < words.Boxes[j].Left; });
        for (const size_t i : line) {
            sorted.Texts.push_back(words.Texts[i]);
            sorted.Boxes.push_back(words.Boxes[i]);
        }
    }
    return sorted;
}

int QuarterTurns(const PdfPageGeometry &geometry)
{
    return geometry.Turns >= 1 && geometry.Turns <= 3 ? geometry.Turns : 0;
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

int Difference(const uchar *p, const uchar *q)
{
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

// Whether the pixel at (x, y) of `from` matches none of the pixels of `to` within reach of the same place.
bool Unmatched(const uchar *from, const uchar *to, int w, int h, int x, int y, int reach)
{
    const uchar *pixel = from + 4 * (static_cast<size_t>(w) * y + x);
    for (int dy = std::max(0, y - reach); dy <= std::min(h - 1, y + reach); ++dy) {
        for (int dx = std::max(0, x - reach); dx <= std::min(w - 1, x + reach); ++dx) {
            if (Difference(pixel, to + 4 * (static_cast<size_t>(w) * dy + dx)) <= PdfCompare::PixelThreshold) {
                return false;
            }
        }
    }
    return true;
}

// The marked cells of two renders of w x h BGRA pixels, and the share of changed pixels. With a reach of
// one, a pixel that its counterpart's neighbours match is no change either way: pages drawn in different
// orientations differ by such one-pixel shifts of their edges.
ChangedCells CompareRenders(const QByteArray &a, const QByteArray &b, int w, int h, int reach)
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
        const size_t row = static_cast<size_t>(w) * y;
        for (int x = 0; x < w; ++x) {
            // Without reach a pixel is matched by its counterpart alone, which needs no neighbourhood walk.
            const bool differs = reach == 0
                ? Difference(pa + 4 * (row + x), pb + 4 * (row + x)) > PdfCompare::PixelThreshold
                : Unmatched(pa, pb, w, h, x, y, reach) && Unmatched(pb, pa, w, h, x, y, reach);
            if (differs) {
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

// The two pages at one position, each page's geometry read once: reading it loads the page.
struct PagePair {
    const PdfDocument &A;
    const PdfDocument &B;
    int Page = 0;
    PdfPageGeometry GeometryA;
    PdfPageGeometry GeometryB;
    PdfPageSize SizeB;
};

// Compares the pages as the second one is shown: the first is turned as far as the second is turned from it.
void CompareLook(const PagePair &pair, PdfPageDiff &diff)
{
    const PdfDocument &a = pair.A;
    const PdfDocument &b = pair.B;
    const int page = pair.Page;
    const PdfPageSize &sizeB = pair.SizeB;
    const int w = Pixels(sizeB.Width);
    const int h = Pixels(sizeB.Height);
    const int turn = diff.Rotation / 90;
    const ChangedCells cells
        = CompareRenders(a.RenderBgra(page, w, h, turn), b.RenderBgra(page, w, h), w, h, turn == 0 ? 0 : 2);
    diff.VisualChange = cells.Share;
    std::vector<PdfBox> words;
    const PdfPageGeometry &geometryB = pair.GeometryB;
    PdfPageGeometry geometryA = pair.GeometryA;
    geometryA.Turns = QuarterTurns(geometryB);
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

PdfPageDiff ComparePage(PagePair pair)
{
    const PdfDocument &a = pair.A;
    const PdfDocument &b = pair.B;
    const int page = pair.Page;
    PdfPageDiff diff;
    diff.PageA = page;
    diff.PageB = page;
    pair.GeometryA = a.GetPageGeometry(page);
    pair.GeometryB = b.GetPageGeometry(page);
    const PdfPageGeometry &geometryA = pair.GeometryA;
    const PdfPageGeometry &geometryB = pair.GeometryB;
    diff.Rotation = 90 * ((QuarterTurns(geometryB) - QuarterTurns(geometryA) + 4) % 4);
    // A page turned from the other reads in another order as shown; in its own space it reads the same.
    const bool turned = diff.Rotation != 0;
    const PageWords wordsA = turned ? InPageOrder(Words(a, page)) : Words(a, page);
    const PageWords wordsB = turned ? InPageOrder(Words(b, page)) : Words(b, page);
    const WordDiff words = Diff(wordsA.Texts, wordsB.Texts);
    for (const int k : words.Removed) {
        diff.Removed.push_back(Box(wordsA.Boxes[static_cast<size_t>(k)]));
        diff.RemovedText.push_back(wordsA.Texts[static_cast<size_t>(k)]);
    }
    for (const int k : words.Added) {
        diff.Added.push_back(Box(wordsB.Boxes[static_cast<size_t>(k)]));
        diff.AddedText.push_back(wordsB.Texts[static_cast<size_t>(k)]);
    }
    // Sizes are compared in the pages' own space, so that a turn alone is no change of size.
    if (std::fabs(geometryA.Width - geometryB.Width) > PdfCompare::SizeTolerance
        || std::fabs(geometryA.Height - geometryB.Height) > PdfCompare::SizeTolerance) {
        diff.SizeChanged = true; // pixels of pages of different sizes do not line up
        return diff;
    }
    CompareLook(pair, diff);
    return diff;
}

} // namespace

PdfComparison PdfCompare::Compare(const PdfDocument &a, const PdfDocument &b, std::stop_token stop)
{
    PdfComparison result;
    result.PagesA = a.PageCount();
    result.PagesB = b.PageCount();
    const int positions = std::min(std::max(result.PagesA, result.PagesB), MaxPagePositions);
    // Read from the page dictionaries, without loading each page as GetPageSize would.
    const std::vector<PdfPageSize> sizesB = b.GetPageSizes();
    for (int i = 0; i < positions; ++i) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        if (i >= result.PagesA) {
            PdfPageDiff added;
            added.PageB = i;
            result.Pages.push_back(std::move(added));
        } else if (i < result.PagesB) {
            result.Pages.push_back(ComparePage({a, b, i, {}, {}, sizesB.at(static_cast<size_t>(i))}));
        } else {
            PdfPageDiff removed;
            removed.PageA = i;
            result.Pages.push_back(std::move(removed));
        }
    }
    return result;
}

} // namespace quorin::pdfengine::conversion
