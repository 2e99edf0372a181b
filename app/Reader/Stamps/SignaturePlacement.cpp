/*
 * Turns a signature or a stamp template, together with a click, into a mark in PDF page space.
 * Sizes are chosen in points, multiplied by the click's Scale to get DIP, and passed through
 * toPdf, which gives the page coordinates. ForSignature picks one of three forms of mark, while
 * the two template builders leave page, author and place open until ForStamp fills them in on a
 * copy. The functions keep no state between calls.
 */
#include "app/Reader/Stamps/SignaturePlacement.h"

#include "app/HandSignatures/HandSignature.h"
#include "app/Reader/StampChoice.h"
#include "app/Reader/Stamps/StampPicture.h"

#include <algorithm>
#include <limits>

namespace lumivelle::reader::SignaturePlacement {

namespace {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfPoint;

// These limits are all in points, so a placed mark has the same size on the page at whatever zoom
// the click was made.
constexpr double signatureWidth = 170;
constexpr double pictureMaxHeight = 96;
constexpr double drawingMaxHeight = 64;
constexpr double stampMaxWidth = 180;
constexpr double stampMaxHeight = 120;

PdfMark NewMark(const Click &click, PdfMarkKind kind)
{
    PdfMark mark;
    mark.Page = click.Page;
    mark.Author = click.Author;
    mark.Kind = kind;
    return mark;
}

// Gives the mark a box without extent: all four edges meet at the clicked point, which anchors a
// text box.
void AtClick(PdfMark &mark, const Click &click, const ToPdfPoint &toPdf)
{
    const PdfPoint point = toPdf(click.X, click.Y);
    mark.Left = mark.Right = point.X;
    mark.Top = mark.Bottom = point.Y;
}

// The box of width × height points from the click, down and to the right on screen, in PDF space.
void Box(PdfMark &mark, const Click &click, double width, double height, const ToPdfPoint &toPdf)
{
    const PdfPoint p1 = toPdf(click.X, click.Y);
    // toPdf takes DIP, so points are scaled first: at a Scale of 4/3, a width of 170 points
    // reaches about 226.7 DIP to the right.
    const PdfPoint p2 = toPdf(click.X + width * click.Scale, click.Y + height * click.Scale);
    // PDF space has its y axis pointing up and the page may be turned, so the two corners are
    // sorted rather than assumed to be in order.
    mark.Left = std::min(p1.X, p2.X);
    mark.Right = std::max(p1.X, p2.X);
    mark.Bottom = std::min(p1.Y, p2.Y);
    mark.Top = std::max(p1.Y, p2.Y);
}

PdfMark Picture(const signing::HandSignature &signature, const Click &click, const ToPdfPoint &toPdf)
{
    // A picture without a usable size is taken as 0.4 times as high as wide, which gives 170 × 68
    // points and also keeps the division below from a zero aspect.
    const double aspect = signature.Width > 0 && signature.Height > 0 ? signature.Height / signature.Width : 0.4;
    double width = signatureWidth;
    double height = signatureWidth * aspect;
    // Width leads until the height passes its limit, then height leads: a square picture would be
    // 170 × 170 and becomes 96 × 96.
    if (height > pictureMaxHeight) {
        height = pictureMaxHeight;
        width = pictureMaxHeight / aspect;
    }
    PdfMark mark = NewMark(click, PdfMarkKind::Image);
    mark.ImageData = signature.Image;
    Box(mark, click, width, height, toPdf);
    return mark;
}

std::optional<PdfMark> Drawing(const signing::HandSignature &signature, const Click &click, const ToPdfPoint &toPdf)
{
    // Holds pointers into signature.Strokes, so the strokes are not copied; they are used only
    // within this call.
    std::vector<const std::vector<double> *> strokes;
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (const std::vector<double> &stroke : signature.Strokes) {
        // A stroke is a flat list of x, y pairs, so fewer than two numbers make no point and must
        // not count as something to draw.
        if (stroke.size() < 2) {
            continue;
        }
        strokes.push_back(&stroke);
        // The bound i + 1 passes over an odd number left at the end.
        for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
            minX = std::min(minX, stroke[i]);
            maxX = std::max(maxX, stroke[i]);
            minY = std::min(minY, stroke[i + 1]);
            maxY = std::max(maxY, stroke[i + 1]);
        }
    }
    // With no point seen, the bounds still hold their extreme starting values and nothing below
    // could be computed from them.
    if (strokes.empty()) {
        return std::nullopt;
    }
    // The tighter limit wins: a drawing of 340 × 64 units gets min(0.5, 1) = 0.5. An extent below
    // 1 counts as 1, so a dot or a straight line does not divide by zero.
    const double factor
        = std::min(signatureWidth / std::max(1.0, maxX - minX), drawingMaxHeight / std::max(1.0, maxY - minY));
    // The drawing's top-left corner in DIP: at the click, moved onto the page where the page is known.
    const auto onPage = [](double at, double size, double page) {
        // The inner max keeps the upper bound from dropping below 0, which std::clamp requires; a
        // drawing larger than the page starts at 0. A click at 700 with a size of 200 on a page of
        // 800 moves to 600.
        return page > 0 ? std::clamp(at, 0.0, std::max(0.0, page - size)) : at;
    };
    const double left = onPage(click.X, (maxX - minX) * factor * click.Scale, click.PageWidth);
    const double top = onPage(click.Y, (maxY - minY) * factor * click.Scale, click.PageHeight);
    PdfMark mark = NewMark(click, PdfMarkKind::Ink);
    mark.Color = signature.Color;
    // The pen scales with the drawing within limits: a factor of 0.5 gives 1.3, while a lone dot
    // with a factor of 64 is held at 3.5.
    mark.Width = std::clamp(factor * 2.6, 0.8, 3.5);
    for (const std::vector<double> *stroke : strokes) {
        std::vector<double> points;
        for (std::size_t i = 0; i + 1 < stroke->size(); i += 2) {
            // Taking off minX and minY moves the drawing's own top-left corner to left and top,
            // wherever on its canvas it was drawn.
            const PdfPoint point = toPdf(left + ((*stroke)[i] - minX) * factor * click.Scale,
                top + ((*stroke)[i + 1] - minY) * factor * click.Scale);
            points.push_back(point.X);
            points.push_back(point.Y);
        }
        if (points.size() == 2) {
            points.push_back(points[0] + 0.3); // a dot stays visible as a short dash
            points.push_back(points[1]);
        }
        mark.Strokes.push_back(std::move(points));
    }
    return mark;
}

} // namespace

