// PdfDocument::DownsampleImages: bringing pictures shown far above a target resolution down to it as
// JPEG, in place.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/creation/PdfCreator.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/imaging/DeclaredOpacity.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/MitchellResampler.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumStrings.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// A picture at most this much above the target is not worth a generation of JPEG loss.
constexpr double tolerance = 1.15;
constexpr double pointsPerInch = 72;
constexpr int minimumQuality = 20;
constexpr int maximumQuality = 95;
constexpr unsigned long maxFilterNameBytes = 256;
constexpr std::array photoColorSpaces = {Pdfium::ColorspaceDeviceGray, Pdfium::ColorspaceDeviceRgb,
    Pdfium::ColorspaceCalGray, Pdfium::ColorspaceCalRgb, Pdfium::ColorspaceIccBased};

struct PictureOnPage {
    native::FPDF_DOCUMENT Document = nullptr;
    native::FPDF_PAGE Page = nullptr;
    native::FPDF_PAGEOBJECT Image = nullptr;
    // The dictionaries of the page's pictures say that none has anything see-through (DeclaredOpacity).
    bool DeclaredOpaque = false;
};

QString ImageFilter(native::FPDF_PAGEOBJECT image, int index)
{
    const auto &pdfium = Pdfium::Functions();
    const unsigned long size = pdfium.FPDFImageObj_GetImageFilter(image, index, nullptr, 0);
    if (size < 2 || size > maxFilterNameBytes) {
        return {};
    }
    return QString::fromLatin1(native::ReadByteString([&](char *buffer, unsigned long length) {
        return pdfium.FPDFImageObj_GetImageFilter(image, index, buffer, length);
    }));
}

// The single filter of a picture that may be re-encoded: "" (none), "DCTDecode" or "FlateDecode";
// nothing for any other filter or a chain.
std::optional<QString> ResamplableFilter(native::FPDF_PAGEOBJECT image)
{
    const int count = Pdfium::Functions().FPDFImageObj_GetImageFilterCount(image);
    if (count == 0) {
        return QString();
    }
    if (count != 1) {
        return std::nullopt;
    }
    const QString filter = ImageFilter(image, 0);
    if (filter == QStringLiteral("DCTDecode") || filter == QStringLiteral("FlateDecode")) {
        return filter;
    }
    return std::nullopt;
}

bool AllOpaque(native::FPDF_BITMAP bitmap)
{
    const auto &pdfium = Pdfium::Functions();
    const int width = pdfium.FPDFBitmap_GetWidth(bitmap);
    const int height = pdfium.FPDFBitmap_GetHeight(bitmap);
    const auto *buffer = static_cast<const std::uint8_t *>(pdfium.FPDFBitmap_GetBuffer(bitmap));
    const int stride = pdfium.FPDFBitmap_GetStride(bitmap);
    if (buffer == nullptr || stride < width * 4) {
        return false;
    }
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *pixel = buffer + static_cast<std::ptrdiff_t>(row) * stride;
        for (int column = 0; column < width; ++column, pixel += 4) {
            if (pixel[3] != 255) {
                return false;
            }
        }
    }
    return true;
}

// Whether the picture as drawn, its mask applied, hides everything beneath it. New JPEG data replaces
// the picture's dictionary and with it any soft mask, so a picture with see-through pixels is never
// replaced, not even one that is JPEG already. A photo must also come out as plain grey or colour:
// BGR with an unused fourth byte means PDFium converted it from another colour model.
bool RendersOpaque(const PictureOnPage &picture, bool photo)
{
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle rendered(
        pdfium.FPDFImageObj_GetRenderedBitmap(picture.Document, picture.Page, picture.Image));
    if (!rendered) {
        return false;
    }
    switch (pdfium.FPDFBitmap_GetFormat(rendered.get())) {
    case Pdfium::BitmapGray:
    case Pdfium::BitmapBgr:
        return true;
    case Pdfium::BitmapBgrx:
        return !photo;
    case Pdfium::BitmapBgra:
        return AllOpaque(rendered.get());
    default:
        return false;
    }
}

// Whether a picture that is not JPEG yet may become one: an opaque grey or colour photograph. Palette,
// CMYK, special colour spaces, bi-level pictures and anything transparent keep their lossless form. A
// plain grey or RGB picture whose dictionary declares it opaque needs no drawing to tell.
bool IsOpaquePhoto(const PictureOnPage &picture)
{
    native::FPDF_IMAGEOBJ_METADATA metadata {};
    if (Pdfium::Functions().FPDFImageObj_GetImageMetadata(picture.Image, picture.Page, &metadata) == 0) {
        return false;
    }
    if (metadata.bits_per_pixel != 8 && metadata.bits_per_pixel != 24 && metadata.bits_per_pixel != 32) {
        return false;
    }
    if (std::find(photoColorSpaces.begin(), photoColorSpaces.end(), metadata.colorspace) == photoColorSpaces.end()) {
        return false;
    }
    const bool plain = (metadata.colorspace == Pdfium::ColorspaceDeviceGray && metadata.bits_per_pixel == 8)
        || (metadata.colorspace == Pdfium::ColorspaceDeviceRgb && metadata.bits_per_pixel == 24);
    return (picture.DeclaredOpaque && plain) || RendersOpaque(picture, true);
}

// Whether a JPEG picture hides everything beneath it; its dictionary tells, or else its drawn pixels.
bool IsOpaqueJpeg(const PictureOnPage &picture)
{
    return picture.DeclaredOpaque || RendersOpaque(picture, false);
}

