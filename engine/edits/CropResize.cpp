// Cropping and resizing pages, both in display orientation so that "left", "top", "width" and "height"
// mean what the user sees on a rotated page.

#include "engine/PdfException.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quorin::pdfengine::edits {

using native::Pdfium;

namespace {

// Less than this in either direction is a slip of the hand, not a crop anybody wants.
constexpr double minimumCropPoints = 18;
// A pixel whose blue, green and red are all lighter than this is paper, not content.
constexpr std::uint8_t contentThreshold = 244;

// Rounds up so that a fraction of a point at the edge still gets a pixel: 595.28 points become 596
// pixels. The negated comparison also sends NaN to 1, and the cap is there because converting a
// double beyond INT_MAX to int is undefined.
int PixelExtent(double points)
{
    const double pixels = std::ceil(points);
    if (!(pixels >= 1)) {
        return 1;
    }
    return pixels >= double(INT_MAX) ? INT_MAX : static_cast<int>(pixels);
}

// One dark enough channel suffices, so a pale yellow with blue 200, green 255 and red 255 counts
// as content. The fourth byte is not looked at.
bool IsContent(const std::uint8_t *pixel)
{
    return pixel[0] <= contentThreshold || pixel[1] <= contentThreshold || pixel[2] <= contentThreshold;
}

// The page rendered on white in display orientation, with annotations, one pixel per point.
native::BitmapHandle RenderForBounds(native::FPDF_PAGE page, int width, int height)
{
    const auto &pdfium = Pdfium::Functions();
    native::BitmapHandle bitmap(pdfium.FPDFBitmap_CreateEx(width, height, Pdfium::BitmapBgra, nullptr, 0));
    if (!bitmap) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The page could not be rendered."));
    }
    // PDFium paints only what the page draws, so the untouched pixels must already be white for
    // IsContent to read them as paper.
    pdfium.FPDFBitmap_FillRect(bitmap.get(), 0, 0, width, height, 0xFFFFFFFF);
    // The rotation argument 0 adds nothing to the page's own rotation, which PDFium applies
    // itself; that makes the bitmap match the display size.
    pdfium.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, width, height, 0, Pdfium::RenderAnnotations);
    return bitmap;
}

// Transforming the page content does not move annotations, so Resize passes the same matrix here
// to keep them over what they mark. An annotation that cannot be opened or has no rectangle is
// skipped and the others still move.
void MapAnnotationRects(native::FPDF_PAGE page, const PdfMatrix &matrix)
{
    const auto &pdfium = Pdfium::Functions();
    const int count = pdfium.FPDFPage_GetAnnotCount(page);
    for (int index = 0; index < count; ++index) {
        const native::AnnotationHandle annotation(pdfium.FPDFPage_GetAnnot(page, index));
        native::FS_RECTF rect{};
        if (!annotation || pdfium.FPDFAnnot_GetRect(annotation.get(), &rect) == 0) {
            continue;
        }
        const PdfRect mapped = PdfEditGeometry::MapRect(matrix, rect.left, rect.bottom, rect.right, rect.top);
        const native::FS_RECTF moved{.left = static_cast<float>(mapped.Left),
                                     .top = static_cast<float>(mapped.Top),
                                     .right = static_cast<float>(mapped.Right),
                                     .bottom = static_cast<float>(mapped.Bottom)};
        pdfium.FPDFAnnot_SetRect(annotation.get(), &moved);
    }
}

} // namespace

// Works in display space until the last step: the margins, or the content bounds plus padding when
// Auto is set, give the kept rectangle, which is clamped, checked and only then mapped to page
// space. Margins count from the box visible now, so a second crop cuts further into the first.
void Crop(const EditedPage &page, const PdfCropEdit &crop)
{
    const PdfRect box = VisibleBox(page.Page);
    const int turns = QuarterTurns(page.Page);
    const PdfPageSize display = PdfEditGeometry::DisplaySize(box, turns);
    PdfRect kept{crop.Left, crop.Bottom, display.Width - crop.Right, display.Height - crop.Top};
    if (crop.Auto) {
        const std::optional<PdfRect> bounds = ContentBounds(page.Page, display.Width, display.Height);
        if (!bounds) {
            return; // a blank page has nothing to crop to
        }
        kept = PdfRect{bounds->Left - crop.Padding, bounds->Bottom - crop.Padding, bounds->Right + crop.Padding,
                       bounds->Top + crop.Padding};
    }
    // Negative margins or generous padding could reach past the visible box; clamping keeps a crop
    // from ever enlarging it. std::clamp needs an upper bound of at least 0, which the normalised
    // VisibleBox provides.
    kept.Left = std::clamp(kept.Left, 0.0, display.Width);
    kept.Right = std::clamp(kept.Right, 0.0, display.Width);
    kept.Bottom = std::clamp(kept.Bottom, 0.0, display.Height);
    kept.Top = std::clamp(kept.Top, 0.0, display.Height);
    // Checked after clamping, so it measures what would really remain, and before the page is
    // touched, so a refused crop leaves it unchanged.
    if (kept.Width() < minimumCropPoints || kept.Height() < minimumCropPoints) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The crop would leave almost nothing of page %1.")
                                                  .arg(static_cast<qint64>(page.Index) + 1));
    }
    // With a 612 by 792 box at the origin and one turn, a left margin of 72 keeps display x 72 to
    // 792 and y 0 to 612, which maps to page x 0 to 612 and y 72 to 792: the displayed left is the
    // page's bottom.
    const PdfRect rect = PdfEditGeometry::MapRect(PdfEditGeometry::DisplayToPage(box, turns), kept.Left,
                                                  kept.Bottom, kept.Right, kept.Top);
    Pdfium::Functions().FPDFPage_SetCropBox(page.Page, static_cast<float>(rect.Left), static_cast<float>(rect.Bottom),
                                            static_cast<float>(rect.Right), static_cast<float>(rect.Top));
}

