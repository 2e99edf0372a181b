// Writing marks as annotations: geometry, colours, the private record and appearances.

#include "engine/marks/MarkAnnotations.h"
#include "engine/marks/MarkAppearances_p.h"

#include "engine/PdfException.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace quorin::pdfengine::marks {

using native::Pdfium;

namespace {

// Turns a mark into an annotation on a PDFium page. UpsertMark is the entry point: it works on a
// copy of the mark, clears away an annotation that already has its id, creates a new one, then has
// the geometry written and after that the entries. The geometry writers correct the copy's corners
// and strokes as they go, and the private record is serialised from that copy, so this order keeps
// record and annotation in step. BuildAppearances is a separate step over a whole page.
constexpr quint32 RedactStroke = 0xFFD32F2F;
constexpr quint32 RedactInterior = 0x3CD32F2F;
constexpr double RedactBorder = 1.5;
constexpr double NoteSize = 20;

// Ends the current write with a PdfException that carries the message. Being noreturn, it lets
// callers go on after a failed check as if the check had held, for example when they dereference
// the subtype.
[[noreturn]] void Fail(const QString &message)
{
    throw PdfException(PdfError::Unknown, message);
}

// Limits the width used for drawing to 0.25 to 72: a width of 0 is drawn as 0.25 and 100 as 72.
// The mark itself is not changed, so its record keeps the width that was asked for.
double ClampedWidth(const PdfMark &mark)
{
    return std::clamp(mark.Width, 0.25, 72.0);
}

// Several kinds share one subtype, for example Ink, Line and Arrow, so the subtype alone cannot
// give the kind back; the record stored under MarkKey does that on reading. Other has no subtype,
// which makes UpsertMark refuse it.
std::optional<int> Subtype(PdfMarkKind kind)
{
    switch (kind) {
    case PdfMarkKind::TextBox:
    case PdfMarkKind::Image:
        return Pdfium::AnnotStamp;
    case PdfMarkKind::Note:
        return Pdfium::AnnotText;
    case PdfMarkKind::Highlight:
        return Pdfium::AnnotHighlight;
    case PdfMarkKind::Underline:
        return Pdfium::AnnotUnderline;
    case PdfMarkKind::StrikeOut:
        return Pdfium::AnnotStrikeOut;
    case PdfMarkKind::Rectangle:
    case PdfMarkKind::Redact:
        return Pdfium::AnnotSquare;
    case PdfMarkKind::Ellipse:
        return Pdfium::AnnotCircle;
    case PdfMarkKind::Ink:
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        return Pdfium::AnnotInk;
    case PdfMarkKind::Other:
        break;
    }
    return std::nullopt;
}

void SetColor(native::FPDF_ANNOTATION annot, int type, quint32 argb)
{
    // Unpacks 0xAARRGGBB, but PDFium takes alpha last: 0x3CD32F2F is passed as 0xD3, 0x2F, 0x2F,
    // 0x3C.
    Pdfium::Functions().FPDFAnnot_SetColor(annot, type, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                                           (argb >> 24) & 0xFF);
}

void SetBorder(native::FPDF_ANNOTATION annot, double width)
{
    Pdfium::Functions().FPDFAnnot_SetBorder(annot, 0, 0, static_cast<float>(width));
}

// Running bounds of the points written.
struct Bounds {
    // The empty bounds are inside out, so the first point added sets all four sides. ApplyTo
    // therefore needs at least one Add before it, or the mark would get infinite corners.
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();

    void Add(double x, double y)
    {
        MinX = std::min(MinX, x);
        MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x);
        MaxY = std::max(MaxY, y);
    }
    void ApplyTo(PdfMark &mark, double pad) const
    {
        mark.Left = MinX - pad;
        mark.Bottom = MinY - pad;
        mark.Right = MaxX + pad;
        mark.Top = MaxY + pad;
    }
};

void Markup(native::FPDF_ANNOTATION annot, PdfMark &mark)
{
    // One quad is eight numbers, four x/y pairs. Requiring a full one also guarantees that the
    // bounds below receive points.
    if (mark.Quads.size() < 8) {
        Fail(QStringLiteral("Select some text first."));
    }
    Bounds bounds;
    // Only whole quads are written: with 20 numbers, the two quads at 0 and 8 are used and the
    // last four numbers are left out.
    for (size_t at = 0; at + 8 <= mark.Quads.size(); at += 8) {
        const double *q = mark.Quads.data() + at;
        const native::FS_QUADPOINTSF quad{static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                                          static_cast<float>(q[3]), static_cast<float>(q[4]), static_cast<float>(q[5]),
                                          static_cast<float>(q[6]), static_cast<float>(q[7])};
        Pdfium::Functions().FPDFAnnot_AppendAttachmentPoints(annot, &quad);
        for (int i = 0; i < 8; i += 2) {
            bounds.Add(q[i], q[i + 1]);
        }
    }
    bounds.ApplyTo(mark, 0);
    SetRect(annot, mark);
}

