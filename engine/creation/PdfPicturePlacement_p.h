#pragma once

#include "engine/creation/PdfCreateRequest.h"
#include "engine/creation/PdfPagePicture.h"

namespace quorin::pdfengine::creation {

// A picture made ready for its page: the page size and what goes on it.
struct PicturePage {
    double Width = 0;
    double Height = 0;
    PdfPagePicture Picture;
};

// The page of one picture of an images request, with no PDFium call: reading the file, recognising the
// format from the content, the size check, the orientation, the page size and place, and decoding where
// the JPEG cannot be embedded as it is.
namespace PicturePlacement {

// Where a picture of displayed size w x h pixels goes: page size and drawn rectangle (PDF space).
struct Placement {
    double PageWidth = 0;
    double PageHeight = 0;
    double X = 0;
    double Y = 0;
    double DrawnWidth = 0;
    double DrawnHeight = 0;
};

[[nodiscard]] Placement Place(int w, int h, const ImagesPdfRequest &request);

// The PDF image matrix that shows a stored JPEG upright for a pure-rotation orientation (1, 3, 6, 8).
[[nodiscard]] std::array<double, 6> JpegMatrix(int orientation, const Placement &placement);

// PdfException as the creator documents it; the platform's file errors for an unreadable file.
[[nodiscard]] PicturePage Prepare(const QString &path, const ImagesPdfRequest &request);

} // namespace PicturePlacement

} // namespace quorin::pdfengine::creation
