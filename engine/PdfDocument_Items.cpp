// Blank pages and simple drawn items for generated pages.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfPageItem.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// Adds pages and draws text and filled rectangles on them. AddContent does the work: it turns each
// item into a native object, inserts the objects into the page and then has PDFium rewrite the
// page's content stream, without which they would not be saved. AddText and AddRectangle wrap a
// single item and pass it on. The creating helpers do not lock and rely on the lock that
// AddContent holds.
constexpr int fillAlternate = 1; // PDFium's fill mode for a filled path

native::OwnedPageObject CreateText(native::FPDF_DOCUMENT document, const PdfText &text)
{
    const auto &pdfium = Pdfium::Functions();
    const native::Utf8Argument font(text.Font);
    native::OwnedPageObject object(pdfium.FPDFPageObj_NewTextObj(document, font.Get(), text.FontSize));
    if (!object) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Font \"%1\" is not available.").arg(text.Font));
    }
    pdfium.FPDFText_SetText(object.get(), native::WideArgument(text.Text));
    // The matrix 1, 0, 0, 1 leaves size and direction alone and only moves the text from the
    // origin to X, Y.
    pdfium.FPDFPageObj_Transform(object.get(), 1, 0, 0, 1, text.X, text.Y);
    return object;
}

native::OwnedPageObject CreateRectangle(const PdfRectangle &rect)
{
    const auto &pdfium = Pdfium::Functions();
    native::OwnedPageObject object(pdfium.FPDFPageObj_CreateNewRect(
        static_cast<float>(rect.X), static_cast<float>(rect.Y), static_cast<float>(rect.Width),
        static_cast<float>(rect.Height)));
    if (!object) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Could not add a rectangle."));
    }
    // An alpha of 255 makes the fill opaque.
    pdfium.FPDFPageObj_SetFillColor(object.get(), rect.R, rect.G, rect.B, 255);
    // The final 0 turns the stroke off, so the rectangle has no outline.
    pdfium.FPDFPath_SetDrawMode(object.get(), fillAlternate, 0);
    return object;
}

// A new native object for the item, owned by the caller until it is inserted into a page.
native::OwnedPageObject CreateObject(native::FPDF_DOCUMENT document, const PdfPageItem &item)
{
    // A new kind of item needs its own branch here, or it ends in the exception below.
    if (const auto *text = dynamic_cast<const PdfText *>(&item)) {
        return CreateText(document, *text);
    }
    if (const auto *rect = dynamic_cast<const PdfRectangle *>(&item)) {
        return CreateRectangle(*rect);
    }
    throw core::ArgumentException(QStringLiteral("Unsupported page item %1.").arg(item.KindName()),
                                  QStringLiteral("item"));
}

} // namespace

int PdfDocument::AddPage(double width, double height)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    // The count before the insertion is the index of the new last page: with 3 pages, the new one
    // gets index 3.
    const int index = pdfium.FPDF_GetPageCount(document);
    const native::PageHandle page(pdfium.FPDFPage_New(document, index, width, height));
    if (!page) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Could not add a page."));
    }
    return index;
}

void PdfDocument::AddContent(int pageIndex, const std::vector<std::shared_ptr<const PdfPageItem>> &items)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    // All objects are created before the first is inserted. If an item is null, unsupported or
    // cannot be built, the exception leaves the page as it was, and the objects made so far are
    // freed by their owners.
    std::vector<native::OwnedPageObject> objects;
    objects.reserve(items.size());
    for (const auto &item : items) {
        if (!item) {
            throw core::ArgumentNullException(QStringLiteral("items"));
        }
        objects.push_back(CreateObject(m_impl->Handle(), *item));
    }
    for (native::OwnedPageObject &object : objects) {
        pdfium.FPDFPage_InsertObject(page.get(), object.release()); // the page owns it now
    }
    // The result is not examined: the objects are in the page either way, and a page PDFium cannot
    // write back keeps its previous content stream.
    (void)pdfium.FPDFPage_GenerateContent(page.get());
}

// Takes no lock here, since AddContent does. An unavailable font throws before the page changes.
void PdfDocument::AddText(int pageIndex, const QString &text, double x, double y, float fontSize, const QString &font)
{
    AddContent(pageIndex, {std::make_shared<const PdfText>(text, x, y, fontSize, font)});
}

// The page's y axis points up in PDF coordinates, so with a positive height x and y name the lower
// left corner.
void PdfDocument::AddRectangle(int pageIndex, double x, double y, double width, double height, std::uint8_t r,
                               std::uint8_t g, std::uint8_t b)
{
    AddContent(pageIndex, {std::make_shared<const PdfRectangle>(x, y, width, height, r, g, b)});
}

} // namespace quorin::pdfengine