std::optional<PdfRect> ContentBounds(native::FPDF_PAGE page, double displayWidth, double displayHeight)
{
    const auto &pdfium = Pdfium::Functions();
    const int width = PixelExtent(displayWidth);
    const int height = PixelExtent(displayHeight);
    const native::BitmapHandle bitmap = RenderForBounds(page, width, height);
    const auto *pixels = static_cast<const std::uint8_t *>(pdfium.FPDFBitmap_GetBuffer(bitmap.get()));
    const int stride = pdfium.FPDFBitmap_GetStride(bitmap.get());
    // Rows may be padded, so the stride can exceed four bytes per pixel but must not fall short of
    // it, or the scan would read past a row.
    if (pixels == nullptr || stride < width * 4) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The page could not be rendered."));
    }
    // The limits start inside out, so the first content pixel sets all four; a maxColumn still at
    // -1 afterwards means a blank page.
    int minColumn = width;
    int maxColumn = -1;
    int minRow = height;
    int maxRow = -1;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        for (int column = 0; column < width; ++column) {
            if (IsContent(line + static_cast<std::ptrdiff_t>(column) * 4)) {
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
        }
    }
    if (maxColumn < 0) {
        return std::nullopt;
    }
    // Pixel counts were rounded up, so a pixel can be slightly smaller than a point, and the
    // result has to be scaled back.
    const double xScale = displayWidth / width;
    const double yScale = displayHeight / height;
    // Rows count down from the top while display y goes up, and the + 1 takes in the far edge of
    // the last pixel. On a display 600 points high, content in rows 10 to 19 gives Top 590 and
    // Bottom 580.
    return PdfRect{minColumn * xScale, displayHeight - (maxRow + 1) * yScale, (maxColumn + 1) * xScale,
                   displayHeight - minRow * yScale};
}

void Resize(const EditedPage &page, const PdfResizeEdit &resize)
{
    const auto &pdfium = Pdfium::Functions();
    const PdfRect box = VisibleBox(page.Page);
    const int turns = QuarterTurns(page.Page);
    // The rotation stays, so the target is given in page orientation: the page as displayed then has
    // the requested width and height.
    const double width = turns % 2 == 0 ? resize.Width : resize.Height;
    const double height = turns % 2 == 0 ? resize.Height : resize.Width;
    // The smaller ratio makes the whole box fit without distortion. Taking 612 by 792 to 595 by
    // 842 gives 0.972 and 1.063; with the first, the height becomes 770 and the spare 72 points
    // are split into 36 below and 36 above.
    const double scale = std::min(width / box.Width(), height / box.Height());
    // E and F also subtract the scaled lower-left corner of the old box, because the new page
    // boxes start at 0, 0 wherever the old one lay.
    const PdfMatrix matrix{.A = static_cast<float>(scale),
                           .B = 0,
                           .C = 0,
                           .D = static_cast<float>(scale),
                           .E = static_cast<float>((width - box.Width() * scale) / 2 - box.Left * scale),
                           .F = static_cast<float>((height - box.Height() * scale) / 2 - box.Bottom * scale)};
    const native::FS_MATRIX transform{matrix.A, matrix.B, matrix.C, matrix.D, matrix.E, matrix.F};
    // Content outside the old visible box was hidden before and stays hidden. PDFium sets the clip
    // before the matrix, in the new page space, so the clip is the old box where the matrix puts it.
    const PdfRect shown = PdfEditGeometry::MapRect(matrix, box.Left, box.Bottom, box.Right, box.Top);
    const native::FS_RECTF clip{.left = static_cast<float>(shown.Left),
                                .top = static_cast<float>(shown.Top),
                                .right = static_cast<float>(shown.Right),
                                .bottom = static_cast<float>(shown.Bottom)};
    // Goes first because it can fail: the exception then leaves the annotations and page boxes as
    // they were.
    if (pdfium.FPDFPage_TransFormWithClip(page.Page, &transform, &clip) == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The page could not be resized."));
    }
    MapAnnotationRects(page.Page, matrix);
    // Both boxes are written, since a crop box left at its old size or position would show the
    // wrong part of the resized page.
    pdfium.FPDFPage_SetMediaBox(page.Page, 0, 0, static_cast<float>(width), static_cast<float>(height));
    pdfium.FPDFPage_SetCropBox(page.Page, 0, 0, static_cast<float>(width), static_cast<float>(height));
}

} // namespace quorin::pdfengine::edits