// The line of a Line or Arrow mark: the first and last point of its first stroke.
std::vector<double> StraightLine(const std::vector<double> &stroke)
{
    // Needs at least four numbers, or the unsigned subtraction and the reads would leave the
    // vector; the filter in Strokes sees to that. For {0, 0, 5, 9, 40, 10}, last is 4 and the line
    // is {0, 0, 40, 10}.
    const size_t last = stroke.size() - 2;
    return {stroke[0], stroke[1], stroke[last], stroke[last + 1]};
}

std::vector<double> ArrowHead(const std::vector<double> &line, double width)
{
    const double x0 = line[0];
    const double y0 = line[1];
    const double xn = line[2];
    const double yn = line[3];
    const double angle = std::atan2(yn - y0, xn - x0);
    const double length = std::max(8.0, 4 * width);
    return {xn - std::cos(angle - 0.5) * length, yn - std::sin(angle - 0.5) * length, xn, yn,
            xn - std::cos(angle + 0.5) * length, yn - std::sin(angle + 0.5) * length};
}

void Strokes(native::FPDF_ANNOTATION annot, PdfMark &mark)
{
    const double width = ClampedWidth(mark);
    SetBorder(annot, width);
    std::vector<std::vector<double>> strokes;
    // A stroke needs two points, that is four numbers, to be drawn; shorter ones are skipped, and
    // a mark left with none is refused.
    std::copy_if(mark.Strokes.begin(), mark.Strokes.end(), std::back_inserter(strokes),
                 [](const std::vector<double> &stroke) { return stroke.size() > 3; });
    if (strokes.empty()) {
        Fail(QStringLiteral("There is nothing to draw."));
    }
    if (mark.Kind == PdfMarkKind::Line || mark.Kind == PdfMarkKind::Arrow) {
        const std::vector<double> line = StraightLine(strokes.front());
        strokes = {line};
        if (mark.Kind == PdfMarkKind::Arrow) {
            strokes.push_back(ArrowHead(line, width));
        }
        mark.Strokes = {line}; // the record never holds the head
    }
    Bounds bounds;
    for (const std::vector<double> &stroke : strokes) {
        std::vector<native::FS_POINTF> points;
        for (size_t i = 0; i + 1 < stroke.size(); i += 2) {
            points.push_back({static_cast<float>(stroke[i]), static_cast<float>(stroke[i + 1])});
            bounds.Add(stroke[i], stroke[i + 1]);
        }
        // PDFium returns the index of the new stroke, so 0 is a success and only a negative value
        // is a failure.
        if (Pdfium::Functions().FPDFAnnot_AddInkStroke(annot, points.data(), points.size()) < 0) {
            Fail(QStringLiteral("The drawing could not be added."));
        }
    }
    // Half the width covers the part of the line that lies outside its points, and 1 more is
    // margin: a width of 4 pads each side by 3. The bounds include an arrow's head, so the
    // rectangle encloses it too.
    bounds.ApplyTo(mark, width / 2 + 1);
    SetRect(annot, mark);
}

void Shape(native::FPDF_ANNOTATION annot, PdfMark &mark)
{
    Normalize(mark);
    SetRect(annot, mark);
    SetBorder(annot, ClampedWidth(mark));
    SetColor(annot, Pdfium::ColorStroke, mark.Color);
    // A fill with zero alpha means no fill, so no interior colour is written at all.
    if ((mark.Fill >> 24) != 0) {
        SetColor(annot, Pdfium::ColorInterior, mark.Fill);
    }
}

void RedactArea(native::FPDF_ANNOTATION annot, PdfMark &mark)
{
    Normalize(mark);
    SetRect(annot, mark);
    SetBorder(annot, RedactBorder);
    SetColor(annot, Pdfium::ColorStroke, RedactStroke);
    SetColor(annot, Pdfium::ColorInterior, RedactInterior);
}

void Note(native::FPDF_ANNOTATION annot, PdfMark &mark)
{
    // A note has a fixed size and hangs from its top left corner; the incoming Right and Bottom
    // are overwritten. Left 100 and Top 700 give Right 120 and Bottom 680.
    mark.Right = mark.Left + NoteSize;
    mark.Bottom = mark.Top - NoteSize;
    SetRect(annot, mark);
    SetColor(annot, Pdfium::ColorStroke, mark.Color);
}

void WriteGeometry(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, native::FPDF_ANNOTATION annot,
                   PdfMark &mark)
{
    switch (mark.Kind) {
    case PdfMarkKind::TextBox:
        TextAppearance(document, page, annot, mark);
        break;
    case PdfMarkKind::Image:
        ImageAppearance(document, page, annot, mark);
        break;
    case PdfMarkKind::Note:
        Note(annot, mark);
        break;
    case PdfMarkKind::Highlight:
    case PdfMarkKind::Underline:
    case PdfMarkKind::StrikeOut:
        Markup(annot, mark);
        SetColor(annot, Pdfium::ColorStroke, mark.Color);
        break;
    case PdfMarkKind::Rectangle:
    case PdfMarkKind::Ellipse:
        Shape(annot, mark);
        break;
    case PdfMarkKind::Redact:
        RedactArea(annot, mark);
        break;
    case PdfMarkKind::Ink:
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        Strokes(annot, mark);
        SetColor(annot, Pdfium::ColorStroke, mark.Color);
        break;
    case PdfMarkKind::Other:
        break;
    }
}