// The effective resolution of a picture on its page in dots per inch, long side against long side so
// that a quarter-turned picture measures the same; nothing when it cannot be measured.
std::optional<double> EffectiveDpi(native::FPDF_PAGEOBJECT image, unsigned int width, unsigned int height)
{
    const std::optional<PdfRect> bounds = edits::ObjectBounds(image);
    if (!bounds) {
        return std::nullopt;
    }
    const double boxWidth = bounds->Width();
    const double boxHeight = bounds->Height();
    const double longInches = std::max(boxWidth, boxHeight) / pointsPerInch;
    const double shortInches = std::min(boxWidth, boxHeight) / pointsPerInch;
    if (!(longInches > 0) || !(shortInches > 0)) {
        return std::nullopt;
    }
    return std::min(std::max(width, height) / longInches, std::min(width, height) / shortInches);
}

int ScaledSide(unsigned int side, double factor)
{
    return std::max(1, static_cast<int>(core::RoundHalfToEven(side * factor)));
}

// The picture's own pixels (without its mask) at the new size as JPEG; empty when any step fails.
QByteArray ResampledJpeg(native::FPDF_PAGEOBJECT image, int width, int height, QSize size, int quality)
{
    const native::BitmapHandle bitmap(Pdfium::Functions().FPDFImageObj_GetBitmap(image));
    if (!bitmap) {
        return {};
    }
    // Read in place and taken as opaque whatever its fourth byte: the mask is not part of the new data.
    const std::optional<QImage> source = imaging::ViewPixels(bitmap.get(), width, height);
    if (!source) {
        return {};
    }
    QImage resized = imaging::MitchellResampler::Resize(*source, size.width(), size.height());
    if (resized.isNull()) {
        return {};
    }
    if (source->format() == QImage::Format_Grayscale8) { // a grey picture stays grey: no colour to store
        resized.convertTo(QImage::Format_Grayscale8);
    }
    return imaging::ImageCodec::EncodeJpeg(resized, std::clamp(quality, minimumQuality, maximumQuality));
}

// Replaces one picture when it is shown well above the target resolution; whether it did.
bool Downsample(const PictureOnPage &picture, double targetDpi, int quality)
{
    const std::optional<QString> filter = ResamplableFilter(picture.Image);
    unsigned int width = 0;
    unsigned int height = 0;
    if (!filter || Pdfium::Functions().FPDFImageObj_GetImagePixelSize(picture.Image, &width, &height) == 0 || width == 0
        || height == 0 || width > INT_MAX / 4 || height > INT_MAX) {
        return false;
    }
    const std::optional<double> dpi = EffectiveDpi(picture.Image, width, height);
    if (!dpi || *dpi <= targetDpi * tolerance) {
        return false;
    }
    const bool alreadyJpeg = *filter == QStringLiteral("DCTDecode");
    if (alreadyJpeg ? !IsOpaqueJpeg(picture) : !IsOpaquePhoto(picture)) {
        return false;
    }
    const double factor = targetDpi / *dpi;
    const QSize size(ScaledSide(width, factor), ScaledSide(height, factor));
    const QByteArray jpeg = ResampledJpeg(picture.Image, int(width), int(height), size, quality);
    if (jpeg.isEmpty()) {
        return false;
    }
    creation::PdfCreator::LoadJpeg(picture.Page, picture.Image, jpeg, QStringLiteral("picture"));
    return true;
}

int DownsamplePage(const PictureOnPage &onPage, double targetDpi, int quality)
{
    const auto &pdfium = Pdfium::Functions();
    int replaced = 0;
    const int count = pdfium.FPDFPage_CountObjects(onPage.Page);
    for (int index = 0; index < count; ++index) {
        PictureOnPage picture = onPage;
        picture.Image = pdfium.FPDFPage_GetObject(onPage.Page, index);
        if (picture.Image != nullptr && pdfium.FPDFPageObj_GetType(picture.Image) == Pdfium::ObjectImage
            && Downsample(picture, targetDpi, quality)) {
            ++replaced;
        }
    }
    if (replaced > 0) {
        edits::RegenerateContent(onPage.Page, QStringLiteral("The page could not be written."));
    }
    return replaced;
}

// The pages as our own reader finds them in the file, in PDFium's order; none when the file no longer
// tells what PDFium holds (an edit in memory, a repainted picture), our reader cannot follow it, or the two
// disagree on the pages.
std::vector<writing::PdfObjectPtr> StoredPages(PdfDocument::Impl &impl, int pageCount)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const writing::PdfFile *file = impl.EditedInMemory || impl.PicturesRepainted ? nullptr : impl.OwnFile();
    if (file == nullptr) {
        return {};
    }
    try {
        std::vector<std::shared_ptr<writing::PdfReference>> references = file->PageReferences();
        if (references.size() != static_cast<std::size_t>(pageCount)) {
            return {};
        }
        return {references.begin(), references.end()};
    } catch (const core::Exception &) {
        return {};
    }
}

} // namespace

int PdfDocument::DownsampleImages(double targetDpi, int quality, std::stop_token stop)
{
    const std::vector<writing::PdfObjectPtr> storedPages = StoredPages(*m_impl, PageCount());
    int replaced = 0;
    for (int index = 0; index < PageCount(); ++index) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        const std::scoped_lock lock(Pdfium::Sync());
        const native::PageHandle page = m_impl->LoadPage(index);
        const writing::PdfObjectPtr stored = storedPages.empty() ? nullptr : storedPages[std::size_t(index)];
        const bool declaredOpaque = stored && imaging::DeclaredOpacity::PagePicturesOpaque(*m_impl->OwnReader, stored);
        replaced += DownsamplePage({m_impl->Handle(), page.get(), nullptr, declaredOpaque}, targetDpi, quality);
    }
    m_impl->PicturesRepainted = m_impl->PicturesRepainted || replaced > 0;
    return replaced;
}

} // namespace quorin::pdfengine
