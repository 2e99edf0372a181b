// Appearance streams of text boxes and pictures, placed upright as the page is shown.

#include "engine/marks/MarkAppearances_p.h"

#include "engine/PdfException.h"
#include "engine/PdfPageGeometry.h"
#include "engine/creation/TextPdfWriter.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorin::pdfengine::marks {

using native::Pdfium;

namespace {

// Counts width times height. At four bytes a pixel the BGRA copy stays within 800,000,000 bytes,
// which still fits an int.
constexpr qint64 MaxPicturePixels = 200000000;

[[noreturn]] void Fail(PdfError error, const QString &message)
{
    throw PdfException(error, message);
}

// The mark's rectangle in display space (edges) and the matrix back to page space.
struct Placement {
    // Display space has y growing upwards, so Top is the larger y and Top - Bottom is the height.
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    PdfMatrix ToPage;
};

// Maps all four corners and takes their extremes, because a rotated page changes which corner is
// leftmost or lowest. With one quarter turn, a mark 100 wide and 20 high is shown 20 wide and 100
// high.
Placement DisplayPlacement(native::FPDF_PAGE page, const PdfMark &mark)
{
    const PdfRect box = edits::VisibleBox(page);
    const int turns = edits::QuarterTurns(page);
    const PdfPageGeometry geometry{.Turns = turns, .Left = box.Left, .Bottom = box.Bottom, .Width = box.Width(),
                                   .Height = box.Height()};
    const std::array<PdfPoint, 4> corners = {geometry.ToDisplay(mark.Left, mark.Bottom),
                                             geometry.ToDisplay(mark.Left, mark.Top),
                                             geometry.ToDisplay(mark.Right, mark.Bottom),
                                             geometry.ToDisplay(mark.Right, mark.Top)};
    const auto [minX, maxX] = std::minmax_element(corners.begin(), corners.end(),
                                                  [](const PdfPoint &p, const PdfPoint &q) { return p.X < q.X; });
    const auto [minY, maxY] = std::minmax_element(corners.begin(), corners.end(),
                                                  [](const PdfPoint &p, const PdfPoint &q) { return p.Y < q.Y; });
    return Placement{.Left = minX->X, .Top = maxY->Y, .Right = maxX->X, .Bottom = minY->Y,
                     .ToPage = PdfEditGeometry::DisplayToPage(box, turns)};
}

// The size of the page as shown: its visible box, turned by its rotation.
std::pair<double, double> DisplaySize(native::FPDF_PAGE page)
{
    const PdfRect box = edits::VisibleBox(page);
    // An odd number of quarter turns swaps the sides: a 595 x 842 box is shown as 842 x 595.
    return edits::QuarterTurns(page) % 2 == 0 ? std::pair(box.Width(), box.Height())
                                              : std::pair(box.Height(), box.Width());
}

// Keeps a box of width x height (display space, top-left corner wanted at left, top) inside a page of
// pageWidth x pageHeight: it moves left or down as far as needed, never past the page's own corner.
std::pair<double, double> InsidePage(double left, double top, double width, double height, double pageWidth,
                                     double pageHeight)
{
    // On a 595 wide page, a box 50 wide wanted at 580 moves to 545; a box 30 high with its top at
    // 10 is raised to 30, so its bottom rests at 0. The inner min and max keep each lower bound at
    // or below its upper one, which std::clamp requires. A box larger than the page is pinned to
    // the top-left corner and overhangs at the right or bottom.
    return {std::clamp(left, 0.0, std::max(0.0, pageWidth - width)),
            std::clamp(top, std::min(height, pageHeight), std::max(pageHeight, 0.0))};
}

// A picture's place shrunk (keeping its proportions) to fit the page, then moved inside it.
Placement FittedInPage(native::FPDF_PAGE page, Placement placement)
{
    const auto [pageWidth, pageHeight] = DisplaySize(page);
    double width = placement.Right - placement.Left;
    double height = placement.Top - placement.Bottom;
    if (width > 0 && height > 0) {
        // The cap of 1 means a picture is never enlarged. 1000 x 500 on a 500 x 800 page gives a
        // factor of 0.5 and a size of 500 x 250. The check around it avoids dividing by a zero
        // side.
        const double factor = std::min({1.0, pageWidth / width, pageHeight / height});
        width *= factor;
        height *= factor;
    }
    const auto [left, top] = InsidePage(placement.Left, placement.Top, width, height, pageWidth, pageHeight);
    placement.Left = left;
    placement.Top = top;
    placement.Right = left + width;
    placement.Bottom = top - height;
    return placement;
}

// Writes a display-space rectangle back into the mark in page space, so that the mark records the
// place finally used rather than the one asked for.
void SetDisplayedRect(PdfMark &mark, const PdfMatrix &toPage, double left, double bottom, double right, double top)
{
    const PdfRect rect = PdfEditGeometry::MapRect(toPage, left, bottom, right, top);
    mark.Left = rect.Left;
    mark.Bottom = rect.Bottom;
    mark.Right = rect.Right;
    mark.Top = rect.Top;
}

// PDFium applies the matrix on top of the one the object already has, so successive calls add up
// and their order matters.
void Transform(native::FPDF_PAGEOBJECT object, const PdfMatrix &m)
{
    Pdfium::Functions().FPDFPageObj_Transform(object, m.A, m.B, m.C, m.D, m.E, m.F);
}

// Puts page 0 of a one-page PDF into the appearance with its lower-left corner at display (x, y).
void AppendPdfPage(native::FPDF_DOCUMENT document, native::FPDF_ANNOTATION annot, const QByteArray &bytes,
                   const PdfMark &mark, const PdfMatrix &toPage, double x, double y)
{
    // Takes the rectangle from the mark, so the caller must have stored the final place there
    // before calling.
    SetRect(annot, mark);
    const auto &pdfium = Pdfium::Functions();
    // PDFium reads from this buffer for as long as the document is open and does not copy it, so
    // bytes must outlive box.
    const native::DocumentHandle box(pdfium.FPDF_LoadMemDocument64(bytes.constData(), static_cast<std::size_t>(bytes.size()), nullptr));
    if (!box) {
        Fail(PdfError::Unknown, QStringLiteral("The text could not be laid out."));
    }
    native::OwnedPageObject form;
    {
        // The XObject handle is only needed to create the form object and is closed at the end of
        // this scope. If it could not be made, form stays empty and the check below covers both
        // failures.
        const native::XObjectHandle xobject(pdfium.FPDF_NewXObjectFromPage(document, box.get(), 0));
        if (xobject) {
            form.reset(pdfium.FPDF_NewFormObjectFromXObject(xobject.get()));
        }
    }
    if (!form) {
        Fail(PdfError::Unknown, QStringLiteral("The text could not be added."));
    }
    // The shift comes first because x and y are display coordinates; after toPage it would run
    // along the unrotated axes of the page and misplace the text on a rotated one.
    Transform(form.get(), PdfMatrix{.E = static_cast<float>(x), .F = static_cast<float>(y)});
    Transform(form.get(), toPage);
    if (pdfium.FPDFAnnot_AppendObject(annot, form.get()) == 0) {
        Fail(PdfError::Unknown, QStringLiteral("The text could not be added."));
    }
    static_cast<void>(form.release()); // the appearance owns it now
}

} // namespace

