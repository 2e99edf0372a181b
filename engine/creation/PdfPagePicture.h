#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

namespace quorin::pdfengine::creation {

// One picture to put on a new page: either JPEG bytes embedded as they are, or pixels. Matrix is the
// PDF image matrix (a, b, c, d, e, f) that maps the unit square of the stored picture onto the page.
struct PdfPagePicture {
    QByteArray Jpeg; // used when not empty
    QImage Pixels; // otherwise: opaque pixels in QImage::Format_ARGB32
    std::array<double, 6> Matrix {};
    QString Name; // the file name, for messages
};

} // namespace quorin::pdfengine::creation
