#pragma once

// Copying pixels out of PDFium bitmaps. Runs with Pdfium::Sync() held by the caller.

#include "engine/native/PdfiumTypes.h"

#include <QByteArray>

namespace quorin::pdfengine::imaging {

// The top-left width x height pixels of a PDFium bitmap as B, G, R, A bytes, rows of width x 4 bytes.
// Grey is spread over blue, green and red; alpha is the bitmap's own for BGRA and 255 otherwise. An
// unknown format, a bitmap without a buffer or one smaller than width x height gives an empty array.
[[nodiscard]] QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height);

} // namespace quorin::pdfengine::imaging