void WriteEntries(native::FPDF_ANNOTATION annot, const PdfMark &mark)
{
    // The name is what FindMark looks for first, so a later edit with the same id finds this
    // annotation.
    SetAnnotString(annot, "NM", mark.Id);
    if (const QString contents = mark.ContentsText(); !contents.isEmpty()) {
        SetAnnotString(annot, "Contents", contents);
    }
    if (!mark.Author.isEmpty()) {
        SetAnnotString(annot, "T", mark.Author);
    }
    // The quotes keep the D from being read as a day field, and the C locale keeps the digits
    // plain whatever the user's language. The time is local and is written without an offset.
    SetAnnotString(annot, "M", QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("'D:'yyyyMMddHHmmss")));
    Pdfium::Functions().FPDFAnnot_SetFlags(annot, mark.Kind == PdfMarkKind::Redact ? 0 : Pdfium::AnnotFlagPrint);
    // Must come after WriteGeometry, which settles the corners and strokes that go into the
    // record.
    SetAnnotString(annot, PdfMark::MarkKey, mark.ToJson());
}

} // namespace

void Normalize(PdfMark &mark)
{
    // Values, not the references std::minmax hands out: the fields are overwritten below.
    const double left = std::min(mark.Left, mark.Right);
    const double right = std::max(mark.Left, mark.Right);
    const double bottom = std::min(mark.Bottom, mark.Top);
    const double top = std::max(mark.Bottom, mark.Top);
    mark.Left = left;
    // A side that is too short grows to the right or upwards, while left and bottom stay put: 50
    // to 50.4 becomes 50 to 51.
    mark.Right = right - left < 1 ? left + 1 : right;
    mark.Bottom = bottom;
    mark.Top = top - bottom < 1 ? bottom + 1 : top;
}

void SetRect(native::FPDF_ANNOTATION annot, const PdfMark &mark)
{
    const native::FS_RECTF rect{.left = static_cast<float>(mark.Left), .top = static_cast<float>(mark.Top),
                                .right = static_cast<float>(mark.Right), .bottom = static_cast<float>(mark.Bottom)};
    Pdfium::Functions().FPDFAnnot_SetRect(annot, &rect);
}

void UpsertMark(native::FPDF_DOCUMENT document, native::FPDF_PAGE page, const PdfMark &source)
{
    PdfMark mark = source;
    if (mark.Id.isEmpty()) {
        // The id is 32 hexadecimal digits without braces or dashes. It cannot start with '@',
        // which FindMark takes as the sign of a positional id.
        mark.Id = QUuid::createUuid().toString(QUuid::Id128);
    }
    // Checked before the removal below, so that a refused foreign mark stays on the page.
    if (mark.Foreign) {
        Fail(QStringLiteral("Items made by other programs can only be moved or deleted."));
    }
    // An update is a removal followed by a new annotation, so nothing of the old one carries over
    // unless the mark holds it. RemoveAnnot takes a linked popup along, and the new annotation
    // goes to the end of the page's list.
    if (const int existing = FindMark(page, mark.Id); existing >= 0) {
        RemoveAnnot(page, existing);
    }
    const std::optional<int> subtype = Subtype(mark.Kind);
    if (!subtype) {
        Fail(QStringLiteral("%1 items cannot be added.").arg(ToString(mark.Kind)));
    }
    const native::AnnotationHandle annot(Pdfium::Functions().FPDFPage_CreateAnnot(page, *subtype));
    if (!annot) {
        Fail(QStringLiteral("The item could not be added to the page."));
    }
    WriteGeometry(document, page, annot.get(), mark);
    WriteEntries(annot.get(), mark);
}

// Draws the page with its annotations into a tiny bitmap that is then thrown away. The drawing is
// wanted for its side effect: PDFium generates appearances for annotations of the subtypes it
// supports that have none yet.
void BuildAppearances(native::FPDF_PAGE page)
{
    constexpr int side = 4;
    constexpr int stride = side * 4;
    // PDFium draws straight into this buffer and does not own it. It is declared before the bitmap
    // handle so that it outlives it. Four pixels of 4 bytes make a stride of 16, 64 bytes in all.
    std::array<unsigned char, side * stride> pixels{};
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(pdfium.FPDFBitmap_CreateEx(side, side, Pdfium::BitmapBgra, pixels.data(), stride));
    // Without a bitmap the step is skipped silently; the annotations already written stay as they
    // are.
    if (bitmap) {
        pdfium.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, side, side, 0, Pdfium::RenderAnnotations);
    }
}

} // namespace quorin::pdfengine::marks
