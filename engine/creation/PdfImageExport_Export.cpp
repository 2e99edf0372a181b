#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/creation/TiffWriter.h"
#include "engine/imaging/ImageCodec.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <limits>

namespace quorin::pdfengine::creation::PdfImageExport {

namespace {

struct PixelSize {
    int Width = 1;
    int Height = 1;
};

// Points at dpi as whole pixels, rounded half to even, at least 1, saturating at the int range.
int Pixels(double points, double dpi)
{
    const double pixels = std::nearbyint(dpi * points / 72);
    if (!(pixels >= 1)) {
        return 1;
    }
    return pixels >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(pixels);
}

PixelSize PagePixels(const PdfPageSize &size, double dpi)
{
    PixelSize pixels {Pixels(size.Width, dpi), Pixels(size.Height, dpi)};
    const double area = double(pixels.Width) * pixels.Height;
    if (area > MaxPagePixels) {
        const double f = std::sqrt(MaxPagePixels / area);
        pixels.Width = std::max(1, static_cast<int>(std::floor(pixels.Width * f)));
        pixels.Height = std::max(1, static_cast<int>(std::floor(pixels.Height * f)));
    }
    return pixels;
}

// The resolution the page was really rendered at: the one asked for, unless the page was scaled down to
// stay within MaxPagePixels.
double RenderedDpi(const PdfPageSize &page, PixelSize size, double dpi)
{
    return dpi * double(size.Width) / Pixels(page.Width, dpi);
}

// The file records the resolution the pixels were rendered at (PNG pHYs, JPEG JFIF density).
QByteArray Encode(const QByteArray &bgra, PixelSize size, double dpi, PdfImageFormat format, int quality)
{
    // The page is rendered on opaque white, so its pixels are read as RGB: no alpha channel in the file.
    QImage image(reinterpret_cast<const uchar *>(bgra.constData()), size.Width, size.Height,
        static_cast<qsizetype>(size.Width) * 4, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::nearbyint(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    switch (format) {
    case PdfImageFormat::Jpeg:
        return imaging::ImageCodec::EncodeJpeg(image, quality);
    case PdfImageFormat::WebP:
        return imaging::ImageCodec::EncodeWebp(image, quality);
    default:
        return imaging::ImageCodec::EncodePng(image);
    }
}

QString Extension(PdfImageFormat format)
{
    switch (format) {
    case PdfImageFormat::Jpeg:
        return QStringLiteral("jpg");
    case PdfImageFormat::WebP:
        return QStringLiteral("webp");
    default:
        return QStringLiteral("png");
    }
}

std::vector<int> PagesOf(const PdfDocument &document, const PdfImageExportRequest &request)
{
    if (!request.Pages.empty()) {
        return request.Pages; // as given: order and repeats kept, indexes checked when read
    }
    std::vector<int> pages(static_cast<size_t>(document.PageCount()));
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i] = static_cast<int>(i);
    }
    return pages;
}

} // namespace

QStringList Export(const PdfDocument &document, const PdfImageExportRequest &request, const QString &folder,
    const QString &stem, std::stop_token cancellation)
{
    // The stem names files inside folder; a separator in it would place them elsewhere.
    if (stem.isEmpty() || stem.contains(QLatin1Char('/')) || stem == QLatin1String("..")) {
        throw core::ArgumentException(
            QStringLiteral("The file name stem must be a plain file name."), QStringLiteral("stem"));
    }
    const double dpi = std::isnan(request.Dpi) ? MinDpi : std::clamp(request.Dpi, MinDpi, MaxDpi);
    const int quality = std::clamp(request.Quality, 1, 100);
    const std::vector<int> pages = PagesOf(document, request);
    if (!QDir().mkpath(folder)) {
        throw core::IOException(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
    const int digits = static_cast<int>(QString::number(std::max(document.PageCount(), 1)).size());
    const QDir target(QDir(folder).absolutePath());
    const bool tiff = request.Format == PdfImageFormat::Tiff;
    TiffWriter tiffFile(dpi);
    QStringList written;
    for (const int index : pages) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        const PdfPageSize page = document.GetPageSize(index);
        const PixelSize size = PagePixels(page, dpi);
        const QByteArray bgra = document.RenderBgra(index, size.Width, size.Height);
        if (tiff) {
            tiffFile.AddPage(bgra, size.Width, size.Height);
            continue;
        }
        const QByteArray encoded = Encode(bgra, size, RenderedDpi(page, size, dpi), request.Format, quality);
        if (encoded.isEmpty()) {
            throw PdfException(PdfError::WriteFailed, QStringLiteral("The image could not be encoded."));
        }
        const QString name = stem + QStringLiteral("-page-")
            + QStringLiteral("%1").arg(index + 1, digits, 10, QLatin1Char('0')) + QLatin1Char('.')
            + Extension(request.Format);
        const QString path = target.filePath(name);
        WriteAtomic(path, [&encoded](QIODevice &output) { WriteAll(output, encoded); });
        written.push_back(path);
    }
    if (tiff && tiffFile.PageCount() > 0) {
        const QString path = target.filePath(stem + QStringLiteral(".tif"));
        WriteAtomic(path, [&tiffFile](QIODevice &output) { tiffFile.WriteTo(output); });
        written.push_back(path);
    }
    return written;
}

} // namespace quorin::pdfengine::creation::PdfImageExport
