/*
 * Turns an image file into a page size plus a picture with its PDF matrix. Prepare reads the file,
 * checks format and size from the header, derives the displayed size from the orientation and lets
 * Place lay it out. A JPEG that is at most rotated keeps its bytes and is turned by its matrix;
 * any other picture is decoded and painted upright first.
 */
#include "engine/creation/PdfPicturePlacement_p.h"

#include "engine/PdfException.h"
#include "engine/creation/PdfCreator.h"
#include "platform/core/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace quorin::pdfengine::creation {

namespace {

// Qt reports the EXIF orientation as the transformation that makes the picture upright.
int ExifOrientation(QImageIOHandler::Transformations transformation)
{
    // The numbers are the EXIF orientation values. Those from 5 up include a quarter turn, which
    // Prepare relies on to swap width and height.
    switch (transformation) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

// A missing file and one that cannot be opened raise different exceptions. An empty file passes
// here and is refused by canRead in Prepare.
QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        throw core::FileNotFoundException(QStringLiteral("The file %1 does not exist.").arg(path), path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::IOException(QStringLiteral("The file %1 could not be read: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

// The decoded picture turned upright on opaque white, so transparent parts come out white.
QImage UprightPixels(QImageReader &reader, int orientation, int w, int h, const QString &name)
{
    const QImage stored = reader.read();
    if (stored.isNull()) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("%1: the image could not be decoded.").arg(name));
    }
    // w and h are the displayed size, already swapped for a quarter turn, while the matrix below
    // takes the stored size.
    QImage upright(w, h, QImage::Format_ARGB32);
    if (upright.isNull()) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("%1: the image is too large.").arg(name));
    }
    upright.fill(Qt::white);
    QPainter painter(&upright);
    const auto m = PdfCreator::OriginMatrix(orientation, stored.width(), stored.height());
    painter.setTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]));
    painter.drawImage(0, 0, stored);
    return upright;
}

} // namespace

// Maps stored pixels, with y pointing down, onto the upright picture, in QTransform's argument
// order. The translation brings the turned picture back to start at (0, 0). For orientation 6 and
// a stored 400 x 300 picture, x' = 300 - y and y' = x, so the stored top left corner lands at
// (300, 0), the top right of the 300 x 400 result.
std::array<double, 6> PdfCreator::OriginMatrix(int orientation, int width, int height)
{
    const double w = width;
    const double h = height;
    switch (orientation) {
    case 2:
        return {-1, 0, 0, 1, w, 0};
    case 3:
        return {-1, 0, 0, -1, w, h};
    case 4:
        return {1, 0, 0, -1, 0, h};
    case 5:
        return {0, 1, 1, 0, 0, 0};
    case 6:
        return {0, 1, -1, 0, h, 0};
    case 7:
        return {0, -1, -1, 0, h, w};
    case 8:
        return {0, -1, 1, 0, 0, w};
    default:
        return {1, 0, 0, 1, 0, 0};
    }
}

PicturePlacement::Placement PicturePlacement::Place(int w, int h, const ImagesPdfRequest &request)
{
    Placement placement;
    // Without a usable paper size, NaN included, the page takes the picture's own size; X and Y
    // stay 0 and the margin is ignored.
    if (!(request.PaperWidth > 0) || !(request.PaperHeight > 0)) {
        placement.PageWidth = placement.DrawnWidth = PdfCreator::PointsPerPixel * w;
        placement.PageHeight = placement.DrawnHeight = PdfCreator::PointsPerPixel * h;
        return placement;
    }
    // The paper is turned to the picture: landscape for a wide picture, portrait for every other one.
    const bool turned = (request.PaperWidth > request.PaperHeight) != (w > h);
    // Paper of 595 x 842 with a 1600 x 900 picture becomes 842 x 595. A square picture counts as
    // not wide, so it gets portrait.
    placement.PageWidth = turned ? request.PaperHeight : request.PaperWidth;
    placement.PageHeight = turned ? request.PaperWidth : request.PaperHeight;
    // The cap of a third of the shorter side leaves at least a third of each side for the picture,
    // so the scale below stays positive. A negative or NaN margin becomes 0.
    const double margin = std::clamp(
        request.Margin > 0 ? request.Margin : 0.0, 0.0, std::min(placement.PageWidth, placement.PageHeight) / 3);
    // The smaller ratio fits both directions, and it may enlarge a small picture. On 842 x 595
    // with margin 36, a 1600 x 900 picture gets min(770 / 1600, 523 / 900) = 0.48125 and is drawn
    // 770 x 433.125 at X = 36, Y = 80.9375.
    const double scale = std::min((placement.PageWidth - 2 * margin) / w, (placement.PageHeight - 2 * margin) / h);
    placement.DrawnWidth = scale * w;
    placement.DrawnHeight = scale * h;
    placement.X = (placement.PageWidth - placement.DrawnWidth) / 2;
    placement.Y = (placement.PageHeight - placement.DrawnHeight) / 2;
    return placement;
}

