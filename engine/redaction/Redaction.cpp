// Redaction of page areas: whatever lies under them leaves the page for good, and what removed objects
// showed around them stays visible as pixels.

#include "engine/redaction/Redaction_p.h"

#include "engine/PdfException.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/marks/MarkAnnotations.h"
#include "engine/marks/PdfMark.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace quorin::pdfengine::redaction {

using native::Pdfium;
using RedactionGeometry::PixelBox;

namespace {

// Narrower or lower than this after clipping, an area is a slip of the pointer, not something to redact.
constexpr double minimumAreaPoints = 0.01;
constexpr int fillModeEvenOdd = 1;

PdfException Failed()
{
    return PdfException(PdfError::Unknown, QStringLiteral("The redaction could not be applied."));
}

// The page as displayed, rendered once for the whole redaction: the areas are painted into it, and
// cut-outs are taken from it.
struct Rendering {
    QByteArray Pixels; // BGRA, rows Width x 4 bytes, top row first
    int Width = 0;
    int Height = 0;
    double Scale = 0;
    double DisplayHeight = 0;
    PdfMatrix ToPage;
    PdfMatrix ToDisplay;

    [[nodiscard]] PixelBox PixelsOf(const PdfRect &rect) const
    {
        return RedactionGeometry::PixelRect(ToDisplay, rect, Scale, DisplayHeight, Width, Height, true);
    }
};

int PixelExtent(double pixels)
{
    // The rendering's rows must stay addressable with int strides, as PDFium takes them.
    if (!(pixels * 4 < double(INT_MAX))) {
        throw Failed();
    }
    return std::max(1, static_cast<int>(std::ceil(pixels)));
}

// Renders the page as displayed on opaque white, without annotations (those over the areas are gone,
// the others stay annotations).
Rendering Render(native::FPDF_PAGE page, const PdfRect &box)
{
    const int turns = edits::QuarterTurns(page);
    const PdfPageSize display = PdfEditGeometry::DisplaySize(box, turns);
    Rendering rendering;
    rendering.ToPage = PdfEditGeometry::DisplayToPage(box, turns);
    rendering.ToDisplay = RedactionGeometry::Invert(rendering.ToPage);
    rendering.Scale = RedactionGeometry::RedactScale(display.Width, display.Height);
    rendering.DisplayHeight = display.Height;
    rendering.Width = PixelExtent(display.Width * rendering.Scale);
    rendering.Height = PixelExtent(display.Height * rendering.Scale);
    rendering.Pixels = QByteArray(qsizetype(rendering.Width) * rendering.Height * 4, Qt::Uninitialized);

    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(pdfium.FPDFBitmap_CreateEx(
        rendering.Width, rendering.Height, Pdfium::BitmapBgra, rendering.Pixels.data(), rendering.Width * 4));
    if (!bitmap) {
        throw Failed();
    }
    pdfium.FPDFBitmap_FillRect(bitmap.get(), 0, 0, rendering.Width, rendering.Height, 0xFFFFFFFF);
    pdfium.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, rendering.Width, rendering.Height, 0, 0);
    return rendering;
}

std::vector<PdfRect> ClipAreas(const std::vector<PdfRect> &requested, const PdfRect &box)
{
    std::vector<PdfRect> areas;
    for (const PdfRect &area : requested) {
        // Corners given the other way round still mean the same area; dropping it would leave its
        // content on the page while the caller believes it gone.
        const PdfRect clipped = RedactionGeometry::Clip(area.Normalized(), box);
        if (clipped.Width() > minimumAreaPoints && clipped.Height() > minimumAreaPoints) {
            areas.push_back(clipped);
        }
    }
    return areas;
}

// The program's redaction mark the annotation carries, or nothing.
std::optional<PdfMark> RedactionMark(native::FPDF_ANNOTATION annot)
{
    const QString record = marks::AnnotString(annot, PdfMark::MarkKey);
    if (record.isEmpty()) {
        return std::nullopt;
    }
    std::optional<PdfMark> mark = PdfMark::FromJson(record);
    return mark && mark->Kind == PdfMarkKind::Redact ? mark : std::nullopt;
}

// The document's form still lists a field after its widget has left the page, so a widget that is its
// own field would carry its value (and default value) into the saved file. A value held by a parent
// field is out of reach here: PDFium opens only annotation dictionaries through an annotation.
void ClearFieldValues(native::FPDF_ANNOTATION widget)
{
    for (const char *key : {"V", "DV"}) {
        if (Pdfium::Functions().FPDFAnnot_HasKey(widget, key) != 0) {
            marks::SetAnnotString(widget, key, QString());
        }
    }
}

bool AnyIntersects(const std::vector<PdfRect> &areas, const PdfRect &rect)
{
    return std::any_of(
        areas.begin(), areas.end(), [&](const PdfRect &area) { return RedactionGeometry::Intersects(area, rect); });
}

// Visits the annotations from the last to the first and removes (with its pop-up) each one that pick
// chooses. Each annotation is looked at again where it stands now rather than by an index noted
// earlier: a removal may take a pop-up below the current index with it, which shifts the annotations
// above that pop-up down by one, and an index noted before would then name a different annotation.
// Indexes that no longer exist are skipped; every remaining annotation is still visited.
template<typename Pick>
void RemoveAnnotsWhere(native::FPDF_PAGE page, Pick pick)
{
    const auto &pdfium = Pdfium::Functions();
    for (int index = pdfium.FPDFPage_GetAnnotCount(page) - 1; index >= 0; --index) {
        if (index >= pdfium.FPDFPage_GetAnnotCount(page)) {
            continue;
        }
        bool remove = false;
        {
            const native::AnnotationHandle annot(pdfium.FPDFPage_GetAnnot(page, index));
            remove = annot && pick(annot.get());
        }
        if (remove) {
            marks::RemoveAnnot(page, index);
        }
    }
}

