#pragma once

#include "engine/creation/PdfCreateRequest.h"
#include "engine/native/PdfiumTypes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <stop_token>

class QIODevice;

namespace quorin::pdfengine::creation {

// Building PDF content from pictures and text.
class PdfCreator
{
public:
    PdfCreator() = delete;

    static constexpr double MinBlankSide = 36; // about 13 mm
    static constexpr double MaxBlankSide = 14400; // 200 inches
    static constexpr int MaxBlankPages = 10000;
    static constexpr qint64 MaxPicturePixels = 200000000; // stored width x height
    static constexpr double PointsPerPixel = 0.75; // pictures without paper are taken as 96 dpi
    static constexpr double OfficeMargin = 56.7; // 20 mm
    static constexpr double OfficeFontSize = 11;

    // Builds the new PDF of request and writes it whole to output; returns its page count. Blank pages and
    // pictures are built here, text goes to the typesetter and Office files through their Markdown.
    // Refusals are PdfException with finished messages; the typesetter's and the Office reader's errors pass
    // through. cancellation is checked between pictures (OperationCanceledException). Nothing reaches
    // output unless the whole document was built.
    [[nodiscard]] static int Create(
        const PdfCreateRequest &request, QIODevice &output, std::stop_token cancellation = {});

    // The raster matrix (m11, m12, m21, m22, dx, dy as QTransform takes them) that turns a stored picture of
    // width x height pixels upright for its EXIF orientation (1 to 8; anything else counts as 1).
    [[nodiscard]] static std::array<double, 6> OriginMatrix(int orientation, int width, int height);

    // Makes jpeg the new content of an existing picture object of page, embedded in the document with
    // its DCT data stored unchanged; the object's matrix and place on the page stay. The caller holds
    // Pdfium::Sync() and created the object on the page's document. Throws PdfException(InvalidFormat)
    // "<name>: the JPEG could not be read." when PDFium refuses the data; name only serves that message.
    static void LoadJpeg(
        native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, const QByteArray &jpeg, const QString &name);
};

} // namespace quorin::pdfengine::creation