std::optional<PdfMark> ForSignature(
    const signing::HandSignature &signature, const Click &click, const ToPdfPoint &toPdf)
{
    if (signature.IsTyped()) {
        PdfMark mark = NewMark(click, PdfMarkKind::TextBox);
        mark.Text = signature.Text;
        mark.Font = QStringLiteral("Hand");
        mark.FontSize = 26;
        mark.Color = signature.Color;
        AtClick(mark, click, toPdf);
        return mark;
    }
    // A picture signature whose bytes are absent or empty goes on to Drawing, which returns none
    // when it has no strokes either.
    if (signature.IsImage() && signature.Image && !signature.Image->isEmpty()) {
        return Picture(signature, click, toPdf);
    }
    return Drawing(signature, click, toPdf);
}

PdfMark ReadyMadeStamp(const StampChoice &choice)
{
    PdfMark mark;
    mark.Kind = PdfMarkKind::TextBox;
    mark.Text = choice.Text();
    mark.Font = QStringLiteral("Sans");
    mark.FontSize = 18;
    mark.Bold = true;
    mark.Color = choice.Color;
    mark.Border = choice.Color;
    return mark;
}

PdfMark PictureStamp(const StampPicture &picture)
{
    PdfMark mark;
    mark.Kind = PdfMarkKind::Image;
    mark.ImageData = picture.Bytes;
    // Only a carrier for the size: ForStamp reads both values back and Box then overwrites all
    // four edges.
    mark.Right = picture.Width;
    mark.Top = picture.Height;
    return mark;
}

PdfMark ForStamp(const PdfMark &stamp, const Click &click, const ToPdfPoint &toPdf)
{
    PdfMark mark = stamp;
    // The template can be placed many times, so a copy must not carry an id over from it.
    mark.Id.clear();
    mark.Page = click.Page;
    mark.Author = click.Author;
    if (mark.Kind == PdfMarkKind::Image) {
        // At least 1, so that a template without a size does not divide by zero below.
        const double width = std::max(1.0, stamp.Right);
        const double height = std::max(1.0, stamp.Top);
        // One factor for both sides keeps the proportions, and it enlarges as well as shrinks:
        // 1600 × 1200 pixels give 0.1 and 160 × 120 points, 90 × 30 give 2 and 180 × 60.
        const double factor = std::min(stampMaxWidth / width, stampMaxHeight / height);
        Box(mark, click, width * factor, height * factor, toPdf);
    } else {
        AtClick(mark, click, toPdf);
    }
    return mark;
}

} // namespace lumivelle::reader::SignaturePlacement
