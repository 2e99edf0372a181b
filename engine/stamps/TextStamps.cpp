// Text stamps: one line at one of seven places of the page as shown, turned, coloured and see-through.

#include "engine/stamps/Stamps_p.h"

#include "engine/PdfException.h"
#include "engine/creation/TextPdfWriter.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Formatting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorin::pdfengine::stamps {

using native::Pdfium;

namespace {

// The object's extent before placing, which the placement centres.
struct Extent {
    // Left and Bottom are the offset of the lower-left corner from the object's origin; they stay
    // zero for a form that starts at its origin.
    double Left = 0;
    double Bottom = 0;
    double Width = 0;
    double Height = 0;
};

// An opacity of 0.5 gives 127.5, which rounds to the even 128. Values outside 0 to 1 are clamped,
// so 1.2 gives 255.
unsigned int Alpha(double opacity)
{
    return static_cast<unsigned int>(std::clamp(core::RoundHalfToEven(255 * opacity), 0.0, 255.0));
}

// The stamp's centre on the page as shown, with y growing upwards. On a 600 by 800 page with
// margin 20 and an extent of 100 by 10, TopLeft gives (70, 775) and BottomRight (530, 25). The
// margin applies to the extent before turning, so a turned stamp can reach into it.
PdfPoint Centre(StampPosition position, const PdfPageSize &display, double margin, double width, double height)
{
    const double left = margin + width / 2;
    const double right = display.Width - margin - width / 2;
    const double top = display.Height - margin - height / 2;
    const double bottom = margin + height / 2;
    const double middle = display.Width / 2;
    switch (position) {
    case StampPosition::TopLeft:
        return {left, top};
    case StampPosition::TopCenter:
        return {middle, top};
    case StampPosition::TopRight:
        return {right, top};
    case StampPosition::Center:
        return {middle, display.Height / 2};
    case StampPosition::BottomLeft:
        return {left, bottom};
    case StampPosition::BottomRight:
        return {right, bottom};
    // Leaves the switch for the return below, which also serves a value that matches no case.
    case StampPosition::BottomCenter:
        break;
    }
    return {middle, bottom};
}

// Centres the object on its place, turns it, maps it to page space and inserts it.
void Place(const edits::EditedPage &page, const PdfTextStampEdit &stamp, native::OwnedPageObject object,
           const Extent &extent, const QString &failure)
{
    const auto &pdfium = Pdfium::Functions();
    const PdfRect box = edits::VisibleBox(page.Page);
    const int turns = edits::QuarterTurns(page.Page);
    const PdfPoint centre =
        Centre(stamp.Position, PdfEditGeometry::DisplaySize(box, turns), stamp.Margin, extent.Width, extent.Height);
    const double angle = stamp.Rotation * std::numbers::pi / 180;
    const PdfMatrix m = PdfEditGeometry::DisplayToPage(box, turns);
    // The three transforms build on each other. The object's middle goes to the origin first, so
    // that the rotation turns it about itself: with Left 2 and Width 100, it moves by -52
    // horizontally.
    pdfium.FPDFPageObj_Transform(object.get(), 1, 0, 0, 1, -(extent.Left + extent.Width / 2),
                                 -(extent.Bottom + extent.Height / 2));
    // Turns counter-clockwise for positive angles, then moves to the centre within the same
    // matrix; the page mapping comes last because the centre is in display coordinates.
    pdfium.FPDFPageObj_Transform(object.get(), std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle),
                                 centre.X, centre.Y);
    pdfium.FPDFPageObj_Transform(object.get(), m.A, m.B, m.C, m.D, m.E, m.F);
    pdfium.FPDFPage_InsertObject(page.Page, object.release()); // the page owns it now
    edits::RegenerateContent(page.Page, failure);
}

// Lays the text out as a small PDF of its own and brings its first page over as a form object, for
// text that Stamp cannot write with the standard font.
void StampShaped(const edits::EditedPage &page, const PdfTextStampEdit &stamp, const QString &text)
{
    // The alpha goes in the top byte, and the mask keeps stray high bits of Color out of it:
    // opacity 0.5 with 0x112233 gives 0x80112233.
    const quint32 colour = (Alpha(stamp.Opacity) << 24) | (stamp.Color & 0xFFFFFF);
    double width = 0;
    double height = 0;
    // RenderBox reports the size of the laid-out box through width and height, which Place later
    // needs for centring.
    const QByteArray bytes = creation::TextPdfWriter::RenderBox(text, QStringLiteral("Sans"), stamp.FontSize, colour,
                                                                false, false, false, 0, 0, width, height);
    const auto &pdfium = Pdfium::Functions();
    // PDFium reads from this buffer without copying it, so bytes must outlive the document; being
    // declared earlier, it is destroyed later.
    const native::DocumentHandle laidOut(
        pdfium.FPDF_LoadMemDocument64(bytes.constData(), static_cast<std::size_t>(bytes.size()), nullptr));
    if (!laidOut) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The stamp text could not be laid out."));
    }
    native::OwnedPageObject form;
    {
        // The handle is only needed to create the form object, which stays valid after the handle
        // closes at the end of this block.
        const native::XObjectHandle xobject(pdfium.FPDF_NewXObjectFromPage(page.Document, laidOut.get(), 0));
        if (xobject) {
            form.reset(pdfium.FPDF_NewFormObjectFromXObject(xobject.get()));
        }
    }
    if (!form) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The stamp could not be added."));
    }
    // The form's origin is its lower-left corner.
    Place(page, stamp, std::move(form), Extent{.Width = width, .Height = height},
          QStringLiteral("The stamp could not be added."));
}

} // namespace

QString Resolve(const PdfTextStampEdit &stamp, int number, int total)
{
    QString text = stamp.Template;
    // Each replacement works on the result of the one before, so a "{n}" inside the file name
    // stays as written because its turn has passed.
    text.replace(QStringLiteral("{n}"), QString::number(number));
    text.replace(QStringLiteral("{total}"), QString::number(total));
    text.replace(QStringLiteral("{file}"), stamp.FileName);
    text.replace(QStringLiteral("{date}"), stamp.Date);
    return text;
}

void Stamp(const edits::EditedPage &page, const PdfTextStampEdit &stamp, const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    // Checked before a text object is made, so the two ways never mix within one stamp.
    if (!PdfEditGeometry::IsStampable(text)) {
        StampShaped(page, stamp, text);
        return;
    }
    const auto &pdfium = Pdfium::Functions();
    native::OwnedPageObject object(
        pdfium.FPDFPageObj_NewTextObj(page.Document, "Helvetica", static_cast<float>(stamp.FontSize)));
    if (!object || pdfium.FPDFText_SetText(object.get(), native::WideArgument(text)) == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The stamp could not be added."));
    }
    pdfium.FPDFPageObj_SetFillColor(object.get(), (stamp.Color >> 16) & 0xFF, (stamp.Color >> 8) & 0xFF,
                                    stamp.Color & 0xFF, Alpha(stamp.Opacity));
    float l = 0;
    float b = 0;
    float r = 0;
    float t = 0;
    // Glyph bounds rarely start at the object's origin, so the left and bottom edges go along with
    // the size; otherwise the stamp would sit off centre.
    pdfium.FPDFPageObj_GetBounds(object.get(), &l, &b, &r, &t);
    Place(page, stamp, std::move(object), Extent{.Left = l, .Bottom = b, .Width = r - l, .Height = t - b},
          QStringLiteral("The stamp could not be added."));
}

} // namespace quorin::pdfengine::stamps
