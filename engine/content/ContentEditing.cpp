// Carrying out a content edit: deleting, moving and changing the text or picture of one object, or
// adding and removing a link.

#include "engine/PdfException.h"
#include "engine/content/ContentEditing_p.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/links/LinkEditing_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace quorin::pdfengine::content {

using native::Pdfium;

namespace {

// A picked object's bounds may drift by rounding, never by more: a larger difference means the page
// changed since the user picked it.
constexpr double boundsTolerance = 1.0;
constexpr qint64 maxPicturePixels = 200000000;
constexpr float fallbackFontSize = 12;

PdfException Refused(const char *message)
{
    return PdfException(PdfError::Unknown, QString::fromLatin1(message));
}

bool MatchesBox(const native::FS_RECTF &bounds, const std::vector<double> &box)
{
    if (box.size() != 4) {
        return true; // no box was recorded, so there is nothing to compare
    }
    return std::abs(bounds.left - box[0]) <= boundsTolerance && std::abs(bounds.bottom - box[1]) <= boundsTolerance
        && std::abs(bounds.right - box[2]) <= boundsTolerance && std::abs(bounds.top - box[3]) <= boundsTolerance;
}

// The object the edit addresses, checked against the bounds it had when it was picked.
native::FPDF_PAGEOBJECT Target(native::FPDF_PAGE page, const PdfContentEdit &edit)
{
    const auto &pdfium = Pdfium::Functions();
    native::FPDF_PAGEOBJECT object = nullptr;
    native::FS_RECTF bounds{};
    if (edit.Index >= 0 && edit.Index < pdfium.FPDFPage_CountObjects(page)) {
        object = pdfium.FPDFPage_GetObject(page, edit.Index);
    }
    if (object == nullptr
        || pdfium.FPDFPageObj_GetBounds(object, &bounds.left, &bounds.bottom, &bounds.right, &bounds.top) == 0
        || !MatchesBox(bounds, edit.Box)) {
        throw Refused("That object is no longer on the page.");
    }
    return object;
}

bool SetText(native::FPDF_PAGEOBJECT object, const QString &text)
{
    return Pdfium::Functions().FPDFText_SetText(object, native::WideArgument(text)) != 0;
}

// Replaces a text object by one in Helvetica with the same size, place and colour. The new object goes
// to the end of the page's list, so it is drawn last and gets a new index.
void ReplaceWithStandardFont(const edits::EditedPage &page, native::FPDF_PAGEOBJECT object, const QString &text)
{
    const auto &pdfium = Pdfium::Functions();
    float size = 0;
    if (pdfium.FPDFTextObj_GetFontSize(object, &size) == 0) {
        size = fallbackFontSize;
    }
    native::FS_MATRIX matrix{1, 0, 0, 1, 0, 0};
    if (pdfium.FPDFPageObj_GetMatrix(object, &matrix) == 0) {
        matrix = native::FS_MATRIX{1, 0, 0, 1, 0, 0};
    }
    unsigned int red = 0;
    unsigned int green = 0;
    unsigned int blue = 0;
    unsigned int alpha = 255;
    if (pdfium.FPDFPageObj_GetFillColor(object, &red, &green, &blue, &alpha) == 0) {
        red = green = blue = 0;
        alpha = 255;
    }
    native::OwnedPageObject replacement(pdfium.FPDFPageObj_NewTextObj(page.Document, "Helvetica", size));
    if (!replacement || !SetText(replacement.get(), text)) {
        throw Refused("The text could not be changed.");
    }
    pdfium.FPDFPageObj_SetFillColor(replacement.get(), red, green, blue, alpha);
    pdfium.FPDFPageObj_Transform(replacement.get(), matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f);
    if (pdfium.FPDFPage_RemoveObject(page.Page, object) != 0) {
        pdfium.FPDFPageObj_Destroy(object);
    }
    pdfium.FPDFPage_InsertObject(page.Page, replacement.release());
}

void SetObjectText(const edits::EditedPage &page, native::FPDF_PAGEOBJECT object, const PdfContentEdit &edit)
{
    if (Pdfium::Functions().FPDFPageObj_GetType(object) != Pdfium::ObjectText) {
        throw Refused("That is not text.");
    }
    // A text object is one line: line breaks become spaces.
    QString text = edit.Text;
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    switch (ModeOnPage(page.Page, object, text)) {
    case PdfTextEditMode::Unsupported:
        throw Refused("The document's font has no letters for this text: add a text box instead.");
    case PdfTextEditMode::InPlace:
        if (!SetText(object, text)) {
            throw Refused("The text could not be changed.");
        }
        return;
    case PdfTextEditMode::StandardFont:
        ReplaceWithStandardFont(page, object, text);
        return;
    }
}

// Decodes a picture file of any format Qt reads, refusing oversized pictures before their pixels are
// allocated when the format tells the size up front.
QImage DecodePicture(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize announced = reader.size();
    if (announced.isValid() && qint64(announced.width()) * announced.height() > maxPicturePixels) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("The picture is too large."));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The picture could not be read."));
    }
    if (qint64(image.width()) * image.height() > maxPicturePixels) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("The picture is too large."));
    }
    return image;
}

// The new picture fills the old one's place, stretched to it: the object keeps its matrix.
void ReplaceImage(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT object, const QByteArray &data)
{
    const auto &pdfium = Pdfium::Functions();
    if (pdfium.FPDFPageObj_GetType(object) != Pdfium::ObjectImage) {
        throw Refused("That is not a picture.");
    }
    // Format_ARGB32 is unpremultiplied B, G, R, A in memory on little-endian machines: PDFium's BGRA.
    QImage pixels = DecodePicture(data).convertToFormat(QImage::Format_ARGB32);
    if (!imaging::SetBgra(page, object, pixels.bits(), pixels.width(), pixels.height(),
                          static_cast<int>(pixels.bytesPerLine()))) {
        throw Refused("The picture could not be replaced.");
    }
}

void ChangeObject(const edits::EditedPage &page, const PdfContentEdit &edit)
{
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_PAGEOBJECT object = Target(page.Page, edit);
    switch (edit.Action) {
    case PdfContentAction::Delete:
        if (pdfium.FPDFPage_RemoveObject(page.Page, object) != 0) {
            pdfium.FPDFPageObj_Destroy(object);
        }
        break;
    case PdfContentAction::SetText:
        SetObjectText(page, object, edit);
        break;
    case PdfContentAction::ReplaceImage:
        if (!edit.Image) {
            throw Refused("Choose a picture.");
        }
        ReplaceImage(page.Page, object, *edit.Image);
        break;
    case PdfContentAction::Move:
        pdfium.FPDFPageObj_Transform(object, 1, 0, 0, 1, edit.Dx, edit.Dy);
        break;
    case PdfContentAction::AddLink:
    case PdfContentAction::DeleteLink:
        break; // handled before an object is looked for
    }
    edits::RegenerateContent(page.Page, QStringLiteral("The page could not be written."));
}

} // namespace

void ApplyContent(const edits::EditedPage &page, const PdfContentEdit &edit)
{
    switch (edit.Action) {
    case PdfContentAction::AddLink:
        links::AddLink(page.Page, edit);
        return;
    case PdfContentAction::DeleteLink:
        links::DeleteLink(page.Page, edit.Index);
        return;
    default:
        ChangeObject(page, edit);
    }
}

} // namespace quorin::pdfengine::content