// The rendered text decides the size of the box; the mark's rectangle supplies only its top-left
// corner as displayed. The mark is changed to match what was drawn: its rectangle is always
// rewritten, and FontSize is lowered when the box would not fit the page.
void TextAppearance(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot,
                    PdfMark &mark)
{
    if (mark.Text.trimmed().isEmpty()) {
        Fail(PdfError::Unknown, QStringLiteral("Type some text first."));
    }
    // The top byte of Border decides the padding: 0xFF000000 gives 4, 0x00FF0000 gives 2.
    const double padding = (mark.Border >> 24) == 0 ? 2 : 4;
    double width = 0;
    double height = 0;
    // Captures by reference, so each call uses the current FontSize and refreshes width and
    // height, which the loop below tests.
    const auto render = [&] {
        return creation::TextPdfWriter::RenderBox(mark.Text, mark.Font, mark.FontSize, mark.Color, mark.Bold,
                                                  mark.Italic, mark.Underline, mark.Fill, padding, width, height,
                                                  mark.WrapWidth, mark.MinHeight, mark.Border);
    };
    QByteArray bytes = render();
    // A box larger than the page is set again in a smaller size until all of it fits; the padding does not
    // shrink, so a few rounds may be needed.
    const auto [pageWidth, pageHeight] = DisplaySize(page);
    // A box 1000 wide on a page 500 wide scales the font by 0.5 x 0.98, so size 20 becomes 9.8.
    // After four rounds the last result is used even if it is still too large, and InsidePage then
    // pins it to the top-left corner.
    for (int round = 0; round < 4 && (width > pageWidth || height > pageHeight) && width > 0 && height > 0; ++round) {
        mark.FontSize *= std::min(pageWidth / width, pageHeight / height) * 0.98;
        bytes = render();
    }
    // An inverted rectangle collapses to its Left and Top point. DisplayPlacement sorts the
    // corners, so without this the opposite corner could become the anchor.
    if (mark.Right < mark.Left || mark.Bottom > mark.Top) {
        mark.Right = mark.Left;
        mark.Bottom = mark.Top;
    }
    const Placement placement = DisplayPlacement(page, mark);
    // Here y is the top edge, so the lower-left corner handed on below is y - height.
    const auto [x, y] = InsidePage(placement.Left, placement.Top, width, height, pageWidth, pageHeight);
    // Has to precede AppendPdfPage, which copies the mark's rectangle to the annotation.
    SetDisplayedRect(mark, placement.ToPage, x, y - height, x + width, y);
    AppendPdfPage(document, annot, bytes, mark, placement.ToPage, x, y - height);
}