// PDF's y axis points up, so the stored top left corner is (0, 1) of the unit square. Orientation
// 6 sends it to (X + dw, Y + dh), the upper right of the drawn rectangle. Mirrored orientations
// would fall into the default unturned, so Prepare keeps them away.
std::array<double, 6> PicturePlacement::JpegMatrix(int orientation, const Placement &p)
{
    const double dw = p.DrawnWidth;
    const double dh = p.DrawnHeight;
    switch (orientation) {
    case 3:
        return {-dw, 0, 0, -dh, p.X + dw, p.Y + dh};
    case 6:
        return {0, -dh, dw, 0, p.X, p.Y + dh};
    case 8:
        return {0, dh, -dw, 0, p.X + dw, p.Y};
    default:
        return {dw, 0, 0, dh, p.X, p.Y};
    }
}

PicturePage PicturePlacement::Prepare(const QString &path, const ImagesPdfRequest &request)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = ReadWhole(path);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true); // a WebP named .png is still a WebP
    reader.setAutoTransform(false); // the orientation is applied here, once
    if (!reader.canRead()) {
        throw PdfException(PdfError::InvalidFormat,
            QStringLiteral("%1: not a supported image (JPEG, PNG, BMP, GIF, WebP).").arg(name));
    }
    const QSize stored = reader.size();
    // An unknown size comes back as -1 x -1 and is refused too. The product is taken in 64 bits
    // because 50000 x 50000 already exceeds int.
    if (stored.width() <= 0 || stored.height() <= 0
        || qint64(stored.width()) * stored.height() > PdfCreator::MaxPicturePixels) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("%1: the image is too large.").arg(name));
    }
    // The size was checked above against our own limit, which is above Qt's default allocation limit.
    reader.setAllocationLimit(static_cast<int>(PdfCreator::MaxPicturePixels * 4 / (1024 * 1024)) + 1);
    const int orientation = ExifOrientation(reader.transformation());
    // A 4000 x 3000 picture with orientation 6 is laid out as 3000 x 4000.
    const bool quarter = orientation >= 5;
    const int w = quarter ? stored.height() : stored.width();
    const int h = quarter ? stored.width() : stored.height();
    const Placement placement = Place(w, h, request);
    PicturePage page {placement.PageWidth, placement.PageHeight, {}};
    page.Picture.Name = name;
    // Mirrored JPEGs (2, 4, 5, 7) take the decoding path, since JpegMatrix has rotations only.
    if (reader.format() == "jpeg" && (orientation == 1 || orientation == 3 || orientation == 6 || orientation == 8)) {
        page.Picture.Jpeg = bytes; // embedded as it is; the matrix does the turn
        page.Picture.Matrix = JpegMatrix(orientation, placement);
    } else {
        page.Picture.Pixels = UprightPixels(reader, orientation, w, h, name);
        // The pixels are upright by now, so the matrix only scales and moves; turning here as well
        // would apply the orientation twice.
        page.Picture.Matrix = {placement.DrawnWidth, 0, 0, placement.DrawnHeight, placement.X, placement.Y};
    }
    return page;
}

} // namespace quorin::pdfengine::creation