void RemoveObject(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT object)
{
    const auto &pdfium = Pdfium::Functions();
    // An object that stays on the page would be saved with the content the caller asked to remove.
    if (pdfium.FPDFPage_RemoveObject(page, object) == 0) {
        throw Failed();
    }
    pdfium.FPDFPageObj_Destroy(object);
}

// Removes (or paints, for pictures) every object the areas touch and every shading, and returns the
// cut-outs: the bounds, clipped to the box, of removed objects that no single area holds whole.
std::vector<PdfRect> RemoveTouchedObjects(
    native::FPDF_PAGE page, const std::vector<PdfRect> &areas, const PdfRect &box, quint32 fill)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<PdfRect> cutOuts;
    for (int index = pdfium.FPDFPage_CountObjects(page) - 1; index >= 0; --index) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, index);
        const std::optional<PdfRect> bounds = object ? edits::ObjectBounds(object) : std::nullopt;
        if (!bounds) {
            continue;
        }
        const int type = pdfium.FPDFPageObj_GetType(object);
        // A shading fills its whole clip, whatever bounds PDFium reports, so it never stays as it was.
        if (type != Pdfium::ObjectShading && !AnyIntersects(areas, *bounds)) {
            continue;
        }
        if (type == Pdfium::ObjectImage && TryPaintImage(page, object, areas, fill)) {
            continue;
        }
        RemoveObject(page, object);
        const bool inside = std::any_of(areas.begin(), areas.end(),
            [&](const PdfRect &area) { return RedactionGeometry::Contains(area, *bounds); });
        if (!inside) {
            cutOuts.push_back(RedactionGeometry::Clip(*bounds, box));
        }
    }
    return cutOuts;
}

void PutBackCutOuts(const edits::EditedPage &page, const Rendering &rendering, const std::vector<PdfRect> &cutOuts)
{
    for (const PdfRect &cutOut : cutOuts) {
        if (!(cutOut.Width() > 0 && cutOut.Height() > 0)) {
            continue;
        }
        const PixelBox pixels = rendering.PixelsOf(cutOut);
        if (!pixels.IsEmpty()) {
            InsertPicture(page, rendering.Pixels, rendering.Width, pixels, rendering.Scale, rendering.DisplayHeight,
                rendering.ToPage);
        }
    }
}

void AddFill(native::FPDF_PAGE page, const PdfRect &area, quint32 fill)
{
    const auto &pdfium = Pdfium::Functions();
    native::OwnedPageObject rect(pdfium.FPDFPageObj_CreateNewRect(static_cast<float>(area.Left),
        static_cast<float>(area.Bottom), static_cast<float>(area.Width()), static_cast<float>(area.Height())));
    if (!rect) {
        throw Failed();
    }
    pdfium.FPDFPageObj_SetFillColor(rect.get(), (fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF, 255);
    pdfium.FPDFPath_SetDrawMode(rect.get(), fillModeEvenOdd, 0);
    pdfium.FPDFPage_InsertObject(page, rect.release());
}

} // namespace

QSet<QString> ApplyRedactionMarks(const edits::EditedPage &page, quint32 fill)
{
    std::vector<PdfRect> areas;
    QSet<QString> texts;
    RemoveAnnotsWhere(page.Page, [&](native::FPDF_ANNOTATION annot) {
        const std::optional<PdfMark> mark = RedactionMark(annot);
        if (!mark) {
            return false;
        }
        if (const std::optional<PdfRect> rect = marks::NormalizedRect(annot)) {
            areas.push_back(*rect);
        }
        if (!mark->Text.trimmed().isEmpty()) {
            texts.insert(mark->Text.trimmed());
        }
        return true;
    });
    if (!areas.empty()) {
        std::reverse(areas.begin(), areas.end()); // annotation order
        Redact(page, areas, fill);
    }
    return texts;
}

void Redact(const edits::EditedPage &page, const std::vector<PdfRect> &requested, quint32 fill)
{
    const PdfRect box = edits::VisibleBox(page.Page);
    const std::vector<PdfRect> areas = ClipAreas(requested, box);
    if (areas.empty()) {
        return;
    }
    RemoveAnnotationsOver(page.Page, areas);

    Rendering rendering = Render(page.Page, box);
    for (const PdfRect &area : areas) {
        RedactionGeometry::Paint(rendering.Pixels, rendering.Width, rendering.PixelsOf(area), fill);
    }
    const std::vector<PdfRect> cutOuts = RemoveTouchedObjects(page.Page, areas, box, fill);
    // The cut-outs come from the painted rendering: everything visible around the areas stays visible
    // and nothing inside them survives.
    PutBackCutOuts(page, rendering, cutOuts);
    for (const PdfRect &area : areas) {
        AddFill(page.Page, area, fill);
    }
    // The whole content is written anew, so nothing of the old streams survives.
    edits::RegenerateContent(page.Page, QStringLiteral("The redaction could not be applied."));
}

void RemoveAnnotationsOver(native::FPDF_PAGE page, const std::vector<PdfRect> &areas)
{
    RemoveAnnotsWhere(page, [&](native::FPDF_ANNOTATION annot) {
        const std::optional<PdfRect> rect = marks::NormalizedRect(annot);
        if (!rect || !AnyIntersects(areas, *rect)) {
            return false;
        }
        if (Pdfium::Functions().FPDFAnnot_GetSubtype(annot) == Pdfium::AnnotWidget) {
            ClearFieldValues(annot);
        }
        return true;
    });
}

} // namespace quorin::pdfengine::redaction