// Unlike a text box, a picture takes its size from the mark's rectangle and is stretched to fill
// it; the picture's own proportions are not consulted. The mark's rectangle is rewritten with the
// fitted place.
void ImageAppearance(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot,
                     PdfMark &mark)
{
    if (!mark.ImageData || mark.ImageData->isEmpty()) {
        Fail(PdfError::Unknown, QStringLiteral("Choose a picture first."));
    }
    const std::optional<QImage> picture = imaging::ImageCodec::Decode(*mark.ImageData);
    if (!picture) {
        Fail(PdfError::InvalidFormat, QStringLiteral("The picture could not be read."));
    }
    // The cast makes the product 64-bit: 50000 x 50000 is 2,500,000,000, which would overflow an
    // int.
    if (static_cast<qint64>(picture->width()) * picture->height() > MaxPicturePixels) {
        Fail(PdfError::TooLarge, QStringLiteral("The picture is too large."));
    }
    Normalize(mark);
    const Placement p = FittedInPage(page, DisplayPlacement(page, mark));
    QByteArray pixels = imaging::ImageCodec::ToBgra(*picture);
    const auto &pdfium = Pdfium::Functions();
    native::OwnedPageObject image(pdfium.FPDFPageObj_NewImageObj(document));
    bool placed = false;
    if (image) {
        placed = imaging::SetBgra(nullptr, image.get(), reinterpret_cast<uchar *>(pixels.data()), picture->width(),
                                  picture->height(), picture->width() * 4);
    }
    if (placed) {
        // An image object is a unit square, so this matrix scales it to the wanted width and
        // height with its lower-left corner at p.Left, p.Bottom. ToPage then turns it into page
        // space, which keeps the picture upright on a rotated page.
        pdfium.FPDFImageObj_SetMatrix(image.get(), p.Right - p.Left, 0, 0, p.Top - p.Bottom, p.Left, p.Bottom);
        Transform(image.get(), p.ToPage);
        SetDisplayedRect(mark, p.ToPage, p.Left, p.Bottom, p.Right, p.Top);
        SetRect(annot, mark);
        placed = pdfium.FPDFAnnot_AppendObject(annot, image.get()) != 0;
    }
    // Covers a failure to create the image, set its pixels or append it. The handle still owns the
    // object at this point, so throwing frees it.
    if (!placed) {
        Fail(PdfError::Unknown, QStringLiteral("The picture could not be added."));
    }
    static_cast<void>(image.release()); // the appearance owns it now
}

} // namespace quorin::pdfengine::marks
